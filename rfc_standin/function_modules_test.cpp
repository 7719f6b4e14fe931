// The two simulated function modules through the library's own functions: the
// records arrive byte for byte as the landscape describes them, and every fault in
// the lists a caller passes is answered as a failure or a system failure that says
// what was wrong.
#include "rfc_standin/standin_fixture.h"

using namespace standin_test;

namespace {

struct Modules : StandIn {};

}  // namespace

// field(offset, length) reads the 200-byte RFCSI record received into the call. Since 156 + 44 =
// 200, the last check covers every byte from offset 156 to the end of the record.
TEST_F(Modules, SystemInfoFillsTheRecordBlankPadded) {
    RFC_HANDLE handle = open_r3();
    ASSERT_NE(handle, 0u);
    system_info_call call;
    ASSERT_EQ(call.run(handle), RFC_OK);
    EXPECT_EQ(call.field(45, 8), "sapdemo ");      // RFCHOST
    EXPECT_EQ(call.field(53, 8), "DEM     ");      // RFCSYSID
    EXPECT_EQ(call.field(101, 10), "DB4       ");  // RFCDBSYS
    EXPECT_EQ(call.field(0, 3), "   ");            // fields the landscape leaves out are blank
    EXPECT_EQ(call.field(156, 44), std::string(44, ' '));
    // The other importing parameters are checked too: the completion flag arrives as 'X' and the
    // maximal resources as 5. exception stays null because the call ended with RFC_OK.
    EXPECT_EQ(call.complete, 'X');
    EXPECT_EQ(call.maximal, 5);
    EXPECT_EQ(call.exception, nullptr);
    // A call that meets no fault is expected to leave no trace, which trace() reports as
    // "<missing>".
    EXPECT_EQ(trace(), "<missing>");
}

// The packed fields at offsets 100, 108 and 114 are 8, 6 and 6 bytes long and end at 120, the
// record length the record-length case further down asks for. Their bytes are compared exactly as
// the landscape gives them.
TEST_F(Modules, Db4InfoFillsPackedFieldsAndInitialValues) {
    RFC_HANDLE handle = open_r3();
    ASSERT_NE(handle, 0u);
    db4_info_call call;
    ASSERT_EQ(call.run(handle), RFC_OK);
    const unsigned char *r = call.record;
    // The first 32 bytes are three blank-padded text fields of 10, 14 and 8 bytes. They are
    // compared as one string, so a shift of any field shows up.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r), 32), "DB4       20261210140359DEM     ");
    const unsigned char asp_p[8] = {0x00, 0x00, 0x00, 0x00, 0x87, 0x12, 0x34, 0x5C};
    const unsigned char asp_s[6] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x8C};
    const unsigned char tot_s[6] = {0x00, 0x02, 0x34, 0x56, 0x78, 0x9C};
    EXPECT_EQ(memcmp(r + 100, asp_p, 8), 0);
    EXPECT_EQ(memcmp(r + 108, asp_s, 6), 0);
    EXPECT_EQ(memcmp(r + 114, tot_s, 6), 0);
    // initial_records lays down an untouched packed field as zero bytes with 0x0C in its last
    // byte. That is what a field the landscape never names must still hold.
    const unsigned char zero_packed[8] = {0, 0, 0, 0, 0, 0, 0, 0x0C};
    EXPECT_EQ(memcmp(r + 44, zero_packed, 8), 0);  // TAB_SIZE not given: packed zero
    // tab_cnt starts at -1, so the comparison with 0 passes only if the four bytes at offset 32
    // are all zero.
    int tab_cnt = -1;
    // The int at offset 32 is copied out with memcpy instead of being read through a cast pointer,
    // because a byte offset into the record carries no int alignment.
    memcpy(&tab_cnt, r + 32, 4);
    EXPECT_EQ(tab_cnt, 0);
    // api_rc is a separate integer importing parameter. It is expected to hold 7, the value the
    // landscape sets with the api_rc key.
    EXPECT_EQ(call.api_rc, 7);
}

