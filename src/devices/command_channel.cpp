#include "devices/command_channel.h"

#include <algorithm>
#include <string>
#include <thread>

#include "devices/trace.h"

namespace talonyx {
namespace {

constexpr std::string_view kTraceCategory = "talonyx.devices";
// A stale reply of an earlier, abandoned exchange may still sit in the input queue: one extra read
// skips it.
constexpr int kReplyReads = 2;

class BusyMark {
public:
    explicit BusyMark(std::atomic<int>& busy) : busy_(busy) { ++busy_; }
    ~BusyMark() { --busy_; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<int>& busy_;
};

// Offsets are 16 bits on the wire; a transfer whose last chunk would wrap would land at address 0.
bool OffsetsFit(size_t total, uint32_t base, size_t chunk) {
    if (total == 0) return true;
    const size_t lastPosition = (total - 1) / chunk * chunk;
    return base + lastPosition <= 0xFFFF;
}

uint32_t TimeoutMs(bool wireless) {
    const auto timeout = wireless ? CommandChannel::kWirelessTimeout : CommandChannel::kWiredTimeout;
    return static_cast<uint32_t>(timeout.count());
}

void TraceReport(std::string_view label, std::span<const uint8_t> report) {
    if (!TraceEnabled()) return;
    Trace(kTraceCategory, std::string(label) + "\n" + HexLines(report));
}

} // namespace

CommandChannel::CommandChannel(HidBackends& backends)
    : wiredTransport_(backends), wirelessTransport_(backends) {}

void CommandChannel::SetConnectionMode(int mode) {
    const bool wireless = mode == kWirelessMode;
    wireless_ = wireless;
    chunkSize_ = wireless ? kWirelessChunkSize : kWiredChunkSize;
}

int CommandChannel::SetTransferLength(uint16_t n) {
    if (n > kMaxTransferLength) return 0;
    transferLength_ = n;
    return 1;
}

CommandChannel::Reply CommandChannel::ExchangeReport(const CommandReport& request) {
    BusyMark busy(busy_);
    Reply reply;
    if (!open_ || stop_) return reply;

    TraceReport("命令", request);
    const bool wireless = wireless_;
    HidInterface& transport = wireless ? wirelessTransport_ : wiredTransport_;
    const uint32_t timeout = TimeoutMs(wireless);
    {
        std::lock_guard io(ioLock_);
        size_t written = 0;
        if (!transport.WriteReport(request.data(), request.size(), &written, timeout) ||
            written != request.size()) {
            reply.result = result::kWriteFailed;
            return reply;
        }
    }

    CommandReport last{};
    for (int read = 0; read < kReplyReads; ++read) {
        last.fill(0);
        size_t got = 0;
        bool ok = false;
        {
            std::lock_guard io(ioLock_);
            ok = transport.ReadReport(last.data(), last.size(), &got, timeout);
        }
        // Without the header there is neither an echo nor a status to judge.
        if (!ok || got < kCommandDataByte) break;
        if (last[kCommandByte] == request[kCommandByte]) {
            reply = Reply{result::kSuccess, got, last};
            break;
        }
        // The receiver answers every command with 0xAA while the device is out of its reach.
        if (wireless && last[kCommandByte] == command::kQueryWirelessLink) {
            reply.result = result::kLinkLost;
            break;
        }
        // A reply to some other command is never taken for ours; if the second read brings no echo
        // either, the exchange has failed.
    }
    TraceReport("返回", last);
    return reply;
}

int CommandChannel::Exchange(std::span<const uint8_t> report, std::span<uint8_t, kCommandReportSize> reply) {
    std::ranges::fill(reply, 0);
    if (report.size() > kCommandReportSize) return result::kInvalidRequest;
    CommandReport request{};
    std::ranges::copy(report, request.begin());
    const Reply answer = ExchangeReport(request);
    if (answer.result == result::kSuccess) std::ranges::copy(answer.report, reply.begin());
    return answer.result;
}

int CommandChannel::Run(const CommandReport& request, std::mutex& lock, Reply& reply) {
    {
        std::lock_guard guard(lock);
        reply = ExchangeReport(request);
    }
    if (reply.result != result::kSuccess) return reply.result;
    return ReplyStatusResult(reply.report);
}

int CommandChannel::SimpleCommand(uint8_t command) {
    Reply reply;
    return Run(MakeCommandReport(command), commandLock_, reply);
}

int CommandChannel::Transfer(uint8_t command, size_t total, uint32_t base, size_t chunk, std::mutex& lock,
                             std::span<const uint8_t> source, std::span<uint8_t> dest) {
    if (!OffsetsFit(total, base, chunk)) return result::kInvalidRequest;
    const bool reading = !dest.empty();
    for (size_t position = 0; position < total; position += chunk) {
        const size_t length = std::min(chunk, total - position);
        const auto data = reading ? std::span<const uint8_t>{} : source.subspan(position, length);
        const auto request = MakeCommandReport(command, static_cast<uint8_t>(length),
                                               static_cast<uint16_t>(base + position), data);
        Reply reply;
        if (const int r = Run(request, lock, reply); r != result::kSuccess) return r;
        if (reading) {
            if (reply.bytes < kCommandDataByte + length) return result::kNoReply;
            std::copy_n(reply.report.begin() + kCommandDataByte, length, dest.begin() + position);
        }
    }
    return result::kSuccess;
}

int CommandChannel::Begin() {
    return SimpleCommand(command::kBegin);
}

int CommandChannel::End() {
    std::this_thread::sleep_for(kEndPause);
    return SimpleCommand(command::kEnd);
}

int CommandChannel::HostLightingOn() {
    return SimpleCommand(command::kHostLighting);
}

int CommandChannel::ReadInformationBlock(std::span<uint8_t, kInformationBlockSize> block) {
    return Read(command::kReadInformation, block);
}

int CommandChannel::ReadMemory(std::span<uint8_t> buffer, uint16_t base) {
    return Read(command::kReadMemory, buffer, base);
}

int CommandChannel::WriteMemory(std::span<const uint8_t> data, uint16_t base) {
    return Write(command::kWriteMemory, data, base);
}

int CommandChannel::ReadKeyTable(std::span<uint8_t> buffer) {
    const size_t n = transferLength_;
    if (buffer.size() < n) return result::kInvalidRequest;
    return Read(command::kReadKeyTable, buffer.first(n));
}

int CommandChannel::WriteKeyTable(std::span<const uint8_t> data, int profile) {
    // The devices keep a single key table; another bank number would address memory they do not have.
    if (profile != 0) return result::kBadBank;
    const size_t n = transferLength_;
    if (data.size() < n) return result::kInvalidRequest;
    return Write(command::kWriteKeyTable, data.first(n));
}

int CommandChannel::WriteCustomColours(std::span<const uint8_t> data, uint8_t group) {
    return Transfer(command::kWriteCustomColours, data.size(), group * kCustomColourGroupStride, chunkSize_,
                    lightingLock_, data, {});
}

int CommandChannel::WriteMacroImage(std::span<const uint8_t> image) {
    return Write(command::kWriteMacroImage, image);
}

int CommandChannel::WriteFixedChunkImage(std::span<const uint8_t> image) {
    return Transfer(command::kWriteFixedChunkImage, image.size(), 0, kCommandMaxData, commandLock_, image,
                    {});
}

int CommandChannel::ReadStatusBlock(std::span<uint8_t> buffer, uint16_t address) {
    if (buffer.size() > kCommandMaxData) return result::kInvalidRequest;
    const auto request =
        MakeCommandReport(command::kReadStatusBlock, static_cast<uint8_t>(buffer.size()), address);
    Reply reply;
    if (const int r = Run(request, commandLock_, reply); r != result::kSuccess) return r;
    if (reply.bytes < kCommandDataByte + buffer.size()) return result::kNoReply;
    std::copy_n(reply.report.begin() + kCommandDataByte, buffer.size(), buffer.begin());
    return result::kSuccess;
}

int CommandChannel::ReadLedIndexTable(std::span<uint8_t> buffer) {
    const size_t n = transferLength_ / 3;
    if (buffer.size() < n) return result::kInvalidRequest;
    return Read(command::kReadLedIndexTable, buffer.first(n));
}

bool CommandChannel::QueryWirelessLink() {
    if (!wireless_) return true;
    Reply reply;
    if (Run(MakeCommandReport(command::kQueryWirelessLink), commandLock_, reply) != result::kSuccess)
        return false;
    // The receiver puts 0xFF here while it hears the device.
    return reply.bytes > kCommandDataByte && reply.report[kCommandDataByte] == 0xFF;
}

int CommandChannel::WriteLightingFrame(std::span<const uint8_t> frame) {
    // Through the receiver the device runs its effects itself; frames would only clog the radio.
    if (wireless_) return result::kSuccess;
    const size_t chunk = chunkSize_;
    if (!OffsetsFit(frame.size(), 0, chunk)) return result::kInvalidRequest;
    for (size_t position = 0; position < frame.size(); position += chunk) {
        if (!open_ || stop_) return result::kNoReply;
        // Commands come first: a frame is stale 5 ms later anyway, so a chunk is dropped rather than
        // queued behind a command.
        if (Busy()) {
            Trace(kTraceCategory, "放弃灯光数据");
            continue;
        }
        const size_t length = std::min(chunk, frame.size() - position);
        const auto request =
            MakeCommandReport(command::kLightingFrame, static_cast<uint8_t>(length),
                              static_cast<uint16_t>(position), frame.subspan(position, length));
        std::lock_guard lighting(lightingLock_);
        if (const int r = SendLightingChunk(request); r != result::kSuccess) return r;
    }
    return result::kSuccess;
}

int CommandChannel::SendLightingChunk(const CommandReport& request) {
    const uint32_t timeout = TimeoutMs(false);
    // Write and read under one hold of the I/O lock, and look at the busy mark again once it is held:
    // a command that started after the first look must not have its reply read here (there is no
    // echo check), and one that starts now waits until this chunk's reply is in.
    std::lock_guard io(ioLock_);
    if (Busy()) {
        Trace(kTraceCategory, "放弃灯光数据");
        return result::kSuccess;
    }
    size_t written = 0;
    if (!wiredTransport_.WriteReport(request.data(), request.size(), &written, timeout) ||
        written != request.size())
        return result::kWriteFailed;
    CommandReport reply{};
    size_t got = 0;
    if (!wiredTransport_.ReadReport(reply.data(), reply.size(), &got, timeout) || got < kCommandDataByte)
        return result::kNoReply;
    return ReplyStatusResult(reply);
}

} // namespace talonyx
