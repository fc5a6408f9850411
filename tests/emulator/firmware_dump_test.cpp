/*
 * Checks that a firmware dump shows what a host wrote: four bytes written at address 25 inside a
 * begin and end transfer must appear in the settings memory's hex lines and count as one committed
 * transfer. The dump also lays out the key table and info block, and writing it to a file must
 * read back as the same JSON.
 */
#include "emu_test_client.h"
#include "emulator/firmware_dump.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

namespace talonyx::emu::test {
namespace {

TEST_F(EmuTest, DumpShowsWhatTheProgramWrote) {
    auto kb = emulator.Plug(EmuKind::Keyboard);
    auto hid = Open(*kb);
    const uint8_t block[] = {0x00, 0x07, 0x03, 0x01};
    Exchange(*hid, Request(kCmdBegin));
    Exchange(*hid, Request(kCmdWriteMemory, sizeof block, 25, block));
    Exchange(*hid, Request(kCmdEnd));

    const Json::Value dump = DumpFirmware(*kb->Firmware());
    EXPECT_EQ(dump["Kind"].asString(), "keyboard");
    // Address 25 is the 26th byte of the first 32-byte line.
    EXPECT_EQ(dump["SettingsMemory"][0].asString().substr(50, 8), "00070301");
    EXPECT_EQ(dump["SettingsMemory"].size(), 512u / 32u);
    EXPECT_EQ(dump["KeyTable"][0].asString().substr(0, 6), "208000"); // right Windows is key 0
    EXPECT_EQ(dump["InfoBlock"].size(), 2u);
    EXPECT_EQ(dump["InfoBlock"][1].asString(), "0501");
    EXPECT_EQ(dump["Transfers"]["Committed"].asUInt(), 1u);
    EXPECT_FALSE(dump["HostLighting"].asBool());

    talonyx::test::TempDir dir;
    ASSERT_TRUE(WriteFirmwareDump(dir / "keyboard.json", *kb->Firmware()));
    EXPECT_EQ(ReadJsonFile(dir / "keyboard.json"), dump);
    // Writing under folders that do not exist reports failure.
    EXPECT_FALSE(WriteFirmwareDump(dir / "missing" / "folder" / "x.json", *kb->Firmware()));
}

} // namespace
} // namespace talonyx::emu::test
