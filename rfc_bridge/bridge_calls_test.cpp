// The bridge's operations against a fake NetWeaver library that records what it is
// given and answers as a small SAP system would: logon translation and timing,
// descriptions built locally, records and tables filled, outcomes mapped, and the
// trace the sensor's diagnosis reads.
#include "rfc_bridge/bridge_calls.h"
#include "rfc_bridge/bridge_logon.h"
#include "rfc_bridge/bridge_report.h"

#include "rfc/failure_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace nwrfc;

namespace {

// Tests the bridge's classic RFC calls against fake NetWeaver functions that SetUp installs into
// the bridge's function table; each fake records its arguments in the shared fake_system and
// answers from it. A test sets fields of fake, opens a connection with open_demo and runs
// send_call then receive_call. It then checks what the fakes recorded, what reached the caller's
// buffers, the codes and errors handed out, and the diagnosis the sensor reads from Dev_Rfc.Trc.
// Handles the fakes return are addresses of file-scope tokens whose contents are never read, so
// pointer identity alone tells which description a function came from. narrow turns UTF-16 names
// into bytes and writes '?' for any unit at or above 0x100.
std::string narrow(const SAP_UC *text) {
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x100 ? static_cast<char>(*text) : '?';
    return out;
}

// What the fake system answers and what it was given.
struct fake_system {
    // Answer of RfcOpenConnection: anything but RFC_OK makes fake_open fail with open_group and
    // open_message and an empty key.
    nwrfc::RFC_RC open_rc = nwrfc::RFC_OK;
    RFC_ERROR_GROUP open_group = OK;
    std::u16string open_message;
    // Answer of every RfcInvoke not refused for a local description; the key and message are
    // copied into the error info only when this is not RFC_OK.
    nwrfc::RFC_RC invoke_rc = nwrfc::RFC_OK;
    RFC_ERROR_GROUP invoke_group = OK;
    std::u16string invoke_key, invoke_message;
    std::map<std::string, std::string> logon;          // parameters of the last open
    std::string function;                              // name of the last description
    std::vector<std::string> parameters;               // "NAME dir type nuc/uc"
    std::vector<std::string> fields;                   // "TYPE.NAME type nucOff/ucOff"
    std::map<std::string, std::u16string> characters;  // answers of RfcGetChars
    std::map<std::string, std::string> bytes;          // answers of RfcGetBytes; what RfcSetBytes was given
    std::vector<std::string> getters;                  // "RfcGetBytes NAME length" of every byte read
    // Answers of RfcGetInt by field name; a name never set reads as 0 through map::operator[].
    std::map<std::string, int> integers;
    // Row count every table reports, since all table handles are the same token.
    unsigned table_rows = 0;
    bool refuse_local = false;                         // RfcInvoke refuses a locally built description
    nwrfc::RFC_RC lookup_rc = nwrfc::RFC_OK;           // what RfcGetFunctionDesc answers
    RFC_ERROR_GROUP lookup_group = ABAP_RUNTIME_FAILURE;
    std::u16string lookup_key = u"RFC_NO_AUTHORITY";
    std::u16string lookup_message = u"User MONITOR has no RFC authorization for function module RFC_METADATA_GET";
    // Counts RfcGetFunctionDesc calls, failed ones included, so tests can tell a kept system
    // description from a fresh lookup.
    int lookups = 0;
    std::u16string system_id = u"DEM";                 // what RfcGetConnectionAttributes says
    std::vector<std::string> cleared;                  // the repositories RfcClearRepository cleared
    std::vector<std::string> lacking;                  // parameters the system's own description lacks
    std::vector<std::string> set;                      // "RfcSetInt NAME value" of every value sent
    std::vector<std::string> invoked_with;             // "local" or "system", one per RfcInvoke
    int invokes = 0;
    int closes = 0;
    int types_destroyed = 0;
};
// Reset in SetUp and, in some tests, before each round; the counters therefore cover only the
// current test or round.
fake_system fake;
// Only the addresses of these tokens are used, as handles the bridge passes back.
// description_token marks the locally built description and system_description_token the one from
// RfcGetFunctionDesc.
_RFC_CONNECTION_HANDLE connection_token;
_RFC_FUNCTION_DESC_HANDLE description_token, system_description_token;
// Description given to the last RfcCreateFunction; fake_invoke compares it with &description_token
// to tell a local call from a system one.
RFC_FUNCTION_DESC_HANDLE created_from = nullptr;
RFC_DATA_CONTAINER container_token;
// Parallel arrays in creation order: type_tokens[i] is the handle of the type named type_names[i].
// At most eight types fit in one test, and type_count is reset in SetUp.
_RFC_TYPE_DESC_HANDLE type_tokens[8];
std::string type_names[8];
int type_count = 0;

// Fills an error info as the library would: the whole struct is zeroed first, then key and message
// are copied with their terminators, so both must fit the fixed arrays of RFC_ERROR_INFO.
void fail(nwrfc::RFC_ERROR_INFO *info, nwrfc::RFC_RC rc, RFC_ERROR_GROUP group, const std::u16string &key,
          const std::u16string &message) {
    memset(info, 0, sizeof *info);
    info->code = rc;
    info->group = group;
    std::char_traits<char16_t>::copy(info->key, key.c_str(), key.size() + 1);
    std::char_traits<char16_t>::copy(info->message, message.c_str(), message.size() + 1);
}

// Records every logon parameter as narrowed name and value, replacing those of any earlier open,
// before deciding whether to refuse. A refused open still leaves its parameters in fake.logon.
RFC_CONNECTION_HANDLE SAP_API fake_open(const RFC_CONNECTION_PARAMETER *list, unsigned count, nwrfc::RFC_ERROR_INFO *info) {
    fake.logon.clear();
    for (unsigned i = 0; i < count; ++i) fake.logon[narrow(list[i].name)] = narrow(list[i].value);
    if (fake.open_rc != nwrfc::RFC_OK) {
        fail(info, fake.open_rc, fake.open_group, u"", fake.open_message);
        return nullptr;
    }
    return &connection_token;
}
nwrfc::RFC_RC SAP_API fake_close(RFC_CONNECTION_HANDLE, nwrfc::RFC_ERROR_INFO *) {
    ++fake.closes;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_destroy_type(RFC_TYPE_DESC_HANDLE, nwrfc::RFC_ERROR_INFO *) {
    ++fake.types_destroyed;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_invoke(RFC_CONNECTION_HANDLE, RFC_FUNCTION_HANDLE, nwrfc::RFC_ERROR_INFO *info) {
    ++fake.invokes;
    // A call counts as local only when the function was created from the locally built
    // description; one from RfcGetFunctionDesc counts as system.
    bool local = created_from == &description_token;
    fake.invoked_with.push_back(local ? "local" : "system");
    // With refuse_local set, any local call fails with a serialization failure, whatever invoke_rc
    // says. The bridge then has to fall back to the system's description.
    if (local && fake.refuse_local) {
        fail(info, RFC_SERIALIZATION_FAILURE, EXTERNAL_RUNTIME_FAILURE, u"",
             u"RFCSI_EXPORT: received RFCSI of length 245 does not fit the description's length 200");
        return RFC_SERIALIZATION_FAILURE;
    }
    if (fake.invoke_rc != nwrfc::RFC_OK) fail(info, fake.invoke_rc, fake.invoke_group, fake.invoke_key, fake.invoke_message);
    return fake.invoke_rc;
}
// A new description starts an empty parameter list, so fake.parameters always holds only the last
// description built.
RFC_FUNCTION_DESC_HANDLE SAP_API fake_create_description(const SAP_UC *name, nwrfc::RFC_ERROR_INFO *) {
    fake.function = narrow(name);
    fake.parameters.clear();
    return &description_token;
}
nwrfc::RFC_RC SAP_API fake_add_parameter(RFC_FUNCTION_DESC_HANDLE, const RFC_PARAMETER_DESC *p, nwrfc::RFC_ERROR_INFO *) {
    // Encodes a parameter as "NAME direction type nuc/uc", with the name of its type appended when
    // the handle is one fake_create_type gave out. A parameter of type INFO therefore reads as
    // "INFO_EXPORT 2 17 36/52 INFO".
    std::string type = narrow(p->name) + " " + std::to_string(p->direction) + " " + std::to_string(p->type) + " " +
                       std::to_string(p->nucLength) + "/" + std::to_string(p->ucLength);
    for (int i = 0; i < type_count; ++i)
        if (p->typeDescHandle == &type_tokens[i]) type += " " + type_names[i];
    fake.parameters.push_back(type);
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_destroy_description(RFC_FUNCTION_DESC_HANDLE, nwrfc::RFC_ERROR_INFO *) { return nwrfc::RFC_OK; }
RFC_TYPE_DESC_HANDLE SAP_API fake_create_type(const SAP_UC *name, nwrfc::RFC_ERROR_INFO *) {
    // Stores the name before handing out the next free token; the caller must stay within the
    // eight slots.
    type_names[type_count] = narrow(name);
    return &type_tokens[type_count++];
}
nwrfc::RFC_RC SAP_API fake_add_field(RFC_TYPE_DESC_HANDLE type, const RFC_FIELD_DESC *f, nwrfc::RFC_ERROR_INFO *) {
    // The type's index comes from pointer arithmetic on type_tokens, so the handle must be one
    // fake_create_type returned.
    std::string owner = type_names[type - type_tokens];
    // Each field is written as "TYPE.NAME type nucOffset/ucOffset decimals". The order of fields
    // and lengths in fake.fields is the order the bridge added them.
    fake.fields.push_back(owner + "." + narrow(f->name) + " " + std::to_string(f->type) + " " +
                          std::to_string(f->nucOffset) + "/" + std::to_string(f->ucOffset) + " " +
                          std::to_string(f->decimals));
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_set_length(RFC_TYPE_DESC_HANDLE type, unsigned nuc, unsigned uc, nwrfc::RFC_ERROR_INFO *) {
    // Recorded in the same list as the fields, so the tests also check that each length follows
    // its type's fields.
    fake.fields.push_back(type_names[type - type_tokens] + " length " + std::to_string(nuc) + "/" + std::to_string(uc));
    return nwrfc::RFC_OK;
}
RFC_FUNCTION_HANDLE SAP_API fake_create_function(RFC_FUNCTION_DESC_HANDLE description, nwrfc::RFC_ERROR_INFO *) {
    created_from = description;
    return &container_token;
}
// Every lookup either returns the one system token or fails with the lookup_* values. The defaults
// answer with an authority refusal for RFC_METADATA_GET.
RFC_FUNCTION_DESC_HANDLE SAP_API fake_get_function_desc(RFC_CONNECTION_HANDLE, const SAP_UC *, nwrfc::RFC_ERROR_INFO *info) {
    ++fake.lookups;
    if (fake.lookup_rc == nwrfc::RFC_OK) return &system_description_token;
    fail(info, fake.lookup_rc, fake.lookup_group, fake.lookup_key, fake.lookup_message);
    return nullptr;
}
nwrfc::RFC_RC SAP_API fake_attributes(RFC_CONNECTION_HANDLE, RFC_ATTRIBUTES *attributes, nwrfc::RFC_ERROR_INFO *) {
    // Zeroing first leaves sysId terminated after the copy, which writes only the characters of
    // system_id. "DEM" fills three units and the rest stay zero.
    memset(attributes, 0, sizeof *attributes);
    std::char_traits<char16_t>::copy(attributes->sysId, fake.system_id.c_str(), fake.system_id.size());
    return nwrfc::RFC_OK;
}
// Only records which repository was cleared; the tests use this list to see when the bridge
// dropped another system's kept descriptions.
nwrfc::RFC_RC SAP_API fake_clear_repository(const SAP_UC *id, nwrfc::RFC_ERROR_INFO *) {
    fake.cleared.push_back(narrow(id));
    return nwrfc::RFC_OK;
}
// Only ever asked of the system's own description, for the parameters of the call.
nwrfc::RFC_RC SAP_API fake_parameter_desc(RFC_FUNCTION_DESC_HANDLE, const SAP_UC *name, RFC_PARAMETER_DESC *parameter,
                                          nwrfc::RFC_ERROR_INFO *info) {
    // A name listed in fake.lacking fails as RFC_INVALID_PARAMETER, as when the system's function
    // module has no such parameter. Every other name is described as an integer.
    for (const std::string &lacking : fake.lacking)
        if (lacking == narrow(name)) {
            fail(info, RFC_INVALID_PARAMETER, EXTERNAL_RUNTIME_FAILURE, u"", u"no such parameter");
            return RFC_INVALID_PARAMETER;
        }
    memset(parameter, 0, sizeof *parameter);
    parameter->type = RFCTYPE_INT;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_set_int(DATA_CONTAINER_HANDLE, const SAP_UC *name, RFC_INT value, nwrfc::RFC_ERROR_INFO *) {
    // Logs each sent integer in order, across all invokes, so a test can compare what each
    // description carried.
    fake.set.push_back("RfcSetInt " + narrow(name) + " " + std::to_string(value));
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_destroy_function(RFC_FUNCTION_HANDLE, nwrfc::RFC_ERROR_INFO *) { return nwrfc::RFC_OK; }
// Structures, tables and rows all resolve to the same container token. Every read is therefore
// keyed only by field name, and both rows of a table read the same values.
nwrfc::RFC_RC SAP_API fake_get_structure(DATA_CONTAINER_HANDLE, const SAP_UC *, RFC_STRUCTURE_HANDLE *s, nwrfc::RFC_ERROR_INFO *) {
    *s = &container_token;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_get_table(DATA_CONTAINER_HANDLE, const SAP_UC *, RFC_TABLE_HANDLE *t, nwrfc::RFC_ERROR_INFO *) {
    *t = &container_token;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_row_count(RFC_TABLE_HANDLE, unsigned *count, nwrfc::RFC_ERROR_INFO *) {
    *count = fake.table_rows;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_move_to(RFC_TABLE_HANDLE, unsigned, nwrfc::RFC_ERROR_INFO *) { return nwrfc::RFC_OK; }
RFC_STRUCTURE_HANDLE SAP_API fake_current_row(RFC_TABLE_HANDLE, nwrfc::RFC_ERROR_INFO *) { return &container_token; }
// Fills exactly length units, padding with blanks past the end of the answer; an unknown name
// answers all blanks.
nwrfc::RFC_RC SAP_API fake_get_chars(DATA_CONTAINER_HANDLE, const SAP_UC *name, RFC_CHAR *buffer, unsigned length,
                              nwrfc::RFC_ERROR_INFO *) {
    std::u16string value = fake.characters[narrow(name)];
    for (unsigned i = 0; i < length; ++i) buffer[i] = i < value.size() ? value[i] : u' ';
    return nwrfc::RFC_OK;
}
// Dates and times are read as fixed character fields of 8 and 6 units through fake_get_chars.
nwrfc::RFC_RC SAP_API fake_get_date(DATA_CONTAINER_HANDLE h, const SAP_UC *name, RFC_DATE date, nwrfc::RFC_ERROR_INFO *info) {
    return fake_get_chars(h, name, date, 8, info);
}
nwrfc::RFC_RC SAP_API fake_get_time(DATA_CONTAINER_HANDLE h, const SAP_UC *name, RFC_TIME time, nwrfc::RFC_ERROR_INFO *info) {
    return fake_get_chars(h, name, time, 6, info);
}
nwrfc::RFC_RC SAP_API fake_get_bytes(DATA_CONTAINER_HANDLE, const SAP_UC *name, SAP_RAW *buffer, unsigned length,
                              nwrfc::RFC_ERROR_INFO *) {
    // Logs the name and the requested length before filling, so a test can see the length the
    // bridge asked for. Bytes past the answer are zero.
    std::string value = fake.bytes[narrow(name)];
    fake.getters.push_back("RfcGetBytes " + narrow(name) + " " + std::to_string(length));
    for (unsigned i = 0; i < length; ++i) buffer[i] = i < value.size() ? static_cast<SAP_RAW>(value[i]) : 0;
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_set_bytes(DATA_CONTAINER_HANDLE, const SAP_UC *name, const SAP_RAW *value, unsigned length,
                              nwrfc::RFC_ERROR_INFO *) {
    // Keeps exactly length bytes, embedded zeros included, under the field's name, where
    // fake_get_bytes would also find them.
    fake.bytes[narrow(name)] = std::string(reinterpret_cast<const char *>(value), length);
    return nwrfc::RFC_OK;
}
nwrfc::RFC_RC SAP_API fake_get_int(DATA_CONTAINER_HANDLE, const SAP_UC *name, RFC_INT *value, nwrfc::RFC_ERROR_INFO *) {
    *value = fake.integers[narrow(name)];
    return nwrfc::RFC_OK;
}
// Reports a fixed version, the same numbers that appear in the origin string SetUp assigns.
const SAP_UC *SAP_API fake_version(unsigned *major, unsigned *minor, unsigned *patch) {
    *major = 7500;
    *minor = 0;
    *patch = 12;
    return u"7500.0.12";
}

class BridgeCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test must start without a trace file, because diagnosis() answers "<no trace file>"
        // when none was written.
        remove("Dev_Rfc.Trc");
        fake = fake_system{};
        type_count = 0;
        bridge_state &state = the_bridge();
        // The bridge state is a process-wide object, so it is rebuilt for every test. The library
        // fields are then set so the bridge uses the fakes below and does not load anything of its
        // own.
        state = bridge_state{};
        state.load_tried = true;
        state.library = &fake;
        state.origin.assign("RFC bridge librfc32 over sapnwrfc 7500,0,12");
        // Only these entry points are given fakes; any other stays as the fresh bridge_state left
        // it.
        state.nw.RfcOpenConnection = fake_open;
        state.nw.RfcCloseConnection = fake_close;
        state.nw.RfcInvoke = fake_invoke;
        state.nw.RfcGetVersion = fake_version;
        state.nw.RfcCreateFunctionDesc = fake_create_description;
        state.nw.RfcAddParameter = fake_add_parameter;
        state.nw.RfcDestroyFunctionDesc = fake_destroy_description;
        state.nw.RfcCreateTypeDesc = fake_create_type;
        state.nw.RfcAddTypeField = fake_add_field;
        state.nw.RfcSetTypeLength = fake_set_length;
        state.nw.RfcDestroyTypeDesc = fake_destroy_type;
        state.nw.RfcCreateFunction = fake_create_function;
        state.nw.RfcGetFunctionDesc = fake_get_function_desc;
        state.nw.RfcDestroyFunction = fake_destroy_function;
        state.nw.RfcGetStructure = fake_get_structure;
        state.nw.RfcGetTable = fake_get_table;
        state.nw.RfcGetRowCount = fake_row_count;
        state.nw.RfcMoveTo = fake_move_to;
        state.nw.RfcGetCurrentRow = fake_current_row;
        state.nw.RfcGetChars = fake_get_chars;
        state.nw.RfcGetDate = fake_get_date;
        state.nw.RfcGetTime = fake_get_time;
        state.nw.RfcGetBytes = fake_get_bytes;
        state.nw.RfcSetBytes = fake_set_bytes;
        state.nw.RfcGetInt = fake_get_int;
        state.nw.RfcSetInt = fake_set_int;
        state.nw.RfcGetConnectionAttributes = fake_attributes;
        state.nw.RfcClearRepository = fake_clear_repository;
        state.nw.RfcGetParameterDescByName = fake_parameter_desc;
    }
    void TearDown() override {
        // Handle 0 is the same argument TypeDescriptionsGoWhenTheLastConnectionCloses passes after
        // both its connections are closed.
        close_connections(the_bridge(), 0);
        remove("Dev_Rfc.Trc");
    }

    RFC_HANDLE open_demo(const char *language, const char *at = "sapdemo") {
        // These buffers are static so the pointers stored in the options stay valid after the call
        // returns. Each call overwrites host and language, and the user carries trailing blanks
        // the bridge must trim.
        static char host[64], dest[] = "DEMO", client[] = "100", user[] = "MONITOR     ", password[] = "Monitor#2024";
        static char lang[8];
        snprintf(host, sizeof host, "%s", at);
        snprintf(lang, sizeof lang, "%s", language);
        static RFC_CONNOPT_R3ONLY r3;
        // The second member is left 0 here, and the first test expects the logon to carry sysnr
        // "00".
        r3 = RFC_CONNOPT_R3ONLY{host, 0, nullptr, nullptr};
        static RFC_OPTIONS options;
        options = RFC_OPTIONS{dest, RFC_MODE_R3ONLY, &r3, client, user, password, lang, 0};
        return open_by_options(the_bridge(), &options);
    }

    // The sensor's trace diagnosis of the Dev_Rfc.Trc the bridge wrote.
    static std::string diagnosis() {
        // Runs the sensor's own trace reader over whatever the bridge wrote. Its output is the
        // text a test compares, starting with " - " when there is a diagnosis.
        FILE *trace = fopen("Dev_Rfc.Trc", "r");
        if (trace == nullptr) return "<no trace file>";
        run_record run{};
        append_diagnosis_from(run, trace);
        fclose(trace);
        return run.output_buffer.c_str();
    }
};

RFC_TYPE_ELEMENT element(const char *name, unsigned type, unsigned length, unsigned decimals = 0) {
    // The const_cast is needed because RFC_TYPE_ELEMENT holds a non-const name pointer; the fifth
    // member is always 0 here.
    return RFC_TYPE_ELEMENT{const_cast<char *>(name), type, length, decimals, 0};
}

}  // namespace

TEST_F(BridgeCalls, LogonIsTranslatedAndARefusalAnswersTheFirstCall) {
    RFC_ERROR_INFO_EX handed{};
    // With no error recorded yet, handing one out answers 1.
    EXPECT_EQ(hand_out_last_error_ex(the_bridge(), &handed), 1) << "no error yet";
    RFC_HANDLE handle = open_demo("ES");
    ASSERT_NE(handle, 0u);
    // The trailing blanks of the user are dropped and "ES" becomes the one-letter "E" in the
    // translated logon.
    EXPECT_EQ(fake.logon["user"], "MONITOR");
    EXPECT_EQ(fake.logon["passwd"], "Monitor#2024");
    EXPECT_EQ(fake.logon["lang"], "E");
    EXPECT_EQ(fake.logon["sysnr"], "00");
    close_connections(the_bridge(), handle);

    // A refused logon: the open succeeds, the first call fails with the refusal.
    fake.open_rc = RFC_LOGON_FAILURE;
    fake.open_group = LOGON_FAILURE;
    fake.open_message = u"Name or password is incorrect (repeat logon)";
    handle = open_demo("EN");
    ASSERT_NE(handle, 0u);
    // The refusal is kept, not yet written: the open alone leaves no trace file.
    EXPECT_EQ(diagnosis(), "<no trace file>");
    char function[] = "RFC_SYSTEM_INFO";
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    // The kept refusal answers the first call with 1 before anything reaches RfcInvoke.
    EXPECT_EQ(send_call(the_bridge(), handle, function, none, no_tables), 1);
    EXPECT_EQ(fake.invokes, 0);
    EXPECT_EQ(diagnosis(), " - Name or password is incorrect (repeat logon)");
    EXPECT_STREQ(the_bridge().last_error.key.c_str(), "RFC_ERROR_LOGON_FAILURE");
    // The sensor counts a system failed by this group; the error is handed out once.
    ASSERT_EQ(hand_out_last_error_ex(the_bridge(), &handed), 0);
    EXPECT_EQ(handed.group, RFC_ERROR_LOGON_FAILURE);
    EXPECT_STREQ(handed.key, "RFC_ERROR_LOGON_FAILURE");
    EXPECT_STREQ(handed.message, "Name or password is incorrect (repeat logon)");
    // Once handed out, the error is gone: the next call answers 1 and leaves the group zeroed.
    EXPECT_EQ(hand_out_last_error_ex(the_bridge(), &handed), 1);
    EXPECT_EQ(handed.group, 0);
    EXPECT_EQ(hand_out_last_error_ex(the_bridge(), nullptr), 1);

    // Through a connect string the refusal comes at once.
    char connect[] = "ASHOST=sapdemo SYSNR=00 CLIENT=100 USER=MONITOR PASSWD=Monitor#2024 LANG=D";
    RFC_ERROR_INFO_EX error{};
    // fake.open_rc still refuses here, so the connect-string route fails at once and returns
    // handle 0 with the error filled.
    EXPECT_EQ(open_by_connect_string(the_bridge(), connect, &error), 0u);
    EXPECT_EQ(error.group, 103);
    EXPECT_STREQ(error.key, "RFC_ERROR_LOGON_FAILURE");
    EXPECT_EQ(hand_out_last_error_ex(the_bridge(), &handed), 1) << "RfcOpenEx's record handed it out";
    // A connect string the bridge cannot read is the program's error, group 101.
    char unreadable[] = "ASHOST=sapdemo BOGUS=1";
    // BOGUS is not a key the bridge reads, so the string is refused before any open.
    EXPECT_EQ(open_by_connect_string(the_bridge(), unreadable, &error), 0u);
    EXPECT_EQ(error.group, RFC_ERROR_PROGRAM);

    // No trace line or last error ever shows the password.
    FILE *trace = fopen("Dev_Rfc.Trc", "r");
    ASSERT_NE(trace, nullptr);
    char line[512];
    while (fgets(line, sizeof line, trace) != nullptr) EXPECT_EQ(strstr(line, "Monitor#2024"), nullptr) << line;
    fclose(trace);
}

TEST_F(BridgeCalls, RecordsAndTablesComeBackInClassicForm) {
    RFC_TYPE_ELEMENT rows[] = {element("HOST", TYPC, 8), element("DAY", TYPDATE, 8), element("COUNT", TYPINT, 4),
                               element("ASP_P", TYPP, 8, 5), element("ASP_S", TYPP, 6, 1)};
    RFC_TYPEHANDLE record_type = 0, again = 0;
    // Installing the same name twice returns the same handle, so the second call must not create
    // another type.
    ASSERT_EQ(install_structure(the_bridge(), const_cast<char *>("INFO"), rows, 5, &record_type), 0);
    ASSERT_EQ(install_structure(the_bridge(), const_cast<char *>("INFO"), rows, 5, &again), 0);
    EXPECT_EQ(again, record_type);
    RFC_TYPE_ELEMENT line_rows[] = {element("NAME", TYPC, 40)};
    RFC_TYPEHANDLE line_type = 0;
    ASSERT_EQ(install_structure(the_bridge(), const_cast<char *>("MISSOBJ"), line_rows, 1, &line_type), 0);

    // The euro sign has no ISO-8859-1 byte, and the record later expects '#' in its place, not the
    // '?' that narrow() would use.
    fake.characters["HOST"] = u"s\u00e4p\u20ac";  // a-umlaut is ISO-8859-1, the euro sign is not
    fake.characters["DAY"] = u"20261210";
    // The record later holds these bytes as 04 03 02 01, the integer copied in little-endian
    // order.
    fake.integers["COUNT"] = 0x01020304;
    // Packed bytes pass as they are: SAP's second minus sign B and a digit half-byte
    // above 9 reach the caller untouched, as from the classic library.
    fake.bytes["ASP_P"] = std::string("\x00\x00\x00\x00\x87\x12\x34\x5B", 8);
    fake.bytes["ASP_S"] = std::string("\x00\x01\x2A\x45\x67\x8D", 6);
    fake.characters["NAME"] = u"ZTABLE";
    fake.table_rows = 2;

    RFC_HANDLE handle = open_demo("E");
    ASSERT_NE(handle, 0u);
    ITAB_H table = create_table(the_bridge(), "MISS_TABLES", 40);
    ASSERT_NE(table, nullptr);
    // 36 bytes is the installed length of INFO. Filling with 0xEE shows which bytes the bridge
    // leaves alone.
    unsigned char record[36];
    memset(record, 0xEE, sizeof record);
    int code = 0;
    RFC_PARAMETER importing[] = {{const_cast<char *>("CODE"), 4, TYPINT, 4, &code},
                                 {const_cast<char *>("INFO_EXPORT"), 11, record_type, 36, record},
                                 {nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE tables[] = {{const_cast<char *>("MISS_TABLES"), 11, line_type, 40, table, 0, 0},
                          {nullptr, 0, 0, 0, nullptr, 0, 0}};
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    // Only the table is passed here; the importing list comes with receive_call, and the
    // description below holds parameters from both lists.
    ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_INFO"), none, tables), 0);
    char *exception = nullptr;
    // Set after send_call and still returned, so values are read during receive_call.
    fake.integers["CODE"] = 7;
    ASSERT_EQ(receive_call(the_bridge(), handle, importing, tables, &exception), 0) << diagnosis();

    // The description was built from the caller's lists, nothing fetched.
    EXPECT_EQ(fake.function, "Z_INFO");
    // Lengths are written "nuc/uc": INFO_EXPORT is 36 bytes, or 52 when each of its 16 characters
    // takes two bytes, and a 40-character table line is 40/80.
    const std::vector<std::string> parameters = {"CODE 2 8 4/4", "INFO_EXPORT 2 17 36/52 INFO",
                                                 "MISS_TABLES 7 5 40/80 MISSOBJ"};
    EXPECT_EQ(fake.parameters, parameters);
    // Offsets accumulate by field length. Without Unicode, HOST 8 and DAY 8 put COUNT at 16, COUNT
    // 4 puts ASP_P at 20, and ASP_P 8 puts ASP_S at 28, ending at 34 with length 36. With Unicode,
    // the 16 characters double to 32, giving 32, 36, 44 and a length of 52.
    const std::vector<std::string> fields = {"INFO.HOST 0 0/0 0",    "INFO.DAY 1 8/16 0",   "INFO.COUNT 8 16/32 0",
                                             "INFO.ASP_P 2 20/36 5", "INFO.ASP_S 2 28/44 1", "INFO length 36/52",
                                             "MISSOBJ.NAME 0 0/0 0", "MISSOBJ length 40/80"};
    EXPECT_EQ(fake.fields, fields);

    EXPECT_EQ(code, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(record), 8), "s\xe4p#    ");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(record) + 8, 8), "20261210");
    const unsigned char count_bytes[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(memcmp(record + 16, count_bytes, 4), 0);
    const unsigned char asp_p[] = {0x00, 0x00, 0x00, 0x00, 0x87, 0x12, 0x34, 0x5B};
    EXPECT_EQ(memcmp(record + 20, asp_p, 8), 0);
    const unsigned char asp_s[] = {0x00, 0x01, 0x2A, 0x45, 0x67, 0x8D};
    EXPECT_EQ(memcmp(record + 28, asp_s, 6), 0);
    const std::vector<std::string> getters = {"RfcGetBytes ASP_P 8", "RfcGetBytes ASP_S 6"};
    EXPECT_EQ(fake.getters, getters) << "each packed field read as bytes of its installed length";
    // Bytes 34 and 35 lie between ASP_S's end and the record length, so they must keep the 0xEE
    // fill.
    EXPECT_EQ(record[34], 0xEE) << "the record's padding is the caller's";

    bridge_state &state = the_bridge();
    bridge_table *rows_kept = static_cast<bridge_table *>(table);
    ASSERT_EQ(rows_kept->row_count, 2u);
    // Both rows were read from the same fake fields, so the first row's first six bytes are the
    // NAME answer.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rows_kept->rows), 6), "ZTABLE");
    EXPECT_EQ(delete_table(state, table), 0);
    // Deleting the table returns its rows to the arena, and deleting it twice answers 1.
    EXPECT_EQ(state.row_arena_used, 0u);
    EXPECT_EQ(delete_table(state, table), 1);
}

TEST_F(BridgeCalls, PackedValuesAreSentAsTheirBytes) {
    // A packed scalar parameter goes to the library as the caller's bytes, of its
    // length, with the unsigned sign F and a digit half-byte the text route refused.
    RFC_HANDLE handle = open_demo("E");
    ASSERT_NE(handle, 0u);
    // Three packed bytes go out as they are. The expected parameter is "AMOUNT 1 2 3/3", because
    // packed lengths do not double as character lengths do.
    unsigned char amount[] = {0x01, 0xA3, 0x4F};
    RFC_PARAMETER exporting[] = {{const_cast<char *>("AMOUNT"), 6, TYPP, 3, amount}, {nullptr, 0, 0, 0, nullptr}};
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), exporting, no_tables), 0);
    char *exception = nullptr;
    ASSERT_EQ(receive_call(the_bridge(), handle, none, no_tables, &exception), 0) << diagnosis();
    EXPECT_EQ(fake.bytes["AMOUNT"], std::string("\x01\xA3\x4F", 3));
    const std::vector<std::string> parameters = {"AMOUNT 1 2 3/3"};
    EXPECT_EQ(fake.parameters, parameters);
}

TEST_F(BridgeCalls, OutcomesBecomeClassicCodesWithTheirDiagnosis) {
    // Each row pairs a library outcome with the classic return code, the exception text given
    // back, the diagnosis line and the group handed out.
    struct row {
        nwrfc::RFC_RC rc;
        RFC_ERROR_GROUP group;
        const char16_t *key;
        const char16_t *message;
        int classic;
        const char *exception;
        const char *diagnosis;
        int classic_group;  // what RfcLastErrorEx hands out
    } rows[] = {
        {RFC_ABAP_EXCEPTION, ABAP_APPLICATION_FAILURE, u"NOT_AUTHORIZED", u"NOT_AUTHORIZED", 2, "NOT_AUTHORIZED",
         " - NOT_AUTHORIZED", RFC_ERROR_APPLICATION_EXCEPTION},
        {RFC_ABAP_MESSAGE, ABAP_RUNTIME_FAILURE, u"", u"Table DB4TABLES is locked", 3, "SYSTEM_FAILURE",
         " - Table DB4TABLES is locked", RFC_ERROR_SYSTEM_FAILURE},
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, u"SYSTEM_FAILURE", u"Runtime error DBIF_RSQL", 3,
         "SYSTEM_FAILURE", " - Runtime error DBIF_RSQL", RFC_ERROR_SYSTEM_FAILURE},
        {RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE, u"", u"connection to partner broken", 1, nullptr,
         " - connection to partner broken", RFC_ERROR_COMMUNICATION},
        // SAP's library gives a runtime failure the dump's name as its key: the caller
        // gets SYSTEM_FAILURE, and the name stays in the message.
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, u"COMPUTE_INT_ZERODIVIDE", u"Division by 0 (type I or INT8)", 3,
         "SYSTEM_FAILURE", " - COMPUTE_INT_ZERODIVIDE: Division by 0 (type I or INT8)", RFC_ERROR_SYSTEM_FAILURE},
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, u"DBIF_RSQL_SQL_ERROR", u"Runtime error DBIF_RSQL_SQL_ERROR", 3,
         "SYSTEM_FAILURE", " - Runtime error DBIF_RSQL_SQL_ERROR", RFC_ERROR_SYSTEM_FAILURE},
        // Its communication failures span lines: the ERROR line is the message.
        {RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE, u"RFC_COMMUNICATION_FAILURE",
         u"\nLOCATION    CPIC (TCP/IP) on local host with Unicode\nERROR       partner 'sapdemo:sapgw00' not "
         u"reached\nTIME        Thu Dec 10 14:03:59 2026\nRELEASE     753\nCOUNTER     1\n",
         1, nullptr, " - partner 'sapdemo:sapgw00' not reached", RFC_ERROR_COMMUNICATION},
    };
    for (const row &r : rows) {
        // Each round removes the trace so diagnosis() reads only this round's failure.
        remove("Dev_Rfc.Trc");
        RFC_HANDLE handle = open_demo("E");
        fake.invoke_rc = r.rc;
        fake.invoke_group = r.group;
        fake.invoke_key = r.key;
        fake.invoke_message = r.message;
        int value = 0;
        RFC_PARAMETER importing[] = {{const_cast<char *>("CODE"), 4, TYPINT, 4, &value}, {nullptr, 0, 0, 0, nullptr}};
        RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
        RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
        ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, no_tables), 0);
        char *exception = nullptr;
        EXPECT_EQ(receive_call(the_bridge(), handle, importing, no_tables, &exception), r.classic);
        if (r.exception != nullptr) {
            ASSERT_NE(exception, nullptr);
            EXPECT_STREQ(exception, r.exception);
        } else {
            EXPECT_EQ(exception, nullptr);
        }
        EXPECT_EQ(diagnosis(), r.diagnosis);
        RFC_ERROR_INFO_EX handed{};
        EXPECT_EQ(hand_out_last_error_ex(the_bridge(), &handed), 0);
        EXPECT_EQ(handed.group, r.classic_group);
        EXPECT_EQ(strpbrk(handed.message, "\r\n"), nullptr) << "no line break ever reaches the sensor";
        // The handed-out message is the diagnosis without its " - " prefix. In the rows, a dump's
        // name is put before a message that lacks it, as in the zero-divide row but not in the
        // DBIF_RSQL_SQL_ERROR row.
        EXPECT_EQ(std::string(" - ") + handed.message, r.diagnosis);
        close_connections(the_bridge(), handle);
    }
}

