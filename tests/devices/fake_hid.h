#pragma once
// A scripted HID transport: records every report written and answers reads from a list of steps,
// then from a responder. Header-only so that the benchmarks can use it too.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hid/hid_backend.h"

namespace talonyx::fake {

using Bytes = std::vector<uint8_t>;

// What one read does.
struct Step {
    enum Kind {
        Answer,  // deliver `bytes`
        TimeOut, // fail at once as a read whose time-out ran out
        Block,   // wait until Release() (or Abort, or the read's time-out), then deliver `bytes`
        Unplug,  // the device goes away: this read and everything after it fail
    };
    Kind kind = Answer;
    Bytes bytes;
};

inline Step Answer(Bytes bytes) {
    return {Step::Answer, std::move(bytes)};
}
inline Step TimeOut() {
    return {Step::TimeOut, {}};
}
inline Step BlockThen(Bytes bytes) {
    return {Step::Block, std::move(bytes)};
}
inline Step Unplug() {
    return {Step::Unplug, {}};
}

// A 64-byte reply: report id 4, `command` echoed, `status`, `data` from byte 8.
inline Bytes Reply(uint8_t command, uint8_t status = 0, std::span<const uint8_t> data = {}) {
    Bytes reply(64, 0);
    reply[0] = 0x04;
    reply[3] = command;
    reply[7] = status;
    std::copy_n(data.begin(), std::min<size_t>(data.size(), 56), reply.begin() + 8);
    return reply;
}

// The byte the fake answers for a device address, so that a test sees where each byte came from.
inline uint8_t PatternByte(size_t address) {
    return static_cast<uint8_t>(address * 7 + 3);
}

// Answers every report with its echo, status 0; reads get PatternByte of their addresses.
inline Bytes EchoWithPattern(std::span<const uint8_t> request) {
    Bytes reply(request.begin(), request.end());
    reply.resize(64, 0);
    reply[7] = 0;
    const size_t offset = reply[5] | (reply[6] << 8);
    const size_t length = std::min<size_t>(reply[4], 56);
    for (size_t i = 0; i < length; ++i)
        reply[8 + i] = PatternByte(offset + i);
    return reply;
}

class Device final : public HidDevice {
public:
    using Responder = std::function<Bytes(std::span<const uint8_t> request)>;

    Device() {
        collection_.usagePage = 0xFF00;
        collection_.usage = 1;
        collection_.reportIds = {0x04};
        collection_.input.byteLength = 64;
        collection_.output.byteLength = 64;
    }

    // Steps for the next reads, in order. Once they have run out, the responder answers each report
    // written and reads take those answers in order, as a device queues its replies; a read with
    // nothing to take times out.
    void Script(std::vector<Step> steps) {
        std::lock_guard lock(mutex_);
        steps_.assign(steps.begin(), steps.end());
    }
    void SetResponder(Responder responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }
    void FailWrites(bool fail) {
        std::lock_guard lock(mutex_);
        failWrites_ = fail;
    }
    // Off for long runs (benchmarks) so that memory stays flat.
    void KeepWrites(bool keep) {
        std::lock_guard lock(mutex_);
        keepWrites_ = keep;
    }
    std::vector<Bytes> Writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    // The time-out of every read and write, in call order.
    std::vector<std::chrono::milliseconds> Timeouts() const {
        std::lock_guard lock(mutex_);
        return timeouts_;
    }
    size_t ReadCount() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    // Waits until a read sits in a Block step; false after `limit`.
    bool WaitUntilBlocked(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return blocked_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Opening again after a Close gives a working handle, unless the device was unplugged.
    void Reopen() {
        std::lock_guard lock(mutex_);
        aborted_ = false;
    }

    HidAttributes Attributes() const override { return {0x1234, 0x5678, 0x0100}; }
    const HidCollection& Collection() const override { return collection_; }

    HidIo Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        ++reads_;
        timeouts_.push_back(timeout);
        if (aborted_) return {HidIo::Aborted, 0};
        if (unplugged_) return {HidIo::Failed, 0};
        Step step;
        if (!steps_.empty()) {
            step = std::move(steps_.front());
            steps_.pop_front();
        } else if (!pending_.empty()) {
            step = Answer(std::move(pending_.front()));
            pending_.pop_front();
        } else {
            step = TimeOut();
        }
        switch (step.kind) {
        case Step::TimeOut:
            return {HidIo::TimedOut, 0};
        case Step::Unplug:
            unplugged_ = true;
            changed_.notify_all();
            return {HidIo::Failed, 0};
        case Step::Block: {
            blocked_ = true;
            released_ = false;
            changed_.notify_all();
            const auto woken = [&] { return released_ || aborted_; };
            const bool done = timeout.count() < 0 ? (changed_.wait(lock, woken), true)
                                                  : changed_.wait_for(lock, timeout, woken);
            blocked_ = false;
            if (aborted_) return {HidIo::Aborted, 0};
            if (!done) return {HidIo::TimedOut, 0};
            break;
        }
        case Step::Answer:
            break;
        }
        const size_t n = std::min(buffer.size(), step.bytes.size());
        std::copy_n(step.bytes.begin(), n, buffer.begin());
        return {HidIo::Ok, n};
    }

    HidIo Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) override {
        std::lock_guard lock(mutex_);
        timeouts_.push_back(timeout);
        if (aborted_) return {HidIo::Aborted, 0};
        if (unplugged_ || failWrites_) return {HidIo::Failed, 0};
        if (keepWrites_) writes_.emplace_back(report.begin(), report.end());
        if (responder_ && steps_.empty()) pending_.push_back(responder_(report));
        return {HidIo::Ok, report.size()};
    }

    HidIo SetOutputReport(std::span<const uint8_t> report) override {
        return Write(report, std::chrono::milliseconds(-1));
    }

    void Abort() override {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        changed_.notify_all();
    }

    bool Unplugged() const {
        std::lock_guard lock(mutex_);
        return unplugged_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    HidCollection collection_;
    std::deque<Step> steps_;
    Responder responder_;
    std::deque<Bytes> pending_; // the responder's answers, one per report written, read in order
    std::vector<Bytes> writes_;
    std::vector<std::chrono::milliseconds> timeouts_;
    size_t reads_ = 0;
    bool failWrites_ = false;
    bool keepWrites_ = true;
    bool blocked_ = false;
    bool released_ = false;
    bool aborted_ = false;
    bool unplugged_ = false;
};

// Serves "fake:<name>" paths from the devices added to it.
class Backend final : public HidBackend {
public:
    std::shared_ptr<Device> Add(const std::string& name) {
        auto device = std::make_shared<Device>();
        std::lock_guard lock(mutex_);
        devices_["fake:" + name] = device;
        return device;
    }

    std::string_view Scheme() const override { return "fake"; }
    bool Enumerate(std::vector<std::string>& paths) override {
        std::lock_guard lock(mutex_);
        for (const auto& [path, device] : devices_)
            if (!device->Unplugged()) paths.push_back(path);
        return true;
    }
    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode&) override {
        std::lock_guard lock(mutex_);
        const auto it = devices_.find(path);
        if (it == devices_.end() || it->second->Unplugged()) return nullptr;
        it->second->Reopen();
        return it->second;
    }
    bool Exists(const std::string& path) override {
        std::lock_guard lock(mutex_);
        const auto it = devices_.find(path);
        return it != devices_.end() && !it->second->Unplugged();
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Device>> devices_;
};

} // namespace talonyx::fake