TEST_F(Modules, SystemInfoListsThatDoNotFitAreAnsweredWithTheirFault) {
    // The same name installed with different rows must give different handles. short_rows changes
    // a single length, seventeen drops the last row, and both handles are checked against the real
    // RFCSI.
    RFC_TYPEHANDLE rfcsi = install("RFCSI", rfcsi_rows, 18);
    RFC_TYPE_ELEMENT short_rows[18];
    memcpy(short_rows, rfcsi_rows, sizeof short_rows);
    short_rows[5].length = 7;  // RFCHOST one byte short: another structure
    RFC_TYPEHANDLE short_rfcsi = install("RFCSI", short_rows, 18);
    RFC_TYPEHANDLE seventeen = install("RFCSI", rfcsi_rows, 17);
    EXPECT_NE(short_rfcsi, rfcsi);
    EXPECT_NE(seventeen, rfcsi);
    // Each case names itself for SCOPED_TRACE, changes one thing in an otherwise correct call, and
    // gives the expected return code and trace diagnosis. change receives the two wrong structure
    // handles as arguments because a captureless lambda, turned into a function pointer, cannot
    // reach the locals.
    struct {
        const char *what;
        void (*change)(system_info_call &, RFC_TYPEHANDLE, RFC_TYPEHANDLE);
        int rc;
        const char *message;
    } cases[] = {
        {"name length one short", [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[0].nlen = 16; },
         RFC_SYS_EXCEPTION, "CURRENT_RESOURCES passed with name length 16, not 17"},
        {"unknown name", [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[2].name = (char *)"MAXIMUM_RESOURCES"; },
         RFC_SYS_EXCEPTION, "MAXIMUM_RESOURCES is not a parameter of RFC_SYSTEM_INFO"},
        {"name longer than its length says",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[2].name = (char *)"MAXIMAL_RESOURCE"; },
         RFC_SYS_EXCEPTION, "MAXIMAL_RESOURCE passed with name length 17, not 16"},
        {"type code instead of the structure",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[4].type = TYPC; }, RFC_SYS_EXCEPTION,
         "RFCSI_EXPORT passed as CHAR, needs structure RFCSI"},
        {"record length", [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[4].leng = 199; },
         RFC_SYS_EXCEPTION, "RFCSI_EXPORT passed with length 199, needs 200"},
        {"structure with a short field",
         [](system_info_call &c, RFC_TYPEHANDLE wrong, RFC_TYPEHANDLE) { c.importing[4].type = wrong; },
         RFC_SYS_EXCEPTION, "RFCSI_EXPORT: row 6 is RFCHOST CHAR(7,0), RFCSI has RFCHOST CHAR(8,0)"},
        {"structure with 17 rows",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE seventeen_rows) { c.importing[4].type = seventeen_rows; },
         RFC_SYS_EXCEPTION, "RFCSI_EXPORT: 17 rows installed as RFCSI, RFCSI has 18"},
        {"integer passed as text", [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[3].type = TYPC; },
         RFC_SYS_EXCEPTION, "RECOMMENDED_DELAY passed as CHAR, needs INT"},
        {"parameter left out",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[5] = c.importing[6]; }, RFC_SYS_EXCEPTION,
         "RFC_LOGIN_COMPLETE not passed"},
        {"parameter twice",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[1] = c.importing[0]; }, RFC_SYS_EXCEPTION,
         "CURRENT_RESOURCES passed twice"},
        {"type handle never installed",
         [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[4].type = 4711; }, RFC_FAILURE,
         "parameter RFCSI_EXPORT: neither a type code nor an installed structure"},
        {"no address", [](system_info_call &c, RFC_TYPEHANDLE, RFC_TYPEHANDLE) { c.importing[0].addr = nullptr; },
         RFC_FAILURE, "parameter CURRENT_RESOURCES: no address to receive into"},
    };
    // Every case gets its own connection and a freshly built call. That way one case's change or
    // refused call cannot carry into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RFC_HANDLE handle = open_r3();
        system_info_call call;
        // The change is made before run, so both RfcCall and RfcReceive see the faulty list.
        c.change(call, short_rfcsi, seventeen);
        EXPECT_EQ(call.run(handle), c.rc);
        EXPECT_EQ(trace_diagnosis(trace()), c.message);
        // Only a system exception names an exception, and it is always SYSTEM_FAILURE. The
        // RFC_FAILURE cases, such as a handle never installed or a null address, leave
        // call.exception unchecked.
        if (c.rc == RFC_SYS_EXCEPTION) {
            ASSERT_NE(call.exception, nullptr);
            EXPECT_STREQ(call.exception, "SYSTEM_FAILURE");
        }
        // The host field still holds '?' after every case. So each fault is found before any byte
        // of the record is written.
        EXPECT_EQ(call.field(45, 8), std::string(8, '?'));  // nothing received
        RfcClose(handle);
    }
}

