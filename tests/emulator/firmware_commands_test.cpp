/*
 * Tests the emulated firmware's command protocol as the host sees it, over cables, receivers and a
 * headset. Each test plugs emulated devices, opens an interface, sends command reports and then
 * checks both the replies and the firmware's regions, read directly. From the calls shown, Request
 * builds one report and Exchange sends it and yields its reply. Transfer sends data in chunks of a
 * given size from a base address and returns every reply, and Gather joins the data those replies
 * carry. The last test checks the firmware models' tables without any device.
 */
#include <numeric>

#include "emu_test_client.h"
#include "emulator/firmware_model.h"

namespace talonyx::emu::test {
namespace {

// Counts up from seed and wraps past 255, so Pattern(4, 7) is 7, 8, 9, 10 and a misplaced byte is
// easy to spot.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

TEST(CommandFrame, ChecksumCoversBytesThreeToEnd) {
    const auto report = Request(kCmdBegin);
    EXPECT_EQ(report[0], 0x04);
    // From byte 3 on only the command byte 0x01 is non-zero, so the covered sum is 0x01, held in
    // bytes 1 and 2 low byte first.
    EXPECT_EQ(report[1], 0x01);
    EXPECT_EQ(report[2], 0x00);
    EXPECT_EQ(report[3], 0x01);
    EXPECT_TRUE(std::all_of(report.begin() + 4, report.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(EmuTest, InfoBlockTakesOneReportWiredAndTwoThroughTheReceiver) {
    auto devices = emulator.PlugKinds({EmuKind::Keyboard, EmuKind::KeyboardReceiver});
    const auto info = devices[0]->Firmware()->Read(Region::Info);
    ASSERT_EQ(info.size(), kInfoBlockSize);

    auto wired = Open(*devices[0]);
    // 34 bytes fit one 56-byte chunk, so a single reply comes back, with the status in byte 7.
    const auto one = Transfer(*wired, kCmdReadInfo, {}, 34, 56);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][3], kCmdReadInfo);
    EXPECT_EQ(one[0][7], kStatusOk);
    EXPECT_EQ(Gather(one), info);
    const auto log = devices[0]->ReportsLog();
    // The exchange is logged as one outgoing request and one incoming reply, the reply byte for
    // byte what the client got.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].direction, LoggedReport::Out);
    EXPECT_EQ(log[1].direction, LoggedReport::In);
    EXPECT_TRUE(std::ranges::equal(log[1].bytes, one[0]));

    auto radio = Open(*devices[1]);
    const auto two = Transfer(*radio, kCmdReadInfo, {}, 34, 24);
    ASSERT_EQ(two.size(), 2u);
    // At 24 bytes per report, 34 bytes go as 24 then 10, so the second reply carries length 10 in
    // byte 4 and offset 24 in byte 5.
    EXPECT_EQ(two[1][4], 10);
    EXPECT_EQ(two[1][5], 24);
    EXPECT_EQ(Gather(two), info);
    // The radio carries no more than 24 data bytes.
    EXPECT_EQ((*Exchange(*radio, Request(kCmdReadInfo, 34)))[7], kStatusError);
}

TEST_F(EmuTest, KeyTableWriteReadsBack) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto hid = Open(*kb);
    const size_t size = kb->Firmware()->KeyTable().size();
    const auto table = Pattern(size, 7);

    const auto written = Transfer(*hid, kCmdWriteKeyTable, table, size, 56);
    // (size + 55) / 56 rounds up, so a 100-byte table would take two reports.
    ASSERT_EQ(written.size(), (size + 55) / 56);
    EXPECT_TRUE(
        std::ranges::all_of(written, [](const auto& r) { return r[3] == kCmdWriteKeyTable && r[7] == 0; }));
    EXPECT_EQ(kb->Firmware()->KeyTable(), table);
    EXPECT_EQ(Gather(Transfer(*hid, kCmdReadKeyTable, {}, size, 56)), table);
}

TEST_F(EmuTest, MemoryTransfersHonourTheBaseAddress) {
    auto mouse = emulator.Plug(EmuKind::Mouse);
    auto hid = Open(*mouse);
    const auto block = Pattern(66, 1);
    // 66 bytes from base 128 go as 56 then 10, hence two replies.
    ASSERT_EQ(Transfer(*hid, kCmdWriteMemory, block, 66, 56, 128).size(), 2u);

    const auto memory = mouse->Firmware()->Memory();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin() + 128));
    EXPECT_EQ(memory[127], 0); // profile 0's block is untouched
    // Byte 194 is the first one past the block written to 128..193.
    EXPECT_EQ(memory[194], 0);
    // The read of 71 bytes runs past the block, so only its first 66 bytes are compared.
    const auto read = Gather(Transfer(*hid, kCmdReadMemory, {}, 71, 56, 128));
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 66), block);

    const auto status = Gather(Transfer(*hid, kCmdReadStatus, {}, 6, 56));
    // SetBattery's first value must show in status bytes 0 and 4 and its second in byte 1, where
    // the default byte 0 is 72.
    mouse->Firmware()->SetBattery(15, 1);
    const auto low = Gather(Transfer(*hid, kCmdReadStatus, {}, 6, 56));
    EXPECT_EQ(status[0], 72);
    EXPECT_EQ(low[0], 15);
    EXPECT_EQ(low[1], 1);
    EXPECT_EQ(low[4], 15);
}

