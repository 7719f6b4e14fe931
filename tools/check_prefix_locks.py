#!/usr/bin/env python3
"""Every test that runs programs in a wine prefix holds that prefix's lock and needs its
start, as CTest was told in the build's test file.

A prefix is one machine with one wineserver: two tests in it at once point its drives
at each other's folders, and a test that runs before the prefix's start finds no prefix.
The lock a test holds and the prefix it names are written in different places of the
build's scripts, so a slip between them (a test of one width given the other width's
prefix) passes whenever the order of the run happens to suit it.

Usage: check_prefix_locks.py CTestTestfile.cmake"""

import re
import sys

ADD_TEST = re.compile(r'^add_test\(\[=\[(?P<name>[^\]]+)\]=\] (?P<arguments>.*)\)$')
PROPERTIES = re.compile(r'^set_tests_properties\(\[=\[(?P<name>[^\]]+)\]=\] PROPERTIES (?P<properties>.*)\)$')
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
SETUP_OPTION = "--wine-setup"


def read_tests(path):
    """{test name: (its arguments, {property: value})} from a CTest test file."""
    tests = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            added = ADD_TEST.match(line)
            if added:
                tests[added["name"]] = (QUOTED.findall(added["arguments"]), {})
                continue
            said = PROPERTIES.match(line)
            if said and said["name"] in tests:
                words = QUOTED.split(said["properties"])
                # "KEY" "value" pairs as KEY "value" KEY "value": the names lie between the quotes.
                for key, value in zip(words[0::2], words[1::2]):
                    tests[said["name"]][1][key.strip()] = value
    return tests


def problems_of(tests):
    """The tests that name a prefix without holding its lock or needing its start."""
    prefixes = {}  # prefix folder: the fixture its start sets up
    for arguments, properties in tests.values():
        if SETUP_OPTION in arguments and "FIXTURES_SETUP" in properties:
            prefixes[arguments[arguments.index(SETUP_OPTION) + 1]] = properties["FIXTURES_SETUP"]
    problems = []
    for name, (arguments, properties) in sorted(tests.items()):
        for prefix, fixture in prefixes.items():
            if not any(a == prefix or a.startswith(prefix + "/") for a in arguments):
                continue
            locks = properties.get("RESOURCE_LOCK", "").split(";")
            needs = properties.get("FIXTURES_REQUIRED", "").split(";") + \
                properties.get("FIXTURES_SETUP", "").split(";") + properties.get("FIXTURES_CLEANUP", "").split(";")
            if fixture not in locks:
                problems.append("%s runs in %s without holding its lock %s (holds %s)"
                                % (name, prefix, fixture, properties.get("RESOURCE_LOCK", "none")))
            if fixture not in needs:
                problems.append("%s runs in %s without needing its start %s" % (name, prefix, fixture))
    return prefixes, problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    prefixes, problems = problems_of(read_tests(sys.argv[1]))
    for problem in problems:
        print(problem)
    print("wine prefixes: %d; %s" % (len(prefixes), "%d problems" % len(problems) if problems else
                                     "every test that names one holds its lock"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
