#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "support/test_pki.h"

namespace talonyx::test {

// An HTTP or HTTPS server on 127.0.0.1 in the test's process, answering every GET and POST with the
// test's handler. Handlers that stall wait through WaitUnlessStopping, so the server always ends.
class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    struct Seen {
        std::string method, path, body, contentType, contentLength, accept, userAgent;
    };

    TestHttpServer();                                   // plain HTTP
    explicit TestHttpServer(const TestPki::Files& tls); // HTTPS with that certificate
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // "http(s)://127.0.0.1:<port>/"
    std::string Base() const { return base_; }
    void SetHandler(Handler handler);
    std::vector<Seen> Requests() const;

    // Sleeps up to `time`; true when the server is being stopped (the handler should give up).
    bool WaitUnlessStopping(std::chrono::milliseconds time);

    // Handlers for the usual misbehaviours.
    static Handler Reply(std::string body, int status = 200);
    Handler NeverAnswer();
    Handler OneBytePerSecond();

private:
    void Start(const std::string& scheme);
    void Serve(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::string base_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    Handler handler_;
    std::vector<Seen> seen_;
};

} // namespace talonyx::test
