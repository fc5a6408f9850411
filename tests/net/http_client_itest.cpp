/*
 * Integration tests for HttpClient against a local test HTTP server and a test certificate
 * authority. The fixture builds clients that trust only that authority, with short stall and total
 * timeouts, and supplies a zeroed reply buffer for each request. A request to a reachable server
 * returns the number of reply bytes copied, whatever the status or content. Failures to connect or
 * verify, and timeouts, return 0 with the text "NO_LINK_SERVER" in the buffer. Requests refused
 * before sending return -1 and set HttpLastError. One test cancels a hanging transfer through a
 * std::stop_token.
 */
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

namespace talonyx::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr size_t kBufferSize = 102400;

class HttpClientTest : public ::testing::Test {
protected:
    // The one-second stall and three-second total limits keep the failing-server cases within the
    // 10 s bound checked below.
    HttpClient Client() {
        HttpSettings settings;
        settings.caFile = pki_.CaFile();
        settings.stallTimeout = 1s;
        settings.totalTimeout = 3s;
        return HttpClient(settings);
    }
    // Zeroes the full buffer first, so Text can read the reply up to the first NUL.
    int Post(HttpClient& client, const std::string& url, const std::string& body = "app_key=NULL&version=0") {
        buffer_.assign(kBufferSize, '\0');
        return client.HttpRequest("POST", url, body, buffer_);
    }
    std::string Text() const { return std::string(buffer_.data()); }

    TempDir dir_;
    TestPki pki_{dir_.path()};
    std::vector<char> buffer_;
};

TEST_F(HttpClientTest, PostsTheFormToAVerifiedServerAndCopiesTheReply) {
    TestHttpServer server(pki_.ServerFiles(TestPki::Server::Trusted));
    server.SetHandler(TestHttpServer::Reply(R"({"version":"0103"})"));
    HttpClient client = Client();
    buffer_.assign(kBufferSize, '\0');
    const std::string body = "app_key=ORVEL_1_PL72R03C_MS_1&version=102";
    // The method is given in lower case but arrives as POST. The return value is the reply length:
    // the 18 characters of the JSON text.
    EXPECT_EQ(client.HttpRequest("post", server.Base() + "api/updates", body, buffer_), 18);
    EXPECT_EQ(Text(), R"({"version":"0103"})");
    EXPECT_EQ(client.HttpLastError(), 0);

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/updates");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].contentLength, std::to_string(body.size()));
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].accept, "application/prs.Orvel.v1+json");
}

// A 500 status, an empty body and non-JSON text all count as reached and return the body size.
// Only failures to get any reply produce "NO_LINK_SERVER".
TEST_F(HttpClientTest, AnyReplyFromAReachedServerCounts) {
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"empty reply", "", 200},
        {"server error with a body", "internal error", 500},
        {"not JSON", "<html>", 200},
    };
    TestHttpServer server(pki_.ServerFiles(TestPki::Server::Trusted));
    HttpClient client = Client();
    for (const Case& c : cases) {
        server.SetHandler(TestHttpServer::Reply(c.body, c.status));
        EXPECT_EQ(Post(client, server.Base() + "api/updates"), static_cast<int>(c.body.size())) << c.what;
        EXPECT_EQ(Text(), c.body) << c.what; // an empty reply is not "not reached"
    }
}

TEST_F(HttpClientTest, AHugeReplyIsCutAtTheBufferEnd) {
    TestHttpServer server(pki_.ServerFiles(TestPki::Server::Trusted));
    server.SetHandler(TestHttpServer::Reply(std::string(10 * 1024 * 1024, 'x')));
    HttpClient client = Client();
    // The buffer is 16 bytes longer than the span passed, so a write past the span would show.
    std::vector<char> buffer(kBufferSize + 16, '\0');
    // The 10 MiB reply fills all 102400 bytes of the span and returns that count. The byte just
    // past the span stays zero.
    EXPECT_EQ(client.HttpRequest("POST", server.Base(), {}, std::span(buffer).first(kBufferSize)),
              static_cast<int>(kBufferSize));
    EXPECT_EQ(buffer[kBufferSize - 1], 'x');
    EXPECT_EQ(buffer[kBufferSize], '\0');
}

