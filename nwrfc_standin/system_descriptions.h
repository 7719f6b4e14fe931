// The simulated systems' own dictionary, as SAP's library looks it up with
// RfcGetFunctionDesc and keeps it per system ID: the interfaces of RFC_SYSTEM_INFO and
// DB02_DB4_GET_INFO as systems of today have them, or a newer release's (a longer
// DB02INFDB4, no API_QWCRSSTS_RC). Their RFCSI has 245 characters (RFCHOST2 and a
// 12-character RFCSI_RESV where older releases had a 44-character RFCSI_RESV, then
// RFCIPV6ADDR), their MISSOBJ lines 60, and their DB02INFDB4 goes on beyond the older
// 120 bytes. Each record begins with the bytes of the
// older record, which the simulated system fills; what lies beyond stays initial.
#pragma once

#include "core/bounded_text.h"
#include "nwrfc_standin/containers.h"
#include "rfc_standin/standin_state.h"

/// What a system's NetWeaver library does with a description shorter than its records.
enum description_handling {
    descriptions_cut,      // takes the first bytes, as the classic library did
    descriptions_refused,  // fails the call; the system's own description works
    lookup_refused,        // fails the call and refuses the lookup (no metadata rights)
    lookup_dumps,          // fails the call, and the lookup ends in a runtime failure of the system
};

/// The handling `system` plays: its `netweaver.descriptions`, else
/// $KORVANEL_NWRFC_DESCRIPTIONS, else cut.
description_handling description_handling_of(const standin_system &system);

/// The system's own description of `function` as SAP's library's cache has it for the
/// system ID `system` has: built from `system`'s dictionary (`netweaver.dictionary`) by
/// the first lookup under that ID, and kept until the repository is cleared; null for a
/// function module the simulated systems lack, with `info` filled.
nwrfc::RFC_FUNCTION_DESC_HANDLE system_function_description(const standin_system &system, const char *function,
                                                            nwrfc::RFC_ERROR_INFO *info);

/// Drops every description kept under the system ID `id`; their handles are invalid
/// from then on. An ID with nothing kept is no failure.
nwrfc::RFC_RC clear_repository(const char *id);

/// True with `message` naming the first structure or table parameter of `function`
/// whose type is shorter than `system`'s record of that parameter.
bool shorter_than_system(const standin_system &system, const nw_function &function, bounded_text<200> &message);

/// The system ID in `system`'s RFCSI, without trailing blanks.
void system_id_of(const standin_system &system, char (&id)[9]);