TEST_F(BridgeCalls, AConnectionSapsLibraryClosedIsNeverUsedAgain) {
    struct row {
        nwrfc::RFC_RC rc;
        RFC_ERROR_GROUP group;
        bool closed_by_library;
    } rows[] = {
        {RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE, true},
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, true},
        {RFC_ABAP_MESSAGE, ABAP_RUNTIME_FAILURE, true},
        {RFC_ABAP_EXCEPTION, ABAP_APPLICATION_FAILURE, false},
    };
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.rc);
        // The whole fake is reset each round, so closes and invokes count only this round.
        fake = fake_system{};
        RFC_HANDLE handle = open_demo("E");
        fake.invoke_rc = r.rc;
        fake.invoke_group = r.group;
        ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, no_tables), 0);
        char *exception = nullptr;
        EXPECT_NE(receive_call(the_bridge(), handle, none, no_tables, &exception), 0);
        // A later call on it fails without reaching the library.
        fake.invoke_rc = nwrfc::RFC_OK;
        // After the exception row, send_call answers 0. Invokes still stays at 1, because the
        // second call never reached receive_call.
        EXPECT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, no_tables),
                  r.closed_by_library ? 1 : 0);
        if (r.closed_by_library) {
            EXPECT_EQ(diagnosis(), " - connection closed by SAP's library after a failure");
        }
        close_connections(the_bridge(), handle);
        // A connection the library closed is not closed again, so RfcCloseConnection is reached
        // only for the exception row.
        EXPECT_EQ(fake.closes, r.closed_by_library ? 0 : 1);
        EXPECT_EQ(fake.invokes, 1);
    }
}

