/*
 * Tests the update-check logic with no network. It builds the product list from device versions
 * and the application version, forms app keys and request bodies, and reads the server's JSON
 * reply into an UpdateInfo. It also runs a whole check against a fake query that answers by model
 * code. RunUpdateCheck reports through an UpdateCheckSink: first the rows, then changes to single
 * rows, and a status at the start and at the end. It writes the day of the check to a file that
 * ReadLastCheckDate reads back. A missing or damaged date file reads as no date.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/update_check.h"
#include "support/temp_dir.h"

namespace talonyx::test {
namespace {

// Copies row k of the fixed product table and gives it a chosen installed version, so each case
// keeps the table's key parts; k must name an existing row.
UpdateProduct Row(size_t k, int installed) {
    UpdateProduct product = UpdateProductTable()[k];
    product.installedVersion = installed;
    return product;
}

TEST(UpdateProducts, KeysAndInstalledVersions) {
    // The installed version enters the key and body as hexadecimal digits: 0x102 gives
    // version=102. Row 1 with version 0 yields NULL instead of a key.
    EXPECT_EQ(MakeAppKey(Row(0, 0x102)), "ORVEL_1_PL72R03C_MS_1");
    EXPECT_EQ(MakeAppKey(Row(2, 5)), "ORVEL_2_PL72R05C_1_R60_1");
    EXPECT_EQ(MakeAppKey(Row(1, 0)), "NULL");
    EXPECT_EQ(ApplicationVersionNumber("2.0"), 20);
    EXPECT_EQ(ApplicationVersionNumber("1.0.2.5"), 1025);
    EXPECT_EQ(ApplicationVersionNumber("1.x"), 0);
    EXPECT_EQ(UpdateRequestBody(Row(0, 0x102)), "app_key=ORVEL_1_PL72R03C_MS_1&version=102");
    EXPECT_EQ(UpdateRequestBody(Row(3, 20)), "app_key=ORVEL_0_ALL_TALONYX_1&version=20");
}

TEST(UpdateProducts, OnlyConnectedDevicesAndTheApplicationAreAsked) {
    // With no device versions only the application row is left. Its installed version is the
    // number from ApplicationVersionNumber, 2.0 giving 20, and its text is the version with a V in
    // front.
    const std::vector<std::optional<int>> none;
    auto products = BuildUpdateProducts(none, "2.0");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].modelCode, "ALL");
    EXPECT_EQ(products[0].installedVersion, 20);
    EXPECT_EQ(products[0].versionText, "V2.0");

    // Entry k feeds row k; entries beyond the device rows are not considered.
    const std::vector<std::optional<int>> devices{std::nullopt, 0x0105, 0x0200, 0x0300};
    // Entry 0 is nullopt, so row 0 is dropped. Entries 1 and 2 give rows 1 and 2, and 0x0300 has
    // no device row. That leaves three products; the last is the application, whose 0.1.0 gives
    // 10.
    products = BuildUpdateProducts(devices, "0.1.0");
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0].modelCode, "PL72R04C");
    EXPECT_EQ(products[0].installedVersion, 0x0105);
    EXPECT_EQ(products[1].installedVersion, 0x0200);
    EXPECT_EQ(products[2].installedVersion, 10);
}

// Each case gives the product, the transport result and the raw reply, then the expected state,
// display name, installed text, new-version text and download path.
TEST(ParseUpdateReply, WhatTheServerSays) {
    struct Case {
        const char* what;
        UpdateProduct product;
        int result;
        std::string reply;
        int state;
        std::string name, installed, newer, path;
    };
    // The mouse row compares versions as hexadecimal text and the application row as decimal,
    // which is why their not-newer cases differ below.
    const UpdateProduct mouse = Row(0, 0x0102);
    UpdateProduct app = Row(3, 20);
    app.versionText = "V2.0";
    // A reply that parses but is not newer, or has the wrong types, gives state 7. For the mouse,
    // the new text is still V plus whatever version text came back. For the application it is
    // empty, and a newer version shows version_name with no V. Non-JSON, overly deep nesting and
    // result 0 give state 0 with no texts. With result 0 the reply itself becomes the display
    // name.
    const std::vector<Case> cases = {
        {"hexadecimal newer", mouse, 1, R"({"name":"MS","version":"0103","path":"https://x/y"})", 1, "MS",
         "V0102", "V0103", "https://x/y"},
        {"hexadecimal same", mouse, 1, R"({"name":"MS","version":"0102"})", 7, "MS", "V0102", "V0102", ""},
        {"decimal newer shows the version name", app, 1,
         R"({"name":"AP","version":"21","version_name":"2.1"})", 1, "AP", "V2.0", "2.1", ""},
        {"decimal older", app, 1, R"({"name":"AP","version":"19"})", 7, "AP", "V2.0", "", ""},
        {"version an object", mouse, 1, R"({"name":"MS","version":{"a":1},"path":5})", 7, "MS", "V0102", "V",
         ""},
        {"version not a number", mouse, 1, R"({"name":"MS","version":"zz"})", 7, "MS", "V0102", "Vzz", ""},
        {"version a JSON number", app, 1, R"({"name":"AP","version":25,"version_name":"2.5"})", 1, "AP",
         "V2.0", "2.5", ""},
        {"version overflowing", mouse, 1, R"({"name":"MS","version":"ffffffffffff"})", 7, "MS", "V0102",
         "Vffffffffffff", ""},
        {"not an object", mouse, 1, "[1,2]", 7, "", "V0102", "V", ""},
        {"not JSON", mouse, 1, "<html>", 0, "", "", "", ""},
        {"nested too deep for the reader", mouse, 1, std::string(5000, '['), 0, "", "", "", ""},
        {"not reached", mouse, 0, "NO_LINK_SERVER", 0, "NO_LINK_SERVER", "", "", ""},
        {"empty reply", mouse, 0, "", 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        const UpdateInfo info = ParseUpdateReply(c.product, c.result, c.reply);
        EXPECT_EQ(info.state, c.state) << c.what;
        EXPECT_EQ(info.displayName, c.name) << c.what;
        EXPECT_EQ(info.installedVersionText, c.installed) << c.what;
        EXPECT_EQ(info.newVersionText, c.newer) << c.what;
        EXPECT_EQ(info.downloadPath, c.path) << c.what;
    }
}

// Records what a check reports.
struct RecordingSink : UpdateCheckSink {
    // AddRows replaces the whole list. SetRow uses at, so an index past the added rows throws and
    // fails the test. Statuses are kept in the order reported.
    std::vector<int> statuses;
    std::vector<UpdateRow> rows;
    void AddRows(const std::vector<UpdateRow>& added) override { rows = added; }
    void SetRow(size_t k, const UpdateRow& row) override { rows.at(k) = row; }
    void SetStatus(int status) override { statuses.push_back(status); }
};

// Answers by model code.
UpdateQueryFunction Answers(std::map<std::string, UpdateInfo> answers) {
    // A product missing from the map gets a default UpdateInfo, and the stop token is ignored.
    return [answers = std::move(answers)](const UpdateProduct& p, std::stop_token) {
        auto it = answers.find(p.modelCode);
        return it == answers.end() ? UpdateInfo{} : it->second;
    };
}

UpdateInfo NotReached() {
    // Has the same fields set as the result-0 NO_LINK_SERVER case above, the shape a query that
    // reached no server produces.
    return UpdateInfo{.displayName = "NO_LINK_SERVER"};
}

TEST(UpdateCheck, RowsAndStatusFollowTheAnswers) {
    const std::vector<UpdateProduct> products{Row(0, 0x0102), Row(3, 20)};
    struct Case {
        const char* what;
        std::map<std::string, UpdateInfo> answers;
        int status;
        int mouseState;
    };
    const UpdateInfo newer{.state = 1,
                           .displayName = "MS",
                           .newVersionText = "V0103",
                           .installedVersionText = "V0102",
                           .downloadPath = "https://x/fw"};
    // Its newVersionText is only V. In the cases below the application row still counts as
    // current.
    const UpdateInfo current{
        .state = 7, .displayName = "AP", .newVersionText = "V", .installedVersionText = "V20"};
    UpdateInfo mouseCurrent = newer;
    mouseCurrent.state = 7;
    // In these cases a state-1 answer gives updates available, and two NotReached answers give not
    // reached. One NotReached answer beside a default UpdateInfo still counts as all current.
    const std::vector<Case> cases = {
        {"one update", {{"PL72R03C", newer}, {"ALL", current}}, update_status::kUpdatesAvailable, 1},
        {"all current", {{"PL72R03C", mouseCurrent}, {"ALL", current}}, update_status::kAllCurrent, 7},
        {"nothing reached",
         {{"PL72R03C", NotReached()}, {"ALL", NotReached()}},
         update_status::kNotReached,
         7},
        {"one reached, empty", {{"PL72R03C", NotReached()}}, update_status::kAllCurrent, 7},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        TempDir dir;
        // The empty stop token lets the check run to the end. Each case gets a fresh directory for
        // the date file.
        EXPECT_EQ(RunUpdateCheck(products, Answers(c.answers), sink, dir / "updatetime.config", {}), c.status)
            << c.what;
        EXPECT_EQ(sink.statuses, (std::vector<int>{update_status::kChecking, c.status})) << c.what;
        ASSERT_EQ(sink.rows.size(), 2u);
        const UpdateRow& mouse = sink.rows[0];
        EXPECT_EQ(mouse.name, "MS") << c.what;
        EXPECT_EQ(mouse.installedVersionText, "V0102") << c.what;
        EXPECT_EQ(mouse.state, c.mouseState) << c.what;
        // Only a row with a newer version is ticked for download.
        EXPECT_EQ(mouse.checked, c.mouseState == 1) << c.what;
        EXPECT_EQ(mouse.newVersionText, c.mouseState == 1 ? "V0103" : "") << c.what;
        EXPECT_EQ(sink.rows[1].name, "AP");
        // The application row cannot be ticked, whatever its state.
        EXPECT_FALSE(sink.rows[1].checkEnabled);
        // The date is written even when no server was reached.
        EXPECT_EQ(ReadLastCheckDate(dir / "updatetime.config"), TodayText()) << c.what;
    }
}

TEST(UpdateCheck, NoProductsEndsAsNotReachedAndAStopEndsQuietly) {
    RecordingSink sink;
    // An empty product list still ends as not reached and adds no rows.
    EXPECT_EQ(RunUpdateCheck({}, Answers({}), sink, {}, {}), update_status::kNotReached);
    EXPECT_TRUE(sink.rows.empty());

    std::stop_source stop;
    RecordingSink stopped;
    const std::vector<UpdateProduct> products{Row(0, 1), Row(3, 20)};
    int asked = 0;
    auto query = [&](const UpdateProduct&, std::stop_token) {
        ++asked;
        stop.request_stop(); // as if the window closed during the first request
        return NotReached();
    };
    // A stop seen after the first query makes the check return nullopt. It asks no further product
    // and reports no final status.
    EXPECT_EQ(RunUpdateCheck(products, query, stopped, {}, stop.get_token()), std::nullopt);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stopped.statuses, std::vector<int>{update_status::kChecking});
}

TEST(UpdateCheck, LastCheckFileSurvivesDamage) {
    TempDir dir;
    EXPECT_EQ(ReadLastCheckDate(dir / "missing"), std::nullopt);
    // A value that is not a string, broken JSON and a missing file all read as no date. A written
    // date comes back exactly as written.
    EXPECT_EQ(ReadLastCheckDate(dir.Write("a", R"({"updatelasttime":{"value":7}})")), std::nullopt);
    EXPECT_EQ(ReadLastCheckDate(dir.Write("b", "{ broken")), std::nullopt);
    WriteLastCheckDate(dir / "c", "2026-1-5");
    EXPECT_EQ(ReadLastCheckDate(dir / "c"), "2026-1-5");
}

} // namespace
} // namespace talonyx::test
