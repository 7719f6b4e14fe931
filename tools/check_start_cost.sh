#!/usr/bin/env bash
# Checks what every start of the sensor (and of each child of a listing) pays before
# its first step, for the program and the libraries of ours it loads: none may need the
# C++ runtime library (a guarded local static is enough to make it needed, and binding
# it costs a start more than the rest of the loader's work), and no object of 64 KiB or
# more may be initialized data (a process reads such a table in, 64 KiB at a time,
# wherever it touches a neighbour; left zero, it costs nothing until it is used).
# The libraries after --libraries (the bridge and the stand-ins, which a listing's every
# child loads as it would SAP's) may run no constructor before main either: a record of
# fixed tables whose members all start zero lies in zero pages, while one constructor
# writes all of it at every start.
set -euo pipefail
status=0
libraries=false
for file in "$@"; do
  if [[ $file == --libraries ]]; then
    libraries=true
    continue
  fi
  if $libraries; then
    while read -r _ _ name; do
      echo "$file runs $name before main"
      status=1
    done < <(nm "$file" | grep -E ' _GLOBAL__sub_I_' || true)
  fi
  runtime=$(readelf -d "$file" | grep -oE 'NEEDED.*\[lib(stdc\+\+|gcc_s)[^]]*' || true)
  if [[ -n $runtime ]]; then
    echo "$file needs the C++ runtime library: ${runtime##*[}"
    status=1
  fi
  while read -r _ size type name; do
    if [[ $type == [dD] ]] && (( 16#$size >= 65536 )); then
      echo "$file holds $name ($((16#$size)) bytes) as initialized data"
      status=1
    fi
  done < <(nm -C -S "$file" | grep -E '^[0-9a-f]+ [0-9a-f]+ [dD] ' || true)
done
exit $status