// Here the stage matters. A wrong line length and a foreign table handle are refused by RfcCall
// with RFC_FAILURE, so their receive_rc of -1 is never compared. The other cases pass RfcCall and
// are refused by RfcReceive.
TEST_F(Modules, Db4InfoTablesAreChecked) {
    struct {
        const char *what;
        void (*change)(db4_info_call &);
        int call_rc, receive_rc;
        const char *message;
    } cases[] = {
        {"table name length", [](db4_info_call &c) { c.tables[3].nlen = 11; }, RFC_OK, RFC_SYS_EXCEPTION,
         "MISS_INDEX passed with name length 11, not 10"},
        {"line length declared", [](db4_info_call &c) { c.tables[0].leng = 80; }, RFC_FAILURE, -1,
         "table ADDTL_INDEX: line length 80, the table was created with 40"},
        {"line type is the record", [](db4_info_call &c) { c.tables[1].type = c.importing[1].type; }, RFC_OK,
         RFC_SYS_EXCEPTION, "ADDTL_TABLES: 21 rows installed as DB02INFDB4, MISSOBJ has 1"},
        {"table left out", [](db4_info_call &c) { c.tables[5] = c.tables[6]; }, RFC_OK, RFC_SYS_EXCEPTION,
         "MISS_VIEWS not passed"},
        {"table handle not from ItCreate", [](db4_info_call &c) { c.tables[2].ithandle = &c.api_rc; }, RFC_FAILURE, -1,
         "table ADDTL_VIEWS: not a table created with ItCreate"},
        {"record length", [](db4_info_call &c) { c.importing[1].leng = 119; }, RFC_OK, RFC_SYS_EXCEPTION,
         "DB02_DISPLAYED_INFO passed with length 119, needs 120"},
        {"packed field with other decimals",
         [](db4_info_call &c) {
             // static keeps the rows alive after the lambda returns, since the installed structure
             // is still used by the RfcReceive that follows.
             static RFC_TYPE_ELEMENT rows[21];
             memcpy(rows, db02infdb4_rows, sizeof rows);
             // rows[19] is row 20, SYS_ASP_S. Changing its decimals from 1 to 0 leaves name and
             // length as they are, so only the decimals tell this structure apart from DB02INFDB4.
             rows[19].decimals = 0;
             c.importing[1].type = install("DB02INFDB4", rows, 21);
         },
         RFC_OK, RFC_SYS_EXCEPTION,
         "DB02_DISPLAYED_INFO: row 20 is SYS_ASP_S BCD(6,0), DB02INFDB4 has SYS_ASP_S BCD(6,1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RFC_HANDLE handle = open_r3();
        db4_info_call call;
        c.change(call);
        // RfcCall and RfcReceive are called one by one instead of through run, so each case can
        // show which of the two refuses it.
        int rc = RfcCall(handle, (char *)"DB02_DB4_GET_INFO", call.exporting, call.tables);
        EXPECT_EQ(rc, c.call_rc);
        if (rc == RFC_OK) {
            EXPECT_EQ(RfcReceive(handle, call.importing, call.tables, &call.exception), c.receive_rc);
        }
        EXPECT_EQ(trace_diagnosis(trace()), c.message);
        // The record's first byte stays '?' in every case, whether the call or the receive
        // refused.
        EXPECT_EQ(call.record[0], '?');
        RfcClose(handle);
    }
}

TEST_F(Modules, ANewerReleaseLacksApiQwcrsstsRcAndIgnoresItWherePassed) {
    // demo_with gives this test a landscape with the newer dictionary and api_rc 7. So 7 would
    // show up if the parameter were filled.
    demo_with("netweaver.dictionary = newer\napi_rc = 7\n");
    RFC_HANDLE handle = open_r3();
    db4_info_call passed;
    passed.api_rc = -1;
    ASSERT_EQ(passed.run(handle), RFC_OK) << trace_diagnosis(trace());
    // The value stays -1 because the newer release has no such parameter to fill, even when the
    // caller passes one.
    EXPECT_EQ(passed.api_rc, -1) << "left as the caller had it";
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(passed.record), 10), "DB4       ");
    db4_info_call left_out;
    // Moving entries 1 and 2 up drops the first entry from the importing list. The newer
    // dictionary must accept the call without it.
    left_out.importing[0] = left_out.importing[1];
    left_out.importing[1] = left_out.importing[2];
    EXPECT_EQ(left_out.run(handle), RFC_OK) << trace_diagnosis(trace());
    RfcClose(handle);
}

