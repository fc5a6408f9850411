#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talonyx {

// Every command and every reply is one 64-byte report (report id included):
//   0 report id 0x04 | 1-2 checksum (u16 LE, sum of bytes 3..63) | 3 command | 4 length
//   5-6 offset (u16 LE) | 7 status | 8-63 data, zero after the data
inline constexpr size_t kCommandReportSize = 64;
inline constexpr uint8_t kCommandReportId = 0x04;
inline constexpr size_t kCommandChecksumByte = 1;
inline constexpr size_t kCommandByte = 3;
inline constexpr size_t kCommandLengthByte = 4;
inline constexpr size_t kCommandOffsetByte = 5;
inline constexpr size_t kCommandStatusByte = 7;
inline constexpr size_t kCommandDataByte = 8;
inline constexpr size_t kCommandMaxData = kCommandReportSize - kCommandDataByte; // 56

using CommandReport = std::array<uint8_t, kCommandReportSize>;

namespace command {
inline constexpr uint8_t kBegin = 0x01;           // start of a configuration transfer
inline constexpr uint8_t kEnd = 0x02;             // the device commits what it received
inline constexpr uint8_t kReadInformation = 0x03; // 34-byte information block
inline constexpr uint8_t kReadMemory = 0x05;      // settings memory
inline constexpr uint8_t kWriteMemory = 0x06;
inline constexpr uint8_t kReadKeyTable = 0x07;
inline constexpr uint8_t kWriteKeyTable = 0x09;
inline constexpr uint8_t kWriteCustomColours = 0x0B;
inline constexpr uint8_t kLightingFrame = 0x12;
inline constexpr uint8_t kWriteMacroImage = 0x15;
inline constexpr uint8_t kWriteFixedChunkImage = 0x17; // always 56-byte chunks
inline constexpr uint8_t kReadStatusBlock = 0x1A;      // battery and link
inline constexpr uint8_t kReadLedIndexTable = 0x1B;
inline constexpr uint8_t kHostLighting = 0x1C;
inline constexpr uint8_t kQueryWirelessLink = 0xAA;
} // namespace command

// Results of every exchange and command operation.
namespace result {
inline constexpr int kSuccess = 1;
inline constexpr int kNoReply = 0; // channel closed or stopped, no (usable) reply in time
inline constexpr int kWriteFailed = -1;
inline constexpr int kInvalidRequest = -2; // the request cannot be framed (too long, offset past 0xFFFF)
inline constexpr int kLinkLost = -101;     // the receiver answered 0xAA: the device is out of reach
inline constexpr int kStatusFF = -102;
inline constexpr int kStatusFE = -103;
inline constexpr int kBadBank = -201; // key table write for a profile other than 0
} // namespace result

// Reply status byte values the device uses to refuse a command.
inline constexpr uint8_t kStatusRefusedFF = 0xFF;
inline constexpr uint8_t kStatusRefusedFE = 0xFE;

// Sum of bytes 3..63, each as an unsigned byte.
uint16_t CommandChecksum(std::span<const uint8_t, kCommandReportSize> report);

// Writes the checksum of `report` into bytes 1-2; call after every other byte is final.
void SealCommandReport(CommandReport& report);

// A complete report with its checksum. `length` is the length field; it differs from data.size() only
// for reads, whose reports carry no data but say how many bytes they want. At most 56 data bytes are
// taken.
CommandReport MakeCommandReport(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                                std::span<const uint8_t> data = {});

// kSuccess, or the refusal a reply's status byte stands for.
int ReplyStatusResult(std::span<const uint8_t, kCommandReportSize> reply);

} // namespace talonyx