TEST_F(EmuTest, MalformedRequestsGetTheErrorAnswerAndChangeNothing) {
    auto devices = emulator.PlugKinds({EmuKind::Keyboard, EmuKind::KeyboardReceiver});
    auto wired = Open(*devices[0]);
    auto radio = Open(*devices[1]);
    // Each bad request must still be answered, echoing its command with the error status, and the
    // cabled keyboard's memory must come out unchanged.
    const auto before = devices[0]->Firmware()->Memory();
    const auto data = Pattern(56, 0x40);

    auto badChecksum = Request(kCmdWriteMemory, 4, 0, data);
    // Flipping the low bit of byte 1 breaks the checksum while the rest of the report stays valid.
    badChecksum[1] ^= 0x01;
    // The label is printed on failure. Writing 8 bytes from 4 before the end overruns memory by 4,
    // and 25 bytes exceed the radio's 24.
    struct Case {
        const char* what;
        HidInterface* hid;
        CommandReport request;
    } cases[] = {
        {"bad checksum", wired.get(), badChecksum},
        {"length above 56", wired.get(), Request(kCmdWriteMemory, 57, 0, data)},
        {"past the end of memory", wired.get(),
         Request(kCmdWriteMemory, 8, static_cast<uint16_t>(before.size() - 4), data)},
        {"offset far out", wired.get(), Request(kCmdReadMemory, 8, 0xFFFF)},
        {"unknown command", wired.get(), Request(0x99, 4, 0, data)},
        {"25 bytes over the radio", radio.get(), Request(kCmdWriteMemory, 25, 0, data)},
    };
    for (const auto& c : cases) {
        const auto reply = Exchange(*c.hid, c.request);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ((*reply)[3], c.request[3]) << c.what;
        EXPECT_EQ((*reply)[7], kStatusError) << c.what;
    }
    EXPECT_EQ(devices[0]->Firmware()->Memory(), before);
}

