#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "devices/command_report.h"
#include "hid/hid_interface.h"

namespace talonyx {

// The command path to one device: frames commands into 64-byte reports, cuts long transfers into
// chunks, waits for the echoing reply of each, and picks the cable or the 2.4 GHz receiver.
//
// Every operation returns result::kSuccess or the first failing result (command_report.h).
//
// Locking: the command operations take the command lock around each exchange, the custom-colour and
// lighting-frame writes take the lighting lock; inside either, the I/O lock guards each single write or
// read. A lighting frame can therefore slip in between two chunks of a command transfer, never into
// one exchange. Whoever reopens a transport holds the I/O lock meanwhile.
class CommandChannel {
public:
    static constexpr uint16_t kMaxTransferLength = 512;
    static constexpr uint8_t kWiredChunkSize = 56;
    static constexpr uint8_t kWirelessChunkSize = 24;
    static constexpr int kWirelessMode = 2;
    static constexpr std::chrono::milliseconds kWiredTimeout{1000};
    static constexpr std::chrono::milliseconds kWirelessTimeout{5000};
    // The device needs this long after the last data report before it accepts the commit.
    static constexpr std::chrono::milliseconds kEndPause{10};
    static constexpr size_t kInformationBlockSize = 34;
    static constexpr uint32_t kCustomColourGroupStride = 512;

    explicit CommandChannel(HidBackends& backends = HidBackends::System());
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // --- set-up, used by connection management ---------------------------------------------------
    // Mode 2 is the receiver (chunks of 24 bytes, 5000 ms time-out); anything else is the cable.
    void SetConnectionMode(int mode);
    bool Wireless() const { return wireless_; }
    uint8_t ChunkSize() const { return chunkSize_; }
    // Bytes moved by the key table and LED index table commands. Refuses n > 512 (0, value kept).
    int SetTransferLength(uint16_t n);
    uint16_t TransferLength() const { return transferLength_; }

    HidInterface& WiredTransport() { return wiredTransport_; }
    HidInterface& WirelessTransport() { return wirelessTransport_; }

    void SetOpen(bool open) { open_ = open; }
    bool IsOpen() const { return open_; }
    void SetStop(bool stop) { stop_ = stop; }
    bool Stopped() const { return stop_; }
    // True while a command exchange is in flight; lighting chunks are dropped meanwhile.
    bool Busy() const { return busy_.load() > 0; }
    // Set while another producer (synchronised lighting) owns the colour frame.
    void SetExternalColour(bool on) { externalColour_ = on; }
    bool ExternalColour() const { return externalColour_; }

    std::mutex& IoLock() { return ioLock_; }
    std::mutex& CommandLock() { return commandLock_; }
    std::mutex& LightingLock() { return lightingLock_; }
    std::mutex& AuxiliaryLock() { return auxiliaryLock_; }

    // --- one report and its reply ---------------------------------------------------------------
    // Sends `report` (at most 64 bytes, zero-padded) on the current transport and waits for the reply
    // that echoes its command. On success `reply` holds the reply (zero after the bytes received);
    // on any failure it is all zero. The caller holds the command lock and checks the status byte.
    int Exchange(std::span<const uint8_t> report, std::span<uint8_t, kCommandReportSize> reply);

    // --- commands --------------------------------------------------------------------------------
    int Begin();
    int End();
    // Bytes 0..31 are the information proper, bytes 32-33 a u16 (little-endian).
    int ReadInformationBlock(std::span<uint8_t, kInformationBlockSize> block);
    int ReadMemory(std::span<uint8_t> buffer, uint16_t base);
    int WriteMemory(std::span<const uint8_t> data, uint16_t base);
    // Move TransferLength() bytes; the span must hold at least that many.
    int ReadKeyTable(std::span<uint8_t> buffer);
    int WriteKeyTable(std::span<const uint8_t> data, int profile);
    int WriteCustomColours(std::span<const uint8_t> data, uint8_t group);
    // Wired only: chunks are written without waiting for an echo and dropped while a command is in
    // flight; in wireless mode nothing is sent and the result is success.
    int WriteLightingFrame(std::span<const uint8_t> frame);
    int WriteMacroImage(std::span<const uint8_t> image);
    int WriteFixedChunkImage(std::span<const uint8_t> image);
    // One report: at most 56 bytes from `address`.
    int ReadStatusBlock(std::span<uint8_t> buffer, uint16_t address);
    // Moves TransferLength() / 3 bytes.
    int ReadLedIndexTable(std::span<uint8_t> buffer);
    int HostLightingOn();
    // Always true on the cable; through the receiver true when the device answers and is in reach.
    bool QueryWirelessLink();

private:
    struct Reply {
        int result = result::kNoReply;
        size_t bytes = 0;
        CommandReport report{};
    };

    Reply ExchangeReport(const CommandReport& request);
    // One exchange under `lock`, then the reply's status byte.
    int Run(const CommandReport& request, std::mutex& lock, Reply& reply);
    int SimpleCommand(uint8_t command);
    // Cuts `total` bytes into chunks of `chunk`; a write sends from `source`, a read fills `dest`.
    int Transfer(uint8_t command, size_t total, uint32_t base, size_t chunk, std::mutex& lock,
                 std::span<const uint8_t> source, std::span<uint8_t> dest);
    int Read(uint8_t command, std::span<uint8_t> dest, uint32_t base = 0) {
        return Transfer(command, dest.size(), base, chunkSize_, commandLock_, {}, dest);
    }
    int Write(uint8_t command, std::span<const uint8_t> source, uint32_t base = 0) {
        return Transfer(command, source.size(), base, chunkSize_, commandLock_, source, {});
    }
    int SendLightingChunk(const CommandReport& report);

    HidInterface wiredTransport_;
    HidInterface wirelessTransport_;
    std::atomic<bool> wireless_{false};
    std::atomic<uint8_t> chunkSize_{kWirelessChunkSize};
    std::atomic<uint16_t> transferLength_{kMaxTransferLength};
    std::atomic<bool> open_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> busy_{0}; // a count, so that a second exchange never clears the first one's mark
    std::atomic<bool> externalColour_{false};
    std::mutex ioLock_;
    std::mutex commandLock_;
    std::mutex lightingLock_;
    std::mutex auxiliaryLock_;
};

} // namespace talonyx
