/*
 * Checks the 64-byte command report built by MakeCommandReport: byte 0 is the report id 0x04,
 * bytes 1–2 a little-endian checksum, byte 3 the command, byte 4 the length, bytes 5–6 the
 * little-endian address and bytes 8–63 up to 56 data bytes. The checksum is the sum of bytes 3
 * onward. ReplyStatusResult reads the status from byte 7 of a reply.
 */
#include "devices/command_report.h"

#include <gtest/gtest.h>

#include <vector>

namespace talonyx {
namespace {

// With no fields the checksum is just the command byte, so bytes 1–2 read 0x01, 0x00.
TEST(CommandReport, BeginCommandIsReportIdChecksumAndCommandFollowedByZeros) {
    CommandReport expected{};
    expected[0] = 0x04;
    expected[1] = 0x01;
    expected[2] = 0x00;
    expected[3] = 0x01;
    EXPECT_EQ(MakeCommandReport(command::kBegin), expected);
}

TEST(CommandReport, FieldsAreLittleEndianAndChecksumCarriesIntoHighByte) {
    const std::vector<uint8_t> data(56, 0xFF);
    // Address 0x0123 is stored low byte first in bytes 5–6, and the 56 data bytes fill bytes 8–63.
    const CommandReport report = MakeCommandReport(command::kWriteMemory, 56, 0x0123, data);

    EXPECT_EQ(report[3], 0x06);
    EXPECT_EQ(report[4], 56);
    EXPECT_EQ(report[5], 0x23);
    EXPECT_EQ(report[6], 0x01);
    EXPECT_EQ(report[7], 0x00);
    EXPECT_EQ(report[63], 0xFF);
    // 0x06 + 56 + 0x23 + 0x01 + 56 * 0xFF = 14378 = 0x382A
    EXPECT_EQ(report[1], 0x2A);
    EXPECT_EQ(report[2], 0x38);
}

TEST(CommandReport, ReadRequestCarriesLengthButNoDataAndExcessDataIsCutAt56) {
    // A read request carries its length of 8 in byte 4, but its data area stays all zero.
    const CommandReport read = MakeCommandReport(command::kReadStatusBlock, 8, 0x0040);
    EXPECT_EQ(read[4], 8);
    for (size_t i = 8; i < 64; ++i)
        EXPECT_EQ(read[i], 0) << i;

    const std::vector<uint8_t> tooMuch(80, 0x11);
    // Of the 80 bytes given, only the first 56 fit. With address 0 the checksum is 0x06 + 56 + 56
    // × 0x11 = 1014.
    const CommandReport cut = MakeCommandReport(command::kWriteMemory, 56, 0, tooMuch);
    EXPECT_EQ(cut[63], 0x11);
    EXPECT_EQ(CommandChecksum(cut), 0x06 + 56 + 56 * 0x11);
}

TEST(CommandReport, StatusByteMapsToResult) {
    const struct {
        uint8_t status;
        int expected;
    } cases[] = {{0x00, result::kSuccess},
                 {0x01, result::kSuccess},
                 {0xFD, result::kSuccess},
                 {0xFE, result::kStatusFE},
                 {0xFF, result::kStatusFF}};
    // Of the tested status bytes, only 0xFE and 0xFF map to errors; 0x00, 0x01 and 0xFD all count
    // as success.
    for (const auto& c : cases) {
        CommandReport reply{};
        reply[7] = c.status;
        EXPECT_EQ(ReplyStatusResult(reply), c.expected) << int(c.status);
    }
}

} // namespace
} // namespace talonyx