TEST_F(BridgeCalls, TypeDescriptionsGoWhenTheLastConnectionCloses) {
    RFC_TYPE_ELEMENT rows[] = {element("NAME", TYPC, 8)};
    RFC_TYPEHANDLE type = 0;
    ASSERT_EQ(install_structure(the_bridge(), const_cast<char *>("LINE"), rows, 1, &type), 0);
    // Both connections share the installed LINE type, whose library description is created once
    // the first call uses it.
    RFC_HANDLE first = open_demo("E"), second = open_demo("E");
    unsigned char record[8];
    RFC_PARAMETER importing[] = {{const_cast<char *>("LINE"), 4, type, 8, record}, {nullptr, 0, 0, 0, nullptr}};
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    ASSERT_EQ(send_call(the_bridge(), first, const_cast<char *>("Z_F"), none, no_tables), 0);
    char *exception = nullptr;
    ASSERT_EQ(receive_call(the_bridge(), first, importing, no_tables, &exception), 0) << diagnosis();
    close_connections(the_bridge(), first);
    EXPECT_EQ(fake.types_destroyed, 0) << "another connection may still call";
    close_connections(the_bridge(), second);
    EXPECT_EQ(fake.types_destroyed, 1);
    // The bridge drops its handle after destroying the type, so a later close finds nothing left
    // to destroy.
    EXPECT_EQ(the_bridge().structures[0].nw_type, nullptr);
    close_connections(the_bridge(), 0);
    EXPECT_EQ(fake.types_destroyed, 1) << "each destroyed once";
}