TEST_F(EmuTest, ReceiverAnswersAaWhileTheDeviceIsOutOfReach) {
    auto devices = emulator.PlugKinds({EmuKind::MouseReceiver});
    auto radio = Open(*devices[0]);
    auto up = Exchange(*radio, Request(kCmdLinkQuery));
    EXPECT_EQ((*up)[3], kCmdLinkQuery);
    EXPECT_EQ((*up)[8], 0xFF);

    devices[0]->SetLinkUp(false);
    // While the link is down, every command is answered as a link query whose byte 8 is not 0xFF.
    for (uint8_t command : {kCmdLinkQuery, kCmdReadInfo, kCmdWriteMemory}) {
        const auto reply = Exchange(*radio, Request(command, 4));
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[3], kCmdLinkQuery);
        EXPECT_NE((*reply)[8], 0xFF);
    }
    devices[0]->SetLinkUp(true);
    EXPECT_EQ((*Exchange(*radio, Request(kCmdReadInfo, 24)))[3], kCmdReadInfo);
}

TEST_F(EmuTest, ImagesFramesAndControlCommandsLandInTheFirmware) {
    auto devices = emulator.PlugKinds({EmuKind::Mouse, EmuKind::MouseReceiver});
    auto& firmware = *devices[0]->Firmware();
    auto wired = Open(*devices[0]);
    auto radio = Open(*devices[1]);

    // The shooting image keeps its 56-byte chunks even over the radio.
    const auto image = Pattern(2920, 3);
    // The radio reaches the same firmware as the cabled mouse, which is read directly below.
    EXPECT_TRUE(Exchange(*radio, Request(kCmdBegin)));
    const auto chunks = Transfer(*radio, kCmdWriteDataImage, image, image.size(), 56);
    // 2920 bytes make 52 full 56-byte chunks plus 8 bytes, so 53 replies.
    EXPECT_EQ(chunks.size(), 53u);
    EXPECT_TRUE(std::ranges::all_of(chunks, [](const auto& r) { return r[7] == kStatusOk; }));
    EXPECT_TRUE(Exchange(*radio, Request(kCmdEnd)));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), firmware.Read(Region::DataImage).begin()));
    // After the begin and end pair, the firmware counts one committed transfer.
    EXPECT_EQ(firmware.TransferState().committed, 1u);

    const auto macro = Pattern(100, 9);
    Transfer(*wired, kCmdWriteMacroImage, macro, macro.size(), 56);
    EXPECT_TRUE(std::equal(macro.begin(), macro.end(), firmware.Read(Region::MacroImage).begin()));

    const auto frame = Pattern(45, 0x80);
    Transfer(*wired, kCmdLightingFrame, frame, frame.size(), 56);
    // A 45-byte frame is recorded as exactly one frame holding those bytes.
    ASSERT_EQ(firmware.LightingFrameCount(), 1u);
    EXPECT_EQ(firmware.LightingFrames().back(), frame);

    EXPECT_FALSE(firmware.HostLighting());
    Exchange(*wired, Request(kCmdHostLighting));
    EXPECT_TRUE(firmware.HostLighting());
}

TEST_F(EmuTest, KeyboardCustomColoursGoToTheirGroup) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto hid = Open(*kb);
    const auto colours = Pattern(366, 1);
    // Base 2 * 512 = 1024 puts the 366 bytes at byte 1024 of the region, and byte 1023 just before
    // it must stay zero.
    Transfer(*hid, kCmdWriteCustomColours, colours, colours.size(), 56, 2 * 512);
    const auto stored = kb->Firmware()->Read(Region::CustomColours);
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), stored.begin() + 1024));
    EXPECT_EQ(stored[1023], 0);
    const auto leds = kb->Firmware()->LedTable();
    EXPECT_EQ(Gather(Transfer(*hid, kCmdReadLedTable, {}, leds.size(), 56)), leds);
}

