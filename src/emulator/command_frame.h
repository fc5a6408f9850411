#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talonyx::emu {

// The 64-byte command report as the devices see it: report id, checksum, command, length, offset,
// status, then the data.
inline constexpr size_t kCommandReportSize = 64;
inline constexpr uint8_t kCommandReportId = 0x04;
inline constexpr size_t kCommandDataOffset = 8;
inline constexpr size_t kMaxCommandData = kCommandReportSize - kCommandDataOffset; // 56
inline constexpr size_t kReceiverMaxData = 24; // what the radio link carries per report

inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusError = 0xFF;
inline constexpr uint8_t kStatusBusy = 0xFE;

enum Command : uint8_t {
    kCmdBegin = 0x01,
    kCmdEnd = 0x02,
    kCmdReadInfo = 0x03,
    kCmdReadMemory = 0x05,
    kCmdWriteMemory = 0x06,
    kCmdReadKeyTable = 0x07,
    kCmdWriteKeyTable = 0x09,
    kCmdWriteCustomColours = 0x0B,
    kCmdLightingFrame = 0x12,
    kCmdWriteMacroImage = 0x15,
    kCmdWriteDataImage = 0x17,
    kCmdReadStatus = 0x1A,
    kCmdReadLedTable = 0x1B,
    kCmdHostLighting = 0x1C,
    kCmdLinkQuery = 0xAA,
};

using CommandReport = std::array<uint8_t, kCommandReportSize>;

// Sum of bytes 3..63, each as an unsigned byte.
uint16_t CommandChecksum(std::span<const uint8_t, kCommandReportSize> report);
// Fills bytes 1-2 with the checksum of the rest.
void SealCommandReport(CommandReport& report);

struct CommandFields {
    uint8_t command = 0;
    uint8_t length = 0;
    uint16_t offset = 0;
    uint8_t status = 0;
    std::span<const uint8_t> data; // the 56 data bytes of the report
};
CommandFields ReadCommandFields(const CommandReport& report);

// A reply echoing `command`, with the header fields given and no data; SealCommandReport still pending.
CommandReport MakeReply(uint8_t command, uint8_t length, uint16_t offset, uint8_t status);

} // namespace talonyx::emu
