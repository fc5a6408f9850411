#include "hid/hidraw_reader.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "hid/hidraw_node.h"

namespace talonyx {
namespace {

// The largest report the kernel hands over, plus room for the 0 put in front of unnumbered ones.
constexpr size_t kMaxReport = 16384 + 1;
constexpr uint64_t kStopKey = 0;

} // namespace

std::shared_ptr<HidrawReader> HidrawReader::Start() {
    const int epollFd = epoll_create1(EPOLL_CLOEXEC);
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kStopKey;
    if (epollFd < 0 || stopFd < 0 || epoll_ctl(epollFd, EPOLL_CTL_ADD, stopFd, &event) != 0) {
        if (epollFd >= 0) close(epollFd);
        if (stopFd >= 0) close(stopFd);
        return nullptr;
    }
    return std::shared_ptr<HidrawReader>(new HidrawReader(epollFd, stopFd));
}

HidrawReader::HidrawReader(int epollFd, int stopFd)
    : epollFd_(epollFd), stopFd_(stopFd), thread_([this] { Run(); }) {}

HidrawReader::~HidrawReader() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
    // Every handle holds the reader, so by now no node is left watched.
    thread_.join();
    close(epollFd_);
    close(stopFd_);
}

bool HidrawReader::Watch(const std::shared_ptr<HidrawNode>& node) {
    std::lock_guard lock(mutex_);
    if (nodes_.contains(node->Id())) return true;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = node->Id();
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, node->Fd(), &event) != 0) return false;
    nodes_.emplace(node->Id(), node);
    return true;
}

void HidrawReader::Unwatch(const HidrawNode& node) {
    std::shared_ptr<HidrawNode> last; // let go of outside the lock
    std::lock_guard lock(mutex_);
    const auto it = nodes_.find(node.Id());
    if (it == nodes_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, node.Fd(), nullptr);
    last = std::move(it->second);
    nodes_.erase(it);
}

void HidrawReader::Run() {
    std::vector<uint8_t> scratch(kMaxReport);
    epoll_event events[16];
    for (;;) {
        const int n = epoll_wait(epollFd_, events, int(std::size(events)), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kStopKey) return;
            std::shared_ptr<HidrawNode> node;
            {
                std::lock_guard lock(mutex_);
                if (const auto it = nodes_.find(events[i].data.u64); it != nodes_.end()) node = it->second;
            }
            if (!node) continue; // unwatched since epoll reported it
            const bool alive = node->Drain(scratch);
            // A node that was unplugged reports hang-up or error and may have nothing left to read.
            if (!alive || (events[i].events & (EPOLLHUP | EPOLLERR))) {
                node->Fail();
                Unwatch(*node);
            }
        }
    }
}

} // namespace talonyx
