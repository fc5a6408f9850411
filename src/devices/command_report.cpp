/*
 * Builds the 64-byte command reports and reads replies: MakeCommandReport fills the header and
 * data, then SealCommandReport stores the checksum of bytes 3..63 in bytes 1-2; ReplyStatusResult
 * turns a reply's status byte into a result code.
 */
#include "devices/command_report.h"

#include <algorithm>
#include <numeric>

namespace talonyx {

uint16_t CommandChecksum(std::span<const uint8_t, kCommandReportSize> report) {
    const auto summed = report.subspan<kCommandByte>();
    // 61 bytes of at most 255 each total at most 15555, so the cast to 16 bits never loses bits.
    return static_cast<uint16_t>(std::accumulate(summed.begin(), summed.end(), 0u));
}

void SealCommandReport(CommandReport& report) {
    const uint16_t sum = CommandChecksum(report);
    report[kCommandChecksumByte] = static_cast<uint8_t>(sum & 0xFF);
    report[kCommandChecksumByte + 1] = static_cast<uint8_t>(sum >> 8);
}

CommandReport MakeCommandReport(uint8_t command, uint8_t length, uint16_t offset,
                                std::span<const uint8_t> data) {
    CommandReport report{};
    report[0] = kCommandReportId;
    report[kCommandByte] = command;
    report[kCommandLengthByte] = length;
    report[kCommandOffsetByte] = static_cast<uint8_t>(offset & 0xFF);
    report[kCommandOffsetByte + 1] = static_cast<uint8_t>(offset >> 8);
    const size_t n = std::min(data.size(), kCommandMaxData);
    std::copy_n(data.begin(), n, report.begin() + kCommandDataByte);
    SealCommandReport(report);
    return report;
}

int ReplyStatusResult(std::span<const uint8_t, kCommandReportSize> reply) {
    switch (reply[kCommandStatusByte]) {
    // Only 0xFF and 0xFE are refusals; any other status byte counts as success.
    case kStatusRefusedFF:
        return result::kStatusFF;
    case kStatusRefusedFE:
        return result::kStatusFE;
    default:
        return result::kSuccess;
    }
}

} // namespace talonyx