TEST_F(Modules, ReceiveAnswersOnlyTheCallSentBefore) {
    RFC_HANDLE handle = open_r3();
    db4_info_call call;
    // Before any RfcCall on this handle there is nothing to answer, so RfcReceive fails.
    EXPECT_EQ(RfcReceive(handle, call.importing, call.tables, &call.exception), RFC_FAILURE);
    EXPECT_EQ(trace_diagnosis(trace()), "no call to receive");

    ASSERT_EQ(RfcCall(handle, (char *)"DB02_DB4_GET_INFO", call.exporting, call.tables), RFC_OK);
    // This copy of the table list has its first two table handles swapped: the same tables in
    // another order. RfcReceive refuses it because it does not match the list given to RfcCall.
    RFC_TABLE swapped[7];
    memcpy(swapped, call.tables, sizeof swapped);
    std::swap(swapped[0].ithandle, swapped[1].ithandle);
    EXPECT_EQ(RfcReceive(handle, call.importing, swapped, &call.exception), RFC_FAILURE);
    EXPECT_EQ(trace_diagnosis(trace()), "table list differs from the one passed to RfcCall");

    // run sends and receives a complete call. The RfcReceive after it has no open call left, so
    // each call is answered only once.
    ASSERT_EQ(call.run(handle), RFC_OK);
    EXPECT_EQ(RfcReceive(handle, call.importing, call.tables, &call.exception), RFC_FAILURE);
}

TEST_F(Modules, UnknownModuleParameterAndMissingListsAreRefused) {
    RFC_HANDLE handle = open_r3();
    system_info_call call;
    int value = 0;
    // The list ends with an entry whose name is null. DESTINATION is a well-formed integer
    // parameter, just not one of RFC_SYSTEM_INFO's.
    RFC_PARAMETER exporting[2] = {{(char *)"DESTINATION", 11, TYPINT, 4, &value}, {nullptr, 0, 0, 0, nullptr}};
    // RfcCall accepts an unknown parameter and an unknown module alike. Both show up only at
    // RfcReceive, as a system exception with their own diagnosis.
    ASSERT_EQ(RfcCall(handle, (char *)"RFC_SYSTEM_INFO", exporting, call.tables), RFC_OK);
    EXPECT_EQ(RfcReceive(handle, call.importing, call.tables, &call.exception), RFC_SYS_EXCEPTION);
    EXPECT_EQ(trace_diagnosis(trace()), "DESTINATION is not a parameter of RFC_SYSTEM_INFO");

    ASSERT_EQ(RfcCall(handle, (char *)"Z_NO_SUCH_MODULE", call.exporting, call.tables), RFC_OK);
    EXPECT_EQ(RfcReceive(handle, call.importing, call.tables, &call.exception), RFC_SYS_EXCEPTION);
    EXPECT_EQ(trace_diagnosis(trace()), "Function module \"Z_NO_SUCH_MODULE\" not found");

    // Null lists and a null module name are refused by RfcCall itself with RFC_FAILURE, each with
    // its own diagnosis.
    EXPECT_EQ(RfcCall(handle, (char *)"RFC_SYSTEM_INFO", call.exporting, nullptr), RFC_FAILURE);
    EXPECT_EQ(trace_diagnosis(trace()), "table list missing (null)");
    EXPECT_EQ(RfcCall(handle, (char *)"RFC_SYSTEM_INFO", nullptr, call.tables), RFC_FAILURE);
    EXPECT_EQ(trace_diagnosis(trace()), "parameter list missing (null)");
    EXPECT_EQ(RfcCall(handle, nullptr, call.exporting, call.tables), RFC_FAILURE);
    EXPECT_EQ(trace_diagnosis(trace()), "no function module name");
}

