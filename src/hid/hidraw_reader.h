#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace talonyx {

class HidrawNode;

// The one thread that reads every open hidraw node of a backend: it waits in epoll over the nodes
// and an eventfd that stops it, so it runs only when a report arrives or a node goes away.
class HidrawReader {
public:
    // Null when the epoll set or its wake-up event cannot be made.
    static std::shared_ptr<HidrawReader> Start();
    ~HidrawReader();
    HidrawReader(const HidrawReader&) = delete;
    HidrawReader& operator=(const HidrawReader&) = delete;

    // Starts reading `node`; watching a node twice is harmless. False when the node cannot be watched.
    bool Watch(const std::shared_ptr<HidrawNode>& node);
    void Unwatch(const HidrawNode& node);

private:
    HidrawReader(int epollFd, int stopFd);
    void Run();

    const int epollFd_;
    const int stopFd_;
    std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<HidrawNode>> nodes_;
    std::thread thread_; // last: it starts once the rest is set up
};

} // namespace talonyx
