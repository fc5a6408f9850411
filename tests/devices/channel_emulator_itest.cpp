// The command channel against the emulated devices, cable and receiver, as the device objects use it.
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

#include "devices/command_channel.h"
#include "emulator/emulator.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

// The receiver is plugged with the cable keyboard's firmware. A table written by cable can then be
// read back through the receiver, as the first test shows.
class ChannelOnEmulator : public testing::Test {
protected:
    ChannelOnEmulator() {
        backends.Add(emulator.Backend());
        const auto cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
        receiver = emulator.Plug(emu::EmuKind::KeyboardReceiver, "rx", cable->Firmware());
        keyboard = cable;
    }

    // Opens the vendor collection of `device` as the channel's transport for `mode`.
    void OpenOn(const std::shared_ptr<emu::UsbDevice>& device, int mode) {
        // The mode picks which of the channel's two transports is opened.
        auto& transport = mode == CommandChannel::kWirelessMode ? channel.WirelessTransport() : channel.WiredTransport();
        const auto& collections = device->Layout().collections;
        // The emulated device exposes several collections. Only the one with the Commands role
        // takes command reports, and its index selects the path.
        const auto commands = std::find_if(collections.begin(), collections.end(),
                                           [](const auto& c) { return c.role == emu::CollectionRole::Commands; });
        ASSERT_NE(commands, collections.end());
        const std::string path = device->Path(static_cast<size_t>(commands - collections.begin()));
        ASSERT_TRUE(transport.Open(path, true, true, true, false)) << path;
        // The mode is set before the channel is marked open, as the rig in channel_rig.h also
        // does.
        channel.SetConnectionMode(mode);
        channel.SetOpen(true);
    }

    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> keyboard, receiver;
    CommandChannel channel{backends};
};

TEST_F(ChannelOnEmulator, KeyTableWrittenByCableReadsBackThroughTheReceiver) {
    OpenOn(keyboard, 1);
    // Three bytes per key. The transfer length is set to the whole table, and the 1 returned means
    // it was accepted.
    const auto keyCount = keyboard->Firmware()->KeyTable().size() / 3;
    ASSERT_EQ(channel.SetTransferLength(static_cast<uint16_t>(keyCount * 3)), 1);
    std::vector<uint8_t> table(channel.TransferLength());
    // The bytes count up from 7 and wrap past 255, so a shifted or misplaced chunk shows in the
    // comparison.
    std::iota(table.begin(), table.end(), uint8_t{7});
    ASSERT_EQ(channel.Begin(), result::kSuccess);
    ASSERT_EQ(channel.WriteKeyTable(table, 0), result::kSuccess);
    ASSERT_EQ(channel.End(), result::kSuccess);
    EXPECT_EQ(keyboard->Firmware()->KeyTable(), table);

    // The cable is closed before the receiver is opened, so the read-back can only come through
    // the receiver.
    channel.SetOpen(false);
    channel.WiredTransport().Close();
    OpenOn(receiver, CommandChannel::kWirelessMode);
    EXPECT_TRUE(channel.QueryWirelessLink());
    std::vector<uint8_t> back(table.size());
    ASSERT_EQ(channel.ReadKeyTable(back), result::kSuccess);
    EXPECT_EQ(back, table);

    std::array<uint8_t, CommandChannel::kInformationBlockSize> info{};
    EXPECT_EQ(channel.ReadInformationBlock(info), result::kSuccess);
    // Only shows that some data arrived, not what it is.
    EXPECT_NE(info, decltype(info){});
}

TEST_F(ChannelOnEmulator, ADeviceOutOfReachGivesTheLinkLostResult) {
    OpenOn(receiver, CommandChannel::kWirelessMode);
    // The receiver still answers while the device is unreachable, and the channel reports that as
    // link lost rather than as no reply.
    receiver->SetLinkUp(false);
    EXPECT_FALSE(channel.QueryWirelessLink());
    std::vector<uint8_t> memory(40);
    EXPECT_EQ(channel.ReadMemory(memory, 0), result::kLinkLost);
    receiver->SetLinkUp(true);
    EXPECT_TRUE(channel.QueryWirelessLink());
}

struct FaultCase {
    const char* name;
    emu::FaultKind kind;
    int expected;
};

class ChannelFaults : public ChannelOnEmulator, public testing::WithParamInterface<FaultCase> {};

TEST_P(ChannelFaults, EndTheTransferWithTheirResult) {
    OpenOn(keyboard, 1);
    const auto before = keyboard->Firmware()->Memory();
    // The fault hits every report, so the first chunk already fails and the write ends with the
    // fault's mapped result.
    keyboard->InjectFault({GetParam().kind, emu::kEveryReport});
    std::vector<uint8_t> data(120, 0x5A);
    EXPECT_EQ(channel.WriteMemory(data, 0), GetParam().expected);
    keyboard->ClearFault();
    // After the fault is cleared the same write succeeds, so a failed transfer leaves the channel
    // usable.
    EXPECT_EQ(channel.WriteMemory(data, 0), result::kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Emulated, ChannelFaults,
                         testing::Values(FaultCase{"WrongEcho", emu::FaultKind::WrongEcho, result::kNoReply},
                                         FaultCase{"StatusFF", emu::FaultKind::StatusFF, result::kStatusFF},
                                         FaultCase{"StatusFE", emu::FaultKind::StatusFE, result::kStatusFE}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ChannelOnEmulator, UnplugInTheMiddleOfAChunkedTransferEndsItAtOnce) {
    OpenOn(keyboard, 1);
    channel.SetTransferLength(static_cast<uint16_t>(keyboard->Firmware()->KeyTable().size()));
    // The device vanishes after two reports. The write must fail well inside the one-second wired
    // time-out, and later commands must fail too.
    keyboard->UnplugAfter(2);
    std::vector<uint8_t> table(channel.TransferLength(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(channel.WriteKeyTable(table, 0), result::kSuccess);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "a vanished device must not wait out the time-out";
    EXPECT_NE(channel.Begin(), result::kSuccess);
}

TEST_F(ChannelOnEmulator, LightingFramesReachTheDeviceOnlyByCable) {
    OpenOn(keyboard, 1);
    // 170 LEDs of three bytes each, all 0x40, so any byte from elsewhere shows.
    std::vector<uint8_t> frame(170 * 3, 0x40);
    EXPECT_EQ(channel.WriteLightingFrame(frame), result::kSuccess);
    ASSERT_EQ(keyboard->Firmware()->LightingFrameCount(), 1u);
    const auto received = keyboard->Firmware()->LightingFrames().back();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(std::all_of(received.begin(), received.end(), [](uint8_t b) { return b == 0x40; }));

    channel.SetOpen(false);
    OpenOn(receiver, CommandChannel::kWirelessMode);
    EXPECT_EQ(channel.WriteLightingFrame(frame), result::kSuccess);
    // Through the receiver the write still reports success, but the firmware's frame count does
    // not move.
    EXPECT_EQ(keyboard->Firmware()->LightingFrameCount(), 1u) << "the radio carries no lighting frames";
}

} // namespace
} // namespace talonyx