TEST_F(BridgeCalls, UnknownHandlesGoToTheErrorHandler) {
    static std::string handled;
    // The handler must be a plain function with the library's calling convention, so it cannot
    // capture anything and writes to a static instead.
    struct handler {
        static void LIBRFC32_API record(char *operation) { handled = operation; }
    };
    the_bridge().error_handler = handler::record;
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    EXPECT_EQ(send_call(the_bridge(), 99, const_cast<char *>("Z_F"), none, no_tables), 1);
    EXPECT_EQ(handled, "RfcCall: unknown handle 99");
    // A table the bridge did not create is a failure of the call, reported, not a crash.
    RFC_HANDLE handle = open_demo("E");
    int foreign = 0;
    // The item handle points at a local int, not a table from create_table. The bridge reports
    // this through the trace and returns 1.
    RFC_TABLE tables[] = {{const_cast<char *>("T"), 1, 100, 40, &foreign, 0, 0}, {nullptr, 0, 0, 0, nullptr, 0, 0}};
    EXPECT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, tables), 1);
    EXPECT_EQ(diagnosis(), " - table T: not a table of ItCreate");
}

TEST_F(BridgeCalls, ARefusedLocalDescriptionIsCalledAgainWithTheSystemsOwnFromThenOn) {
    fake.refuse_local = true;
    fake.integers["CODE"] = 7;
    RFC_HANDLE handle = open_demo("E");
    int value = 0;
    RFC_PARAMETER importing[] = {{const_cast<char *>("CODE"), 4, TYPINT, 4, &value}, {nullptr, 0, 0, 0, nullptr}};
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    char *exception = nullptr;
    // Both rounds must return CODE. The first recovers from the refusal within one receive_call,
    // and the second needs no recovery.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, no_tables), 0);
        EXPECT_EQ(receive_call(the_bridge(), handle, importing, no_tables, &exception), 0) << round;
        EXPECT_EQ(value, 7);
    }
    // Refused once, looked up once; the second call goes with the system's description at once.
    EXPECT_EQ(fake.invoked_with, (std::vector<std::string>{"local", "system", "system"}));
    EXPECT_EQ(fake.lookups, 1);
    // The refusal that was recovered from leaves nothing in the trace, since the call succeeded.
    EXPECT_EQ(diagnosis(), "<no trace file>");
    char described[400] = "";
    // The description of the bridge notes which functions now use the system's descriptions.
    describe_bridge(the_bridge(), described, sizeof described);
    EXPECT_NE(strstr(described, "; Z_F with the system's descriptions"), nullptr) << described;
}

