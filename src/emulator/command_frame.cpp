/*
 * Builds, reads and checksums fixed-size command reports. Byte 0 holds the id, bytes 1-2 a
 * little-endian sum, byte 3 the command, 4 the length, 5-6 the offset and 7 the status. MakeReply
 * leaves the sum zero, so SealCommandReport must run after the data is filled in.
 */
#include "emulator/command_frame.h"

namespace talonyx::emu {

// Sums from byte 3 to the end, leaving out the id and the checksum bytes themselves; the 32-bit
// sum keeps only its low 16 bits.
uint16_t CommandChecksum(std::span<const uint8_t, kCommandReportSize> report) {
    uint32_t sum = 0;
    for (size_t i = 3; i < kCommandReportSize; ++i)
        sum += report[i];
    return static_cast<uint16_t>(sum);
}

void SealCommandReport(CommandReport& report) {
    const uint16_t sum = CommandChecksum(report);
    report[1] = static_cast<uint8_t>(sum);
    report[2] = static_cast<uint8_t>(sum >> 8);
}

CommandFields ReadCommandFields(const CommandReport& report) {
    CommandFields fields;
    fields.command = report[3];
    fields.length = report[4];
    // Low byte first: bytes 0x34, 0x12 give offset 0x1234.
    fields.offset = static_cast<uint16_t>(report[5] | report[6] << 8);
    fields.status = report[7];
    fields.data = std::span<const uint8_t>(report).subspan(kCommandDataOffset);
    return fields;
}

CommandReport MakeReply(uint8_t command, uint8_t length, uint16_t offset, uint8_t status) {
    CommandReport reply{};
    reply[0] = kCommandReportId;
    reply[3] = command;
    reply[4] = length;
    reply[5] = static_cast<uint8_t>(offset);
    reply[6] = static_cast<uint8_t>(offset >> 8);
    reply[7] = status;
    return reply;
}

} // namespace talonyx::emu