TEST_F(HttpClientTest, PlainHttpStillWorksWhenTheUserAsksForIt) {
    // A server built without certificate files serves plain HTTP, which the client still accepts.
    TestHttpServer server;
    server.SetHandler(TestHttpServer::Reply("{}"));
    HttpClient client = Client();
    EXPECT_EQ(Post(client, server.Base() + "api/updates"), 2);
}

// Each of these ends within the limits as "not reached", with nothing of a half reply left behind.
TEST_F(HttpClientTest, ServersThatCannotBeTrustedOrNeverAnswerAreNotReached) {
    std::string closedPort;
    {
        TestHttpServer gone;
        closedPort = gone.Base();
    }
    struct Case {
        const char* what;
        std::optional<TestPki::Server> cert; // nullopt: the closed port
        int behaviour; // 0 reply, 1 never answer, 2 one byte per second, 3 redirect loop
    };
    const std::vector<Case> cases = {
        {"nobody listens", std::nullopt, 0},
        {"self-signed certificate", TestPki::Server::SelfSigned, 0},
        {"expired certificate", TestPki::Server::Expired, 0},
        {"certificate for another host", TestPki::Server::OtherHost, 0},
        {"never answers", TestPki::Server::Trusted, 1},
        {"one byte per second", TestPki::Server::Trusted, 2},
        {"redirects in a loop", TestPki::Server::Trusted, 3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestHttpServer> server;
        std::string url = closedPort;
        if (c.cert) {
            server = std::make_unique<TestHttpServer>(pki_.ServerFiles(*c.cert));
            url = server->Base() + "api/updates";
            switch (c.behaviour) {
            case 0:
                server->SetHandler(TestHttpServer::Reply(R"({"version":"9999"})"));
                break;
            case 1:
                server->SetHandler(server->NeverAnswer());
                break;
            case 2:
                server->SetHandler(server->OneBytePerSecond());
                break;
            case 3:
                server->SetHandler(
                    [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/api/updates"); });
                break;
            }
        }
        HttpClient client = Client();
        const auto start = Clock::now();
        // Every case must return 0 with the failure text and a nonzero error, well within 10 s.
        EXPECT_EQ(Post(client, url), 0) << c.what;
        EXPECT_LT(Clock::now() - start, 10s) << c.what;
        EXPECT_EQ(Text(), "NO_LINK_SERVER") << c.what;
        EXPECT_NE(client.HttpLastError(), 0) << c.what;
    }
}

TEST_F(HttpClientTest, AStopRequestAbortsATransferInFlightAtOnce) {
    TestHttpServer server(pki_.ServerFiles(TestPki::Server::Trusted));
    server.SetHandler(server.NeverAnswer());
    // Only the CA file is set, so the default timeouts apply. The test relies on the stop request,
    // not on a timeout, to end the transfer.
    HttpClient client(HttpSettings{.caFile = pki_.CaFile()}); // the program's own long limits
    std::stop_source stop;
    buffer_.assign(kBufferSize, '\0');
    // Requests a stop 300 ms after the transfer starts, from a separate thread.
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto start = Clock::now();
    EXPECT_EQ(client.HttpRequest("POST", server.Base(), "x", buffer_, stop.get_token()), 0);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(Text(), "NO_LINK_SERVER");
}

// Each request is refused before anything is sent. It returns -1, leaves the 16-byte buffer empty,
// and sets HttpLastError to the given code.
TEST_F(HttpClientTest, RequestsThatCannotBeMadeAreRefusedWithTheirError) {
    struct Case {
        const char* method;
        std::string url;
        long error;
    };
    const std::vector<Case> cases = {
        {"POST", "", kHttpErrorNoUrl},
        {"PUT", "https://127.0.0.1/", kHttpErrorBadArgument},
        {"GET", "file:///etc/passwd", kHttpErrorBadArgument},
        {"GET", "not a url", kHttpErrorBadArgument},
    };
    HttpClient client = Client();
    for (const Case& c : cases) {
        buffer_.assign(16, '\0');
        EXPECT_EQ(client.HttpRequest(c.method, c.url, {}, buffer_), -1) << c.url;
        EXPECT_EQ(client.HttpLastError(), c.error) << c.url;
        EXPECT_EQ(Text(), "") << c.url;
    }
    // HttpInit clears the last error back to 0.
    client.HttpInit();
    EXPECT_EQ(client.HttpLastError(), 0);
}

} // namespace
} // namespace talonyx::test