TEST_F(BridgeCalls, AFailedLookupNamesTheRightsOnlyWhenTheRefusalSaysSo) {
    struct row {
        nwrfc::RFC_RC rc;
        RFC_ERROR_GROUP group;
        const char16_t *key;
        const char16_t *message;
        const char *diagnosis;
        bool connection_ends;
    } rows[] = {
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, u"RFC_NO_AUTHORITY",
         u"User MONITOR has no RFC authorization for function module RFC_METADATA_GET",
         " - no S_RFC for RFC_METADATA, SDIFRUNTIME, RFC1: RFC_SYSTEM_INFO not looked up", true},
        {RFC_AUTHORIZATION_FAILURE, EXTERNAL_AUTHORIZATION_FAILURE, u"", u"Access to function module denied",
         " - no S_RFC for RFC_METADATA, SDIFRUNTIME, RFC1: RFC_SYSTEM_INFO not looked up", false},
        // A dump of the dictionary's function module is the system's own failure.
        {RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE, u"DBIF_RSQL_SQL_ERROR", u"SQL error 904 reading DD03L",
         " - DBIF_RSQL_SQL_ERROR: SQL error 904 reading DD03L", true},
        {RFC_ABAP_MESSAGE, ABAP_RUNTIME_FAILURE, u"", u"Table DD03L is locked", " - Table DD03L is locked", true},
        {RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE, u"", u"connection to partner broken",
         " - connection to partner broken", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.diagnosis);
        remove("Dev_Rfc.Trc");
        // Each round refuses the local description, so every call needs a lookup, and the lookup
        // fails with the row's outcome.
        fake.refuse_local = true;
        fake.lookup_rc = r.rc;
        fake.lookup_group = r.group;
        fake.lookup_key = r.key;
        fake.lookup_message = r.message;
        // Only closes is reset here. The rest of fake carries over between rounds, but each round
        // sets every lookup answer it relies on.
        fake.closes = 0;
        RFC_HANDLE handle = open_demo("E");
        RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
        RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
        char *exception = nullptr;
        ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("RFC_SYSTEM_INFO"), none, no_tables), 0);
        // An RFC failure (error 1014 to the sensor), not the system's exception.
        EXPECT_EQ(receive_call(the_bridge(), handle, none, no_tables, &exception), RFC_FAILURE);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(diagnosis(), r.diagnosis);
        // After a runtime failure SAP's library closed the connection: nothing more goes
        // out on it, not even a close.
        EXPECT_EQ(send_call(the_bridge(), handle, const_cast<char *>("RFC_SYSTEM_INFO"), none, no_tables),
                  r.connection_ends ? 1 : 0);
        close_connections(the_bridge(), handle);
        EXPECT_EQ(fake.closes, r.connection_ends ? 0 : 1);
    }
}

