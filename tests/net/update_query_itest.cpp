/*
 * Runs the update check end to end over HTTPS against a local test server whose certificates come
 * from a test PKI. Check builds the mouse and application products and wires QueryUpdate into
 * RunUpdateCheck with a client given the test CA file. Each product then makes one request
 * carrying a form body, in product order. The tests look at the request path and bodies, and at
 * the rows that result from good replies, bad replies, servers that stall and untrusted
 * certificates.
 */
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/app_version.h"
#include "net/update_check.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

namespace talonyx::test {
namespace {

using namespace std::chrono_literals;

struct Collect : UpdateCheckSink {
    std::vector<UpdateRow> rows;
    void AddRows(const std::vector<UpdateRow>& added) override { rows = added; }
    void SetRow(size_t k, const UpdateRow& row) override { rows.at(k) = row; }
    void SetStatus(int) override {}
};

class UpdateQueryTest : public ::testing::Test {
protected:
    HttpClient Client() {
        // The 1 s stall and 3 s total timeouts bound the never-answering and one-byte-per-second
        // cases. The test CA file lets the trusted server's certificate verify, while the
        // self-signed and expired ones fail.
        return HttpClient(HttpSettings{.stallTimeout = 1s, .totalTimeout = 3s, .caFile = pki_.CaFile()});
    }
    // A check of the mouse (installed 0x0102) and the application (2.0) against `base`.
    std::optional<int> Check(const std::string& base, Collect& sink) {
        HttpClient client = Client();
        // One device value gives the mouse row, and the application row is always added.
        std::vector<UpdateProduct> products =
            BuildUpdateProducts(std::vector<std::optional<int>>{0x0102}, "2.0");
        // The query captures client by reference, which stays valid because RunUpdateCheck returns
        // before client goes out of scope.
        auto query = [&](const UpdateProduct& p, std::stop_token stop) {
            return QueryUpdate(client, base, p, stop);
        };
        return RunUpdateCheck(products, query, sink, dir_ / "updatetime.config", {});
    }

    TempDir dir_;
    // Declared after dir_, so it is built after the directory whose path it uses.
    TestPki pki_{dir_.path()};
};

TEST_F(UpdateQueryTest, AsksAboutEachProductAndShowsTheAnswer) {
    TestHttpServer server(pki_.ServerFiles(TestPki::Server::Trusted));
    server.SetHandler([](const httplib::Request& request, httplib::Response& response) {
        // The two products are told apart by the model code in the request body.
        const bool mouse = request.body.find("PL72R03C") != std::string::npos;
        response.set_content(mouse ? R"({"name":"MS","version":"0103","path":"https://example.org/fw"})"
                                   : R"({"name":"AP","version":"20","version_name":"2.0"})",
                             "application/json");
    });
    Collect sink;
    // The mouse's 0103 is newer than 0x0102, while the application's 20 equals its installed 2.0,
    // so that row ends with state 7.
    EXPECT_EQ(Check(server.Base(), sink), update_status::kUpdatesAvailable);

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/api/updates");
    EXPECT_EQ(seen[0].body, "app_key=ORVEL_1_PL72R03C_MS_1&version=102");
    EXPECT_EQ(seen[1].body, "app_key=ORVEL_0_ALL_TALONYX_1&version=20");
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].state, 1);
    EXPECT_EQ(sink.rows[0].installedVersionText, "V0102");
    EXPECT_EQ(sink.rows[0].newVersionText, "V0103");
    EXPECT_EQ(sink.rows[0].downloadPath, "https://example.org/fw");
    EXPECT_EQ(sink.rows[1].state, 7);
}

// Whatever the server does, every row ends current with its own texts; nothing reached is status 2.
TEST_F(UpdateQueryTest, BadServersLeaveEveryRowCurrent) {
    struct Case {
        const char* what;
        TestPki::Server cert;
        std::function<TestHttpServer::Handler(TestHttpServer&)> handler;
        int status;
    };
    // Builds a handler factory that ignores the server and always gives this body and HTTP status.
    auto reply = [](std::string body, int status = 200) {
        return [=](TestHttpServer&) { return TestHttpServer::Reply(body, status); };
    };
    const std::vector<Case> cases = {
        {"server error", TestPki::Server::Trusted, reply("", 500), update_status::kAllCurrent},
        {"10 MB", TestPki::Server::Trusted, reply(std::string(10 << 20, '{')), update_status::kAllCurrent},
        {"not JSON", TestPki::Server::Trusted, reply("<html>"), update_status::kAllCurrent},
        {"wrong types", TestPki::Server::Trusted, reply(R"({"name":"X","version":{},"path":3})"),
         update_status::kAllCurrent},
        {"never answers", TestPki::Server::Trusted, [](TestHttpServer& s) { return s.NeverAnswer(); },
         update_status::kNotReached},
        {"one byte per second", TestPki::Server::Trusted,
         [](TestHttpServer& s) { return s.OneBytePerSecond(); }, update_status::kNotReached},
        {"self-signed", TestPki::Server::SelfSigned, reply(R"({"name":"MS","version":"ffff"})"),
         update_status::kNotReached},
        {"expired", TestPki::Server::Expired, reply(R"({"name":"MS","version":"ffff"})"),
         update_status::kNotReached},
    };
    for (const Case& c : cases) {
        TestHttpServer server(pki_.ServerFiles(c.cert));
        server.SetHandler(c.handler(server));
        Collect sink;
        EXPECT_EQ(Check(server.Base(), sink), c.status) << c.what;
        ASSERT_EQ(sink.rows.size(), 2u) << c.what;
        for (const UpdateRow& row : sink.rows) {
            EXPECT_EQ(row.state, 7) << c.what;
            EXPECT_EQ(row.newVersionText, "") << c.what;
        }
        // Installed texts come from the products, not from anything the server sent.
        EXPECT_EQ(sink.rows[0].installedVersionText, "V0102") << c.what;
        EXPECT_EQ(sink.rows[1].installedVersionText, "V2.0") << c.what;
    }
}

TEST(UpdateServerBase, EnvironmentThenSettingThenBuild) {
    // Cleared first so a value from the environment cannot change the expected fallback.
    unsetenv("TALONYX_UPDATE_SERVER");
    EXPECT_TRUE(UpdateServerBase("").starts_with("https://"));
    // A configured base gets a trailing slash, and an empty setting falls back to a built-in https
    // base.
    EXPECT_EQ(UpdateServerBase("http://mine.example"), "http://mine.example/");
    setenv("TALONYX_UPDATE_SERVER", "https://127.0.0.1:1/", 1);
    // The environment variable takes priority over the setting.
    EXPECT_EQ(UpdateServerBase("http://mine.example"), "https://127.0.0.1:1/");
    // Cleared again so later tests see the default.
    unsetenv("TALONYX_UPDATE_SERVER");
}

} // namespace
} // namespace talonyx::test
