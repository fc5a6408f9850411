#include "hid/hidraw_node.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

#include "hid/hidraw_reader.h"

namespace talonyx {
namespace {

using Clock = std::chrono::steady_clock;

// Reports read in one go before the reader thread turns to the other nodes; epoll brings it back.
constexpr int kDrainLimit = 64;

uint64_t NextNodeId() {
    static std::atomic<uint64_t> next{1}; // 0 stands for the reader's own stop event
    return next++;
}

} // namespace

HidrawNode::HidrawNode(int fd, bool numbered) : fd_(fd), numbered_(numbered), id_(NextNodeId()) {}

HidrawNode::~HidrawNode() {
    close(fd_);
}

bool HidrawNode::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

bool HidrawNode::Attach(HidrawInbox& inbox, const std::shared_ptr<HidrawNode>& self, HidrawReader& reader) {
    std::lock_guard lock(mutex_);
    // Watched and unwatched under the node's lock, so a handle that opens while the last one closes
    // is not left on a node nobody reads.
    if (inboxes_.empty() && !failed_ && !reader.Watch(self)) return false;
    inboxes_.push_back(&inbox);
    return true;
}

void HidrawNode::Detach(HidrawInbox& inbox, HidrawReader& reader) {
    std::lock_guard lock(mutex_);
    std::erase(inboxes_, &inbox);
    if (inboxes_.empty()) reader.Unwatch(*this);
}

HidIo HidrawNode::Take(HidrawInbox& inbox, std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
    const bool limited = timeout.count() >= 0;
    const auto deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (inbox.aborted) return {HidIo::Aborted, 0};
        // Like hidraw, reports that arrived before the node went can still be read.
        if (!inbox.reports.empty()) {
            const std::vector<uint8_t> report = std::move(inbox.reports.front());
            inbox.reports.pop_front();
            const size_t copied = std::min(report.size(), buffer.size());
            std::copy_n(report.begin(), copied, buffer.begin());
            return {HidIo::Ok, copied};
        }
        if (failed_) return {HidIo::Failed, 0};
        if (!limited)
            inbox.arrived.wait(lock);
        else if (inbox.arrived.wait_until(lock, deadline) == std::cv_status::timeout &&
                 inbox.reports.empty() && !inbox.aborted && !failed_)
            return {HidIo::TimedOut, 0};
    }
}

void HidrawNode::Abort(HidrawInbox& inbox) {
    std::lock_guard lock(mutex_);
    inbox.aborted = true;
    inbox.reports.clear();
    inbox.arrived.notify_all();
}

bool HidrawNode::Drain(std::vector<uint8_t>& scratch) {
    for (int i = 0; i < kDrainLimit; ++i) {
        // Unnumbered reports land one byte in, behind the 0 that stands for their id.
        uint8_t* at = numbered_ ? scratch.data() : scratch.data() + 1;
        const ssize_t n = read(fd_, at, scratch.size() - 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN;
        }
        if (n == 0) return false; // end of file: the other side is gone
        size_t length = size_t(n);
        if (!numbered_) {
            scratch[0] = 0;
            ++length;
        }
        std::lock_guard lock(mutex_);
        Route({scratch.data(), length});
    }
    return true;
}

void HidrawNode::Route(std::span<const uint8_t> report) {
    for (HidrawInbox* inbox : inboxes_) {
        const auto& ids = inbox->reportIds;
        if (inbox->aborted || (!ids.empty() && std::find(ids.begin(), ids.end(), report[0]) == ids.end()))
            continue;
        if (inbox->reports.size() >= kQueueLimit) inbox->reports.pop_front();
        inbox->reports.emplace_back(report.begin(), report.end());
        inbox->arrived.notify_all();
    }
}

void HidrawNode::Fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    for (HidrawInbox* inbox : inboxes_)
        inbox->arrived.notify_all();
}

} // namespace talonyx
