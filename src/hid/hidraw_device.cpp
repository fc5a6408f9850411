#include "hid/hidraw_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace talonyx {
namespace {

using Clock = std::chrono::steady_clock;

// The largest report the kernel hands over, plus room for the 0 we put in front of unnumbered ones.
constexpr size_t kMaxReport = 16384 + 1;
// The control transfer of a set-output-report has no caller time-out; the kernel gives up after 5 s too.
constexpr std::chrono::milliseconds kSetOutputTimeout{5000};

} // namespace

std::shared_ptr<HidrawDevice> HidrawDevice::Adopt(int fd, HidAttributes attributes,
                                                  HidCollection collection) {
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        close(fd);
        return nullptr;
    }
    return std::shared_ptr<HidrawDevice>(new HidrawDevice(fd, wakeFd, attributes, std::move(collection)));
}

HidrawDevice::HidrawDevice(int fd, int wakeFd, HidAttributes attributes, HidCollection collection)
    : fd_(fd), wakeFd_(wakeFd), attributes_(attributes), collection_(std::move(collection)),
      scratch_(kMaxReport) {}

HidrawDevice::~HidrawDevice() {
    close(fd_);
    close(wakeFd_);
}

void HidrawDevice::Abort() {
    aborted_ = true;
    const uint64_t one = 1;
    // The counter is never read back, so the event stays readable and wakes every later wait too.
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

bool HidrawDevice::Belongs(uint8_t reportId) const {
    const auto& ids = collection_.reportIds;
    return ids.empty() || std::find(ids.begin(), ids.end(), reportId) != ids.end();
}

HidIo::Status HidrawDevice::Wait(short events, Clock::time_point deadline, bool limited) {
    for (;;) {
        if (aborted_) return HidIo::Aborted;
        int waitMs = -1;
        if (limited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = int(std::clamp<int64_t>(left, 0, INT32_MAX));
        }
        pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
        const int n = poll(fds, 2, waitMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return HidIo::Failed;
        }
        if (aborted_ || fds[1].revents) return HidIo::Aborted;
        if (fds[0].revents & events) return HidIo::Ok;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return HidIo::Failed; // the node went away
        if (n == 0 && limited) return HidIo::TimedOut;
    }
}

HidIo HidrawDevice::Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
    const bool limited = timeout.count() >= 0;
    const auto deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    const bool numbered = !collection_.reportIds.empty();
    for (;;) {
        const HidIo::Status status = Wait(POLLIN, deadline, limited);
        if (status != HidIo::Ok) return {status, 0};
        // Unnumbered reports land one byte in, behind the 0 that stands for their id.
        uint8_t* at = numbered ? scratch_.data() : scratch_.data() + 1;
        const ssize_t n = read(fd_, at, scratch_.size() - 1);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return {HidIo::Failed, 0};
        }
        if (n == 0) return {HidIo::Failed, 0}; // end of file: the other side is gone
        size_t length = size_t(n);
        if (!numbered) {
            scratch_[0] = 0;
            ++length;
        }
        if (!Belongs(scratch_[0])) continue; // a report of another collection of this interface
        const size_t copied = std::min(length, buffer.size());
        std::copy_n(scratch_.begin(), copied, buffer.begin());
        return {HidIo::Ok, copied};
    }
}

HidIo HidrawDevice::Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) {
    if (report.empty()) return {aborted_ ? HidIo::Aborted : HidIo::Failed, 0};
    const bool limited = timeout.count() >= 0;
    const auto deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    for (;;) {
        const HidIo::Status status = Wait(POLLOUT, deadline, limited);
        if (status != HidIo::Ok) return {status, 0};
        const ssize_t n = write(fd_, report.data(), report.size());
        if (n < 0) {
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
    if (report.empty()) return {HidIo::Failed, 0};
#ifdef HIDIOCSOUTPUT
    if (report.size() < (1u << _IOC_SIZEBITS)) {
        std::vector<uint8_t> copy(report.begin(), report.end()); // the ioctl writes back into its buffer
        const int n = ioctl(fd_, HIDIOCSOUTPUT(copy.size()), copy.data());
        if (n >= 0) return {HidIo::Ok, report.size()};
        // Kernels before 5.11 and descriptors that are not hidraw nodes know no such request.
        if (errno != ENOTTY && errno != EINVAL) return {HidIo::Failed, 0};
    }
#endif
    return Write(report, kSetOutputTimeout);
}

} // namespace talonyx
