/*
 * Runs an httplib server, plain or TLS, on a loopback port with its listen loop in a background
 * thread, and routes every GET and POST through Serve. Serve records each request under the mutex
 * and then runs whatever handler was set last. Start binds, builds the base URL, starts the loop
 * and waits up to 10 s for it to run. The destructor sets stopping_ and wakes waiting handlers
 * before stopping the server, so stalled handlers end and the thread can be joined. The stall
 * handlers capture this, so they must not outlive the server.
 */
#include "support/test_http_server.h"

#include <stdexcept>

namespace talonyx::test {

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
    Start("http");
}

TestHttpServer::TestHttpServer(const TestPki::Files& tls)
    : server_(std::make_unique<httplib::SSLServer>(tls.cert.c_str(), tls.key.c_str())) {
    Start("https");
}

void TestHttpServer::Start(const std::string& scheme) {
    // For the HTTPS server this is false when its certificate or key could not be loaded, so a
    // test fails here rather than on its first request.
    if (!server_->is_valid()) throw std::runtime_error("test server: bad certificate files");
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    };
    // The ".*" pattern matches every path, so one lambda serves them all.
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    // Only the loopback address is bound, and the port is whatever free port the system picks.
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("test server: cannot bind");
    base_ = scheme + "://127.0.0.1:" + std::to_string(port) + "/";
    // The socket listens already; connections wait in its queue until the loop takes them.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing to a loop that has not started yet, so the destructor could wait forever.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so a handler checking the wait predicate cannot miss the notify that
        // follows.
        stopping_ = true;
    }
    wake_.notify_all();
    // Handlers are woken first; a handler still sleeping in NeverAnswer would otherwise hold up
    // stop and the join below for minutes.
    server_->stop();
    thread_.join();
}

void TestHttpServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<TestHttpServer::Seen> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

bool TestHttpServer::WaitUnlessStopping(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // The predicate decides the result: true as soon as stopping_ is set, false when the time runs
    // out without it.
    return wake_.wait_for(lock, time, [this] { return stopping_; });
}

void TestHttpServer::Serve(const httplib::Request& request, httplib::Response& response) {
    // The handler is copied so it can be called outside the lock; WaitUnlessStopping takes the
    // same mutex, so calling it while locked would deadlock.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        seen_.push_back({request.method, request.path, request.body, request.get_header_value("Content-Type"),
                         request.get_header_value("Content-Length"), request.get_header_value("Accept"),
                         request.get_header_value("User-Agent")});
        handler = handler_;
    }
    if (handler) handler(request, response);
}

TestHttpServer::Handler TestHttpServer::Reply(std::string body, int status) {
    // The body is moved into the closure and sent as JSON with the given status on each call.
    return [body = std::move(body), status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    };
}

TestHttpServer::Handler TestHttpServer::NeverAnswer() {
    return [this](const httplib::Request&, httplib::Response& response) {
        // The result is ignored: the response is 200 with an empty body whether the wait timed out
        // or the server is stopping.
        WaitUnlessStopping(std::chrono::minutes(5));
        response.status = 200;
    };
}

TestHttpServer::Handler TestHttpServer::OneBytePerSecond() {
    return [this](const httplib::Request&, httplib::Response& response) {
        // The provider is called again after each chunk: it writes one "{" byte and then waits a
        // second. It ends the body when the write fails or the server is stopping.
        response.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
            if (!sink.write("{", 1)) return false;
            return !WaitUnlessStopping(std::chrono::seconds(1));
        });
    };
}

} // namespace talonyx::test