TEST_F(Modules, StructuresAreInstalledOnceAndServeEveryConnection) {
    // Installing the same name with the same rows again returns the first handle. Handles also lie
    // above every type code up to TYPINT1, so a parameter's type field can hold either one.
    RFC_TYPEHANDLE first = install("RFCSI", rfcsi_rows, 18);
    EXPECT_EQ(install("RFCSI", rfcsi_rows, 18), first);
    EXPECT_GT(first, static_cast<RFC_TYPEHANDLE>(TYPINT1));  // never mistaken for a type code
    EXPECT_NE(install("MISSOBJ", missobj_rows, 1), first);
    // Two connections opened after the install both use the one structure it created.
    RFC_HANDLE one = open_r3();
    RFC_HANDLE two = open_r3();
    system_info_call a, b;
    EXPECT_EQ(a.run(one), RFC_OK);
    EXPECT_EQ(b.run(two), RFC_OK);
}

TEST_F(Modules, RowsThatCannotDescribeAFieldAreNotInstalled) {
    struct {
        const char *what;
        RFC_TYPE_ELEMENT row;
        const char *message;
    } cases[] = {
        {"date of 6 bytes", {(char *)"D", TYPDATE, 6, 0, 0}, "structure ZROW: a row whose length does not suit its type"},
        {"integer of 2 bytes", {(char *)"I", TYPINT, 2, 0, 0}, "structure ZROW: a row whose length does not suit its type"},
        {"table type", {(char *)"T", TYPTABH, 8, 0, 0}, "structure ZROW: a row with an unknown type code"},
        {"type code 11", {(char *)"T", 11, 8, 0, 0}, "structure ZROW: a row with an unknown type code"},
        {"length 0", {(char *)"C", TYPC, 0, 0, 0}, "structure ZROW: a row of length 0"},
        {"packed with too many decimals", {(char *)"P", TYPP, 2, 4, 0},
         "structure ZROW: a packed row with more bytes or decimals than a packed field holds"},
        {"no name", {nullptr, TYPC, 4, 0, 0}, "structure ZROW: a row without a name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A correct first row sits ahead of the case's row, so every refusal is caused by the
        // second row.
        RFC_TYPE_ELEMENT rows[2] = {{(char *)"FIRST", TYPC, 4, 0, 0}, c.row};
        RFC_TYPEHANDLE handle = 0;
        EXPECT_EQ(RfcInstallStructure((char *)"ZROW", rows, 2, &handle), RFC_FAILURE);
        // A refused install leaves the handle at the 0 it was set to.
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(trace_diagnosis(trace()), c.message);
    }
    // The fifth field is not an offset: the library places the fields and ignores it.
    RFC_TYPE_ELEMENT unused_field_set[2] = {{(char *)"FIRST", TYPC, 4, 0, 0}, {(char *)"SECOND", TYPP, 8, 2, 9}};
    RFC_TYPEHANDLE handle = 0;
    // The install succeeds even though 9, read as an offset, would fall inside FIRST's 4 bytes.
    EXPECT_EQ(RfcInstallStructure((char *)"ZROW", unused_field_set, 2, &handle), RFC_OK);
}