TEST_F(EmuTest, HeadsetTakesLightingThroughOutputReports) {
    auto headset = emulator.Plug(EmuKind::Headset);
    auto hid = Open(*headset);
    // LED i gets red i+1, green 0x40+i, blue 0x80+i.
    for (uint8_t bank : {0xAA, 0xAB, 0xAC})
        for (uint8_t target : {0x22, 0x44})
            for (uint8_t upper : {0, 3}) {
                std::vector<uint8_t> report(17, 0);
                report[0] = 0xFF;
                report[1] = target;
                report[2] = static_cast<uint8_t>(bank + upper);
                // Bank 0xAA starts at 1 for red, 0xAB at 0x40 for green and 0xAC at 0x80 for blue,
                // and bank + 3 carries the upper half.
                const uint8_t base = static_cast<uint8_t>((bank - 0xAA) * 0x40 + (bank == 0xAA ? 1 : 0));
                // The lower half carries LEDs 0 to 6 and the upper half LEDs 7 to 12, shifted by
                // 7, so bank 0xAB upper sends 0x47 to 0x4C.
                for (uint8_t i = 0; i < (upper ? 6 : 7); ++i)
                    report[4 + i] = static_cast<uint8_t>(base + i + (upper ? 7 : 0));
                ASSERT_TRUE(hid->SetOutputReport(report.data(), report.size()));
            }
    // Twelve reports (three banks by two targets by two halves) must yield exactly one frame of 13
    // LEDs at 3 bytes each.
    ASSERT_EQ(headset->Firmware()->LightingFrameCount(), 1u);
    const auto frame = headset->Firmware()->LightingFrames().back();
    ASSERT_EQ(frame.size(), 39u);
    for (uint8_t led = 0; led < 13; ++led) {
        EXPECT_EQ(frame[led * 3], led + 1);
        EXPECT_EQ(frame[led * 3 + 1], 0x40 + led);
        EXPECT_EQ(frame[led * 3 + 2], 0x80 + led);
    }
    EXPECT_EQ((*Exchange(*hid, Request(kCmdReadMemory, 21)))[kCommandDataOffset + 2], 4); // brightness
}

TEST(FirmwareModels, TablesHoldTheCodesTheProgramLooksFor) {
    const auto kb = KeyboardModel();
    const size_t keys = kb[Region::Info][kInfoKeyCount];
    ASSERT_EQ(kb[Region::KeyTable].size(), keys * 3);
    // Each key of the model carries its position's default once; the positions it lacks, none.
    size_t matched = 0;
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        const auto& code = KeyboardPositionCodes()[j];
        // Positions with the code {0x20, 0, 0} are skipped, so their presence is not checked
        // either way.
        if (code == std::array<uint8_t, 3>{0x20, 0, 0}) continue;
        size_t found = 0;
        for (size_t k = 0; k < keys; ++k)
            found +=
                std::equal(code.begin(), code.end(), kb[Region::KeyTable].begin() + static_cast<long>(k * 3));
        const bool present = std::ranges::find(KeyboardModelPositions(), j) != KeyboardModelPositions().end();
        EXPECT_EQ(found, present ? 1u : 0u) << j;
        matched += found;
    }
    // The counts over the checked positions must add up to the key count.
    EXPECT_EQ(matched, keys);
    EXPECT_LT(keys, 150u) << "some positions have no key";
    auto leds = kb[Region::LedTable];
    std::ranges::sort(leds);
    // After sorting, equal neighbours would mean a repeated LED entry, and the largest entry must
    // stay below the key count.
    EXPECT_EQ(std::ranges::adjacent_find(leds), leds.end());
    EXPECT_LT(leds.back(), keys);

    const auto mouse = MouseModel();
    EXPECT_EQ(mouse[Region::Info][kInfoKeyCount], kMouseStandardFunctions);
    // Info bytes 9 and 10 are read low byte first.
    EXPECT_EQ(mouse[Region::Info][9] | mouse[Region::Info][10] << 8, 0x3325);
    for (const auto& code : MouseStandardCodes())
        EXPECT_NE(std::search(mouse[Region::KeyTable].begin(), mouse[Region::KeyTable].end(), code.begin(),
                              code.end()),
                  mouse[Region::KeyTable].end());
    EXPECT_EQ(mouse[Region::MacroImage].size(), mouse[Region::Info][kInfoMacroUnits] * kMacroUnitBytes);
}

} // namespace
} // namespace talonyx::emu::test
