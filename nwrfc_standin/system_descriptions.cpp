// The system's records are laid out as SAP's dictionary lays them out: one byte per
// character in the non-Unicode layout, two in the Unicode one, each field aligned to
// its type there. Built with the same pools as the caller's descriptions, and never
// freed: a cached description lives as long as the library.
#include "nwrfc_standin/system_descriptions.h"

#include "rfc_standin/record_layouts.h"
#include "rfc_standin/standin_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace nwrfc;

namespace {

// RFCSI of today: the first 17 fields as before, then the 44 characters that were
// RFCSI_RESV split into RFCHOST2 and a shorter RFCSI_RESV, and RFCIPV6ADDR beyond.
const field_layout rfcsi_today_tail[] = {
    {"RFCHOST2", TYPC, 32, 0, 156}, {"RFCSI_RESV", TYPC, 12, 0, 188}, {"RFCIPV6ADDR", TYPC, 45, 0, 200}};
const field_layout missobj_today[] = {{"NAME", TYPC, 60, 0, 0}};
// A newer release's DB02INFDB4 goes on after the older record's 120 bytes; the newer
// dictionary's goes on further still.
const field_layout db02infdb4_today_tail[] = {{"IASP_CNT", TYPINT, 4, 0, 120}, {"IASP_TOT_S", TYPP, 8, 1, 124}};
const field_layout db02infdb4_newer_tail[] = {
    {"IASP_CNT", TYPINT, 4, 0, 120}, {"IASP_TOT_S", TYPP, 8, 1, 124}, {"IASP_USED_S", TYPP, 8, 1, 132}};

// The dictionaries a system may have (`netweaver.dictionary`), as bits of a mask.
constexpr unsigned in_today = 1, in_newer = 2, in_both = in_today | in_newer;

unsigned dictionary_of(const standin_system &system) {
    return equal_ignore_case(system.netweaver_dictionary.c_str(), "newer") ? in_newer : in_today;
}

struct system_record {
    const char *name;
    unsigned dictionaries;         // the dictionaries that have it
    const record_layout *classic;  // the older record the simulated system fills
    unsigned classic_fields;       // its fields that the record of today keeps
    const field_layout *tail;      // the fields of today after them
    unsigned tail_count;
    unsigned length;
};

const system_record records[] = {
    {"RFCSI", in_both, &rfcsi_layout, 17, rfcsi_today_tail, 3, 245},
    {"DB02INFDB4", in_today, &db02infdb4_layout, 21, db02infdb4_today_tail, 2, 132},
    {"DB02INFDB4", in_newer, &db02infdb4_layout, 21, db02infdb4_newer_tail, 3, 140},
    {"MISSOBJ", in_both, &missobj_layout, 0, missobj_today, 1, 60},
};
constexpr unsigned record_count = sizeof records / sizeof records[0];

struct system_parameter {
    const char *name;
    RFCTYPE type;
    RFC_DIRECTION direction;
    unsigned length;       // for a flat parameter
    const char *record;    // for a structure or table
    unsigned dictionaries;
};

const system_parameter system_info_parameters[] = {
    {"CURRENT_RESOURCES", RFCTYPE_INT, RFC_EXPORT, 4, nullptr, in_both},
    {"DIALOG_USER_TYPE", RFCTYPE_CHAR, RFC_EXPORT, 1, nullptr, in_both},
    {"MAXIMAL_RESOURCES", RFCTYPE_INT, RFC_EXPORT, 4, nullptr, in_both},
    {"RECOMMENDED_DELAY", RFCTYPE_INT, RFC_EXPORT, 4, nullptr, in_both},
    {"RFCSI_EXPORT", RFCTYPE_STRUCTURE, RFC_EXPORT, 0, "RFCSI", in_both},
    {"RFC_LOGIN_COMPLETE", RFCTYPE_CHAR, RFC_EXPORT, 1, nullptr, in_both},
};

// The newer release's DB02_DB4_GET_INFO no longer has API_QWCRSSTS_RC.
const system_parameter db4_info_parameters[] = {
    {"API_QWCRSSTS_RC", RFCTYPE_INT, RFC_EXPORT, 4, nullptr, in_today},
    {"DB02_DISPLAYED_INFO", RFCTYPE_STRUCTURE, RFC_EXPORT, 0, "DB02INFDB4", in_both},
    {"ADDTL_INDEX", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
    {"ADDTL_TABLES", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
    {"ADDTL_VIEWS", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
    {"MISS_INDEX", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
    {"MISS_TABLES", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
    {"MISS_VIEWS", RFCTYPE_TABLE, RFC_TABLES, 0, "MISSOBJ", in_both},
};

struct system_function {
    const char *name;
    const system_parameter *parameters;
    unsigned count;
};

const system_function system_functions[] = {
    {"RFC_SYSTEM_INFO", system_info_parameters, 6},
    {"DB02_DB4_GET_INFO", db4_info_parameters, 8},
};
constexpr unsigned function_count = sizeof system_functions / sizeof system_functions[0];

// SAP's library keeps what it looked up per repository, the system ID the connection
// reached, for the whole process: a second system of the same ID gets what the first
// one's lookup brought, whatever its own dictionary says, until the repository is
// cleared. Each repository is filled from the dictionary of the system that filled it.
struct repository {
    char id[9];
    unsigned dictionary;
    RFC_FUNCTION_DESC_HANDLE functions[function_count];
    RFC_TYPE_DESC_HANDLE types[record_count];
};
constexpr int max_repositories = 8;
repository repositories[max_repositories];

repository *repository_for(const char *id, unsigned dictionary, bool create) {
    repository *free_slot = nullptr;
    for (repository &known : repositories) {
        if (known.id[0] != '\0' && strcmp(known.id, id) == 0) return &known;
        if (known.id[0] == '\0' && free_slot == nullptr) free_slot = &known;
    }
    if (!create || free_slot == nullptr) return nullptr;
    snprintf(free_slot->id, sizeof free_slot->id, "%s", id);
    free_slot->dictionary = dictionary;
    return free_slot;
}

void widen(const char *name, SAP_UC *out, unsigned capacity) {
    unsigned i = 0;
    for (; name[i] != '\0' && i + 1 < capacity; ++i) out[i] = static_cast<unsigned char>(name[i]);
    out[i] = 0;
}

bool is_character_type(unsigned type) { return type == TYPC || type == TYPNUM || type == TYPDATE || type == TYPTIME; }

unsigned unicode_alignment(unsigned type) {
    if (is_character_type(type) || type == TYPINT2) return 2;
    return type == TYPINT ? 4 : type == TYPFLOAT ? 8 : 1;
}

unsigned align_up(unsigned value, unsigned alignment) { return (value + alignment - 1) / alignment * alignment; }

void add_field(nw_type &type, const field_layout &field, unsigned &uc_end) {
    RFC_FIELD_DESC &desc = type.fields[type.count++];
    memset(&desc, 0, sizeof desc);
    widen(field.name, desc.name, 31);
    desc.type = static_cast<RFCTYPE>(field.type);
    desc.nucLength = field.length;
    desc.nucOffset = field.offset;
    desc.ucLength = is_character_type(field.type) ? 2 * field.length : field.length;
    desc.ucOffset = align_up(uc_end, unicode_alignment(field.type));
    desc.decimals = field.decimals;
    uc_end = desc.ucOffset + desc.ucLength;
}

RFC_TYPE_DESC_HANDLE cached_type(repository &cache, const char *name, nwrfc::RFC_ERROR_INFO *info) {
    for (unsigned r = 0; r < record_count; ++r) {
        const system_record &record = records[r];
        if (strcmp(record.name, name) != 0 || (record.dictionaries & cache.dictionary) == 0) continue;
        if (cache.types[r] != nullptr) return cache.types[r];
        SAP_UC wide[31];
        widen(name, wide, 31);
        RFC_TYPE_DESC_HANDLE handle = new_type(wide, info);
        if (handle == nullptr) return nullptr;
        nw_type &type = *type_of(handle);
        unsigned uc_end = 0, widest = 2;
        for (unsigned i = 0; i < record.classic_fields; ++i) add_field(type, record.classic->fields[i], uc_end);
        for (unsigned i = 0; i < record.tail_count; ++i) add_field(type, record.tail[i], uc_end);
        for (unsigned i = 0; i < type.count; ++i)
            if (unicode_alignment(type.fields[i].type) > widest) widest = unicode_alignment(type.fields[i].type);
        type.nuc_length = record.length;
        type.uc_length = align_up(uc_end, widest);
        type.system_record = record.classic;
        cache.types[r] = handle;
        return handle;
    }
    set_error(info, RFC_NOT_FOUND, EXTERNAL_RUNTIME_FAILURE, "no such structure in the system's dictionary");
    return nullptr;
}

// The record of the parameter `name` of `function` in `dictionary`, or null.
const system_record *record_of_parameter(const char *function, const char *name, unsigned dictionary) {
    for (const system_function &known : system_functions) {
        if (strcmp(known.name, function) != 0) continue;
        for (unsigned i = 0; i < known.count; ++i) {
            const system_parameter &parameter = known.parameters[i];
            if (strcmp(parameter.name, name) != 0 || parameter.record == nullptr ||
                (parameter.dictionaries & dictionary) == 0)
                continue;
            for (const system_record &record : records)
                if (strcmp(record.name, parameter.record) == 0 && (record.dictionaries & dictionary) != 0)
                    return &record;
        }
    }
    return nullptr;
}

}  // namespace

description_handling description_handling_of(const standin_system &system) {
    const char *chosen = system.netweaver_descriptions.c_str();
    if (chosen[0] == '\0') chosen = getenv("KORVANEL_NWRFC_DESCRIPTIONS");
    if (chosen == nullptr) return descriptions_cut;
    if (equal_ignore_case(chosen, "refuse")) return descriptions_refused;
    if (equal_ignore_case(chosen, "refuse-lookup")) return lookup_refused;
    if (equal_ignore_case(chosen, "lookup-dump")) return lookup_dumps;
    return descriptions_cut;
}

RFC_FUNCTION_DESC_HANDLE system_function_description(const standin_system &system, const char *function,
                                                     nwrfc::RFC_ERROR_INFO *info) {
    for (unsigned f = 0; f < function_count; ++f) {
        const system_function &known = system_functions[f];
        if (strcmp(known.name, function) != 0) continue;
        char id[9];
        system_id_of(system, id);
        repository *cache = repository_for(id, dictionary_of(system), true);
        if (cache == nullptr) {
            set_error(info, RFC_MEMORY_INSUFFICIENT, EXTERNAL_RUNTIME_FAILURE, "no room for another repository");
            return nullptr;
        }
        if (cache->functions[f] != nullptr) return cache->functions[f];
        SAP_UC wide[31];
        widen(function, wide, 31);
        RFC_FUNCTION_DESC_HANDLE handle = new_function(wide, info);
        if (handle == nullptr) return nullptr;
        nw_function &description = *function_of(handle);
        for (unsigned i = 0; i < known.count; ++i) {
            const system_parameter &parameter = known.parameters[i];
            if ((parameter.dictionaries & cache->dictionary) == 0) continue;
            RFC_PARAMETER_DESC &desc = description.parameters[description.count++];
            memset(&desc, 0, sizeof desc);
            widen(parameter.name, desc.name, 31);
            desc.type = parameter.type;
            desc.direction = parameter.direction;
            desc.nucLength = parameter.length;
            desc.ucLength = parameter.type == RFCTYPE_CHAR ? 2 * parameter.length : parameter.length;
            if (parameter.record != nullptr) {
                desc.typeDescHandle = cached_type(*cache, parameter.record, info);
                if (desc.typeDescHandle == nullptr) {
                    free_function(&description);
                    return nullptr;
                }
                const nw_type &type = *type_of(desc.typeDescHandle);
                desc.nucLength = type.nuc_length;
                desc.ucLength = type.uc_length;
            }
        }
        description.cached = true;
        cache->functions[f] = handle;
        return handle;
    }
    bounded_text<80> message;
    message.format("function module %.30s not found in the system's dictionary", function);
    set_error(info, RFC_NOT_FOUND, ABAP_APPLICATION_FAILURE, message.c_str(), "FU_NOT_FOUND");
    return nullptr;
}

nwrfc::RFC_RC clear_repository(const char *id) {
    repository *cache = repository_for(id, 0, false);
    if (cache == nullptr) return nwrfc::RFC_OK;
    for (RFC_FUNCTION_DESC_HANDLE &handle : cache->functions)
        if (nw_function *function = function_of(handle)) free_function(function);
    for (RFC_TYPE_DESC_HANDLE &handle : cache->types) {
        nw_type *type = type_of(handle);
        // A container still built on it keeps it; only the repository lets it go.
        if (type != nullptr && !type_in_use(type)) free_type(type);
    }
    *cache = repository{};
    return nwrfc::RFC_OK;
}

bool shorter_than_system(const standin_system &system, const nw_function &function, bounded_text<200> &message) {
    for (unsigned i = 0; i < function.count; ++i) {
        const RFC_PARAMETER_DESC &parameter = function.parameters[i];
        if (parameter.type != RFCTYPE_STRUCTURE && parameter.type != RFCTYPE_TABLE) continue;
        char name[31];
        narrow_text(parameter.name, name, sizeof name);
        const system_record *record = record_of_parameter(function.name, name, dictionary_of(system));
        const nw_type *type = type_of(parameter.typeDescHandle);
        if (record == nullptr || type == nullptr || type->nuc_length >= record->length) continue;
        message.format("%s: received %s of length %u does not fit the description's length %u", name, record->name,
                       record->length, type->nuc_length);
        return true;
    }
    return false;
}

void system_id_of(const standin_system &system, char (&id)[9]) {
    const field_layout *field = find_field(rfcsi_layout, "RFCSYSID");
    memcpy(id, system.rfcsi + field->offset, 8);
    id[8] = '\0';
    for (int i = 7; i >= 0 && (id[i] == ' ' || id[i] == '\0'); --i) id[i] = '\0';
}
