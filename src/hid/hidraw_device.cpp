/*
 * Gives one collection a handle on a hidraw node that several handles may share. Open pairs the
 * handle with an eventfd and, for reading handles, attaches its inbox to the node so that Read can
 * take reports from it; the destructor detaches the inbox again. Write polls the node and the
 * eventfd together until the node takes the report. Abort sets a flag, aborts the inbox and
 * signals the eventfd, which ends waiting reads and writes. SetOutputReport tries the
 * output-report ioctl first and falls back to a plain write.
 */
#include "hid/hidraw_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hid/hidraw_reader.h"

namespace talonyx {
namespace {

using Clock = std::chrono::steady_clock;

// The control transfer of a set-output-report has no caller time-out; the kernel gives up after 5 s too.
constexpr std::chrono::milliseconds kSetOutputTimeout{5000};

} // namespace

std::shared_ptr<HidrawDevice> HidrawDevice::Open(std::shared_ptr<HidrawReader> reader,
                                                 std::shared_ptr<HidrawNode> node, HidAttributes attributes,
                                                 HidCollection collection, HidOpenMode mode) {
    if (!reader || !node) return nullptr;
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return nullptr;
    std::shared_ptr<HidrawDevice> device(
        new HidrawDevice(reader, node, wakeFd, attributes, std::move(collection), mode));
    // A handle that never reads gets no queue, so it cannot hoard reports.
    if (mode.read && !node->Attach(device->inbox_, node, *reader)) return nullptr;
    return device;
}

std::shared_ptr<HidrawDevice> HidrawDevice::Adopt(int fd, HidAttributes attributes,
                                                  HidCollection collection) {
    auto reader = HidrawReader::Start();
    // No node owns fd yet, so it is closed here.
    if (!reader) {
        close(fd);
        return nullptr;
    }
    // The node counts as numbered when this collection declares any report id.
    const bool numbered = !collection.reportIds.empty();
    return Open(std::move(reader), std::make_shared<HidrawNode>(fd, numbered), attributes,
                std::move(collection));
}

HidrawDevice::HidrawDevice(std::shared_ptr<HidrawReader> reader, std::shared_ptr<HidrawNode> node, int wakeFd,
                           HidAttributes attributes, HidCollection collection, HidOpenMode mode)
    : reader_(std::move(reader)), node_(std::move(node)), wakeFd_(wakeFd), attributes_(attributes),
      collection_(std::move(collection)), mode_(mode) {
    inbox_.reportIds = collection_.reportIds;
}

HidrawDevice::~HidrawDevice() {
    // Only reading handles attached an inbox.
    if (mode_.read) node_->Detach(inbox_, *reader_);
    close(wakeFd_);
}

void HidrawDevice::Abort() {
    aborted_ = true;
    node_->Abort(inbox_);
    const uint64_t one = 1;
    // The counter is never read back, so the event stays readable and wakes every later wait too.
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

HidIo::Status HidrawDevice::WaitWritable(Clock::time_point deadline, bool limited) {
    for (;;) {
        if (aborted_) return HidIo::Aborted;
        if (node_->Failed()) return HidIo::Failed;
        int waitMs = -1;
        // The time left is rounded up to whole milliseconds and clamped at 0, so a passed deadline
        // polls once without waiting; -1 waits without limit.
        if (limited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = int(std::clamp<int64_t>(left, 0, INT32_MAX));
        }
        pollfd fds[2] = {{node_->Fd(), POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        const int n = poll(fds, 2, waitMs);
        if (n < 0) {
            // An interrupted poll retries, with the time left recomputed from the same deadline.
            if (errno == EINTR) continue;
            return HidIo::Failed;
        }
        // Abort is checked before writability, so it wins when both are ready.
        if (aborted_ || fds[1].revents) return HidIo::Aborted;
        if (fds[0].revents & POLLOUT) return HidIo::Ok;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return HidIo::Failed; // the node went away
        if (n == 0 && limited) return HidIo::TimedOut;
    }
}

HidIo HidrawDevice::Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
    if (aborted_) return {HidIo::Aborted, 0};
    if (!mode_.read) return {HidIo::Failed, 0};
    return node_->Take(inbox_, buffer, timeout);
}

HidIo HidrawDevice::Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) {
    if (aborted_) return {HidIo::Aborted, 0};
    if (report.empty() || !mode_.write) return {HidIo::Failed, 0};
    // A negative timeout waits without limit, and the deadline then goes unused.
    const bool limited = timeout.count() >= 0;
    const auto deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    for (;;) {
        const HidIo::Status status = WaitWritable(deadline, limited);
        if (status != HidIo::Ok) return {status, 0};
        const ssize_t n = write(node_->Fd(), report.data(), report.size());
        if (n < 0) {
            // A write that would block after all waits again against the same deadline.
            if (errno == EAGAIN || errno == EINTR) continue;
            return {HidIo::Failed, 0};
        }
        // A report goes out whole or not at all; anything else is a failed transfer.
        if (size_t(n) != report.size()) return {HidIo::Failed, 0};
        return {HidIo::Ok, size_t(n)};
    }
}

HidIo HidrawDevice::SetOutputReport(std::span<const uint8_t> report) {
    if (aborted_) return {HidIo::Aborted, 0};
    if (report.empty() || !mode_.write) return {HidIo::Failed, 0};
#ifdef HIDIOCSOUTPUT
    // The ioctl encodes the buffer size in _IOC_SIZEBITS bits, so longer reports go straight to
    // the plain write.
    if (report.size() < (1u << _IOC_SIZEBITS)) {
        std::vector<uint8_t> copy(report.begin(), report.end()); // the ioctl writes back into its buffer
        const int n = ioctl(node_->Fd(), HIDIOCSOUTPUT(copy.size()), copy.data());
        if (n >= 0) return {HidIo::Ok, report.size()};
        // Kernels before 5.11 and descriptors that are not hidraw nodes know no such request.
        if (errno != ENOTTY && errno != EINVAL) return {HidIo::Failed, 0};
    }
#endif
    // Reached when the ioctl is unavailable, when it is rejected as unknown, or when the report is
    // too long for it.
    return Write(report, kSetOutputTimeout);
}

} // namespace talonyx