TEST_F(BridgeCalls, ASystemIsNeverCalledWithTheDescriptionOfAnotherOfItsId) {
    fake.refuse_local = true;
    int value = 0;
    RFC_PARAMETER importing[] = {{const_cast<char *>("CODE"), 4, TYPINT, 4, &value}, {nullptr, 0, 0, 0, nullptr}};
    RFC_PARAMETER none[] = {{nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    char *exception = nullptr;
    // Opens a connection to host with the given system ID, makes one call that needs the system's
    // description, closes it and returns receive_call's code.
    auto call_at = [&](const char *host, const char16_t *system_id) {
        fake.system_id = system_id;
        RFC_HANDLE handle = open_demo("E", host);
        EXPECT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), none, no_tables), 0);
        int rc = receive_call(the_bridge(), handle, importing, no_tables, &exception);
        close_connections(the_bridge(), handle);
        return rc;
    };
    // The first call to DEM looks its description up; the second reuses it, so only QAS adds a
    // lookup.
    EXPECT_EQ(call_at("sapdemo", u"DEM"), 0);
    EXPECT_EQ(call_at("sapdemo", u"DEM"), 0);
    EXPECT_EQ(call_at("sapqas", u"QAS"), 0);
    EXPECT_EQ(fake.lookups, 2) << "one lookup per system, kept for the process";
    EXPECT_TRUE(fake.cleared.empty());
    // A copy of DEM on another host: SAP's library would hand it DEM's description.
    EXPECT_EQ(call_at("sapcopy", u"DEM"), 0);
    EXPECT_EQ(fake.cleared, std::vector<std::string>{"DEM"});
    EXPECT_EQ(fake.lookups, 3);
    // The first DEM's is gone with the repository: it is looked up again.
    EXPECT_EQ(call_at("sapdemo", u"DEM"), 0);
    EXPECT_EQ(fake.cleared, (std::vector<std::string>{"DEM", "DEM"}));
    EXPECT_EQ(fake.lookups, 4);
    EXPECT_EQ(call_at("sapqas", u"QAS"), 0);
    EXPECT_EQ(fake.lookups, 4) << "QAS's is kept";

    // A library too old to clear a repository: the copy fails, it never gets the other's.
    the_bridge().nw.RfcClearRepository = nullptr;
    remove("Dev_Rfc.Trc");
    // Without RfcClearRepository, the call is refused before any lookup, and the count stays at 4.
    EXPECT_EQ(call_at("sapcopy", u"DEM"), RFC_FAILURE);
    EXPECT_EQ(fake.lookups, 4);
    EXPECT_EQ(diagnosis(), " - SAP's library keeps another DEM system's descriptions (no RfcClearRepository)");
}

