/*
 * Checks fault injection on an emulated mouse named "m", through its command collection opened as
 * the program would. WriteByte builds a one-byte memory write, at address 200 by default. MemoryAt
 * reads the firmware's memory directly, so each test can tell whether a faulted write took effect.
 * The tests cover each fault kind, a delayed reply, how many reports a fault hits, and an unplug
 * in the middle of a chunked transfer.
 */
#include <chrono>
#include <future>
#include <thread>

#include "emu_test_client.h"

namespace talonyx::emu::test {
namespace {

using namespace std::chrono_literals;

class FaultTest : public EmuTest {
protected:
    // mouse is declared before hid, so it is plugged before Open uses it.
    FaultTest() : mouse(emulator.Plug(EmuKind::Mouse, "m")), hid(Open(*mouse)) {}

    CommandReport WriteByte(uint8_t value, uint16_t address = 200) {
        const uint8_t data[] = {value};
        return Request(kCmdWriteMemory, 1, address, data);
    }
    uint8_t MemoryAt(size_t address = 200) const { return mouse->Firmware()->Memory()[address]; }

    std::shared_ptr<UsbDevice> mouse;
    std::unique_ptr<HidInterface> hid;
};

// WrongEcho still applies the write but echoes the read-info command. StatusFF and StatusFE answer
// with the error or busy status and leave memory untouched. Even faulted replies carry a valid
// checksum in bytes 1 and 2.
TEST_F(FaultTest, EachFaultKindShowsAsTheProgramWouldSeeIt) {
    struct Case {
        FaultKind kind;
        bool answered;
        uint8_t echo;   // expected reply byte 3
        uint8_t status; // expected reply byte 7
        bool applied;
    } cases[] = {
        {FaultKind::NoReply, false, 0, 0, false},
        {FaultKind::WrongEcho, true, kCmdReadInfo, kStatusOk, true},
        {FaultKind::StatusFF, true, kCmdWriteMemory, kStatusError, false},
        {FaultKind::StatusFE, true, kCmdWriteMemory, kStatusBusy, false},
    };
    // Each case writes a new value, so memory left over from an earlier case cannot pass for an
    // applied write.
    uint8_t value = 0x10;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        mouse->InjectFault({c.kind});
        const auto reply = Exchange(*hid, WriteByte(++value), 100);
        ASSERT_EQ(reply.has_value(), c.answered);
        if (reply) {
            EXPECT_EQ((*reply)[3], c.echo);
            EXPECT_EQ((*reply)[7], c.status);
            EXPECT_EQ(CommandChecksum(*reply), (*reply)[1] | (*reply)[2] << 8);
        }
        EXPECT_EQ(MemoryAt() == value, c.applied);
        // One report only: the next one is answered normally.
        EXPECT_EQ((*Exchange(*hid, WriteByte(0)))[7], kStatusOk);
    }
}

TEST_F(FaultTest, DelayedReplyArrivesLate) {
    mouse->InjectFault({FaultKind::Delay, 1, 300ms});
    size_t n = 0;
    const auto request = WriteByte(0x55);
    ASSERT_TRUE(hid->WriteReport(request.data(), request.size(), &n, 1000));
    CommandReport reply{};
    // The 300 ms delay makes a 20 ms read fail, while a longer wait gets the reply; the write
    // itself is still applied.
    EXPECT_FALSE(hid->ReadReport(reply.data(), reply.size(), &n, 20));
    EXPECT_TRUE(hid->ReadReport(reply.data(), reply.size(), &n, 5000));
    EXPECT_EQ(reply[3], kCmdWriteMemory);
    EXPECT_EQ(MemoryAt(), 0x55);
}

TEST_F(FaultTest, CountSaysHowManyReportsAreHit) {
    // A count of 2 hits the next two reports; kEveryReport keeps hitting until ClearFault.
    mouse->InjectFault({FaultKind::StatusFE, 2});
    EXPECT_EQ((*Exchange(*hid, Request(kCmdBegin)))[7], kStatusBusy);
    EXPECT_EQ((*Exchange(*hid, Request(kCmdBegin)))[7], kStatusBusy);
    EXPECT_EQ((*Exchange(*hid, Request(kCmdBegin)))[7], kStatusOk);

    mouse->InjectFault({FaultKind::StatusFF, kEveryReport});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*Exchange(*hid, Request(kCmdBegin)))[7], kStatusError);
    mouse->ClearFault();
    EXPECT_EQ((*Exchange(*hid, Request(kCmdBegin)))[7], kStatusOk);
}

TEST_F(FaultTest, UnplugInTheMiddleOfATransfer) {
    auto events = Open(*mouse, CollectionRole::Notifications);
    auto blocked = std::async(std::launch::async, [&] {
        uint8_t report[8];
        size_t n = 0;
        return events->ReadReport(report, sizeof report, &n, HidInterface::kInfinite);
    });

    mouse->UnplugAfter(2);
    // 168 bytes in 56-byte chunks are three writes, at offsets 0, 56 and 112. Two are answered
    // before the unplug, so bytes 0..111 are written and byte 112 is not.
    const auto replies = Transfer(*hid, kCmdWriteMemory, std::vector<uint8_t>(168, 0xEE), 168, 56);
    EXPECT_EQ(replies.size(), 2u); // the third chunk finds the device gone
    EXPECT_FALSE(backends.Exists(mouse->Path(0)));
    // After the unplug the emulator no longer finds "m", but MemoryAt still reads through the
    // fixture's pointer, and the blocked notification read returns false.
    EXPECT_EQ(emulator.Find("m"), nullptr);
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(blocked.get());
    EXPECT_EQ(MemoryAt(111), 0xEE);
    EXPECT_NE(MemoryAt(112), 0xEE);
}

} // namespace
} // namespace talonyx::emu::test