TEST_F(BridgeCalls, AParameterTheSystemsFunctionModuleLacksIsLeftOutAsTheClassicLibraryDid) {
    fake.refuse_local = true;
    // The system's description will lack CODE and MODE, so the bridge has to leave both out once
    // it switches to it.
    fake.lacking = {"CODE", "MODE"};
    fake.integers["CODE"] = 7;
    fake.integers["COUNT"] = 9;
    int code = -1, count = -1, mode = 3, level = 4;
    RFC_PARAMETER exporting[] = {{const_cast<char *>("MODE"), 4, TYPINT, 4, &mode},
                                 {const_cast<char *>("LEVEL"), 5, TYPINT, 4, &level},
                                 {nullptr, 0, 0, 0, nullptr}};
    RFC_PARAMETER importing[] = {{const_cast<char *>("CODE"), 4, TYPINT, 4, &code},
                                 {const_cast<char *>("COUNT"), 5, TYPINT, 4, &count},
                                 {nullptr, 0, 0, 0, nullptr}};
    RFC_TABLE no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    RFC_HANDLE handle = open_demo("E");
    char *exception = nullptr;
    ASSERT_EQ(send_call(the_bridge(), handle, const_cast<char *>("Z_F"), exporting, no_tables), 0);
    EXPECT_EQ(receive_call(the_bridge(), handle, importing, no_tables, &exception), 0);
    EXPECT_EQ(fake.invoked_with, (std::vector<std::string>{"local", "system"}));
    // The local description went with all four; the system's own without the two it lacks.
    EXPECT_EQ(fake.set, (std::vector<std::string>{"RfcSetInt MODE 3", "RfcSetInt LEVEL 4", "RfcSetInt LEVEL 4"}));
    EXPECT_EQ(code, -1) << "left as the caller had it";
    EXPECT_EQ(count, 9);
}
