/*
 * Tests CommandChannel under threads, using ChannelRig's scripted fake transports: a lighting
 * frame sent while a command waits for its reply, which of the channel's mutexes each operation
 * holds mid-exchange, an unplug partway through a transfer, and a transport closed under a blocked
 * read. Most cases start the operation on a std::async thread, then use WaitUntilBlocked and
 * Release to pause the fake at a known exchange so the test thread can inspect or disturb the
 * channel. Each case builds its own rig, so no state carries between cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "channel_rig.h"
#include "devices/command_channel.h"

namespace talonyx {
namespace {

using fake::Answer;
using fake::Bytes;
using fake::ChannelRig;

// Connection modes handed to ChannelRig; kWired cases script rig.wired and kWireless cases script
// rig.receiver, and rig.Current() returns whichever one the mode selects.
constexpr int kWired = 1;
constexpr int kWireless = 2;

// Counts the writes whose byte 3, the command field of a report, equals `command`; every write is
// assumed to be at least 4 bytes long.
size_t CountCommand(const std::vector<Bytes>& writes, uint8_t command) {
    return std::count_if(writes.begin(), writes.end(), [&](const Bytes& w) { return w[3] == command; });
}

TEST(CommandChannelThreads, LightingChunksAreDroppedWhileACommandWaitsForItsReply) {
    ChannelRig rig(kWired);
    // Begin's first exchange blocks inside the fake until Release, so the channel stays busy
    // waiting for that reply.
    rig.wired->Script({fake::BlockThen(fake::Reply(0x01))});
    auto begin = std::async(std::launch::async, [&] { return rig.channel.Begin(); });
    ASSERT_TRUE(rig.wired->WaitUntilBlocked());
    EXPECT_TRUE(rig.channel.Busy());
    // Later writes are echoed, so any lighting chunk sent during the wait would succeed and show
    // up in Writes().
    rig.wired->SetResponder(fake::EchoWithPattern);

    const Bytes frame(510, 0x42);
    // The frame is reported as a success even though nothing goes out, as checked on the next
    // line.
    EXPECT_EQ(rig.channel.WriteLightingFrame(frame), result::kSuccess);
    EXPECT_EQ(CountCommand(rig.wired->Writes(), 0x12), 0u) << "a chunk went out during the command";

    rig.wired->Release();
    EXPECT_EQ(begin.get(), result::kSuccess);
    EXPECT_FALSE(rig.channel.Busy());

    EXPECT_EQ(rig.channel.WriteLightingFrame(frame), result::kSuccess);
    // The total is 10, not 20, so the frame dropped during Begin was neither queued nor replayed
    // once the channel went idle.
    EXPECT_EQ(CountCommand(rig.wired->Writes(), 0x12), 10u);
}

// While an operation waits for its reply, look at which of the channel's locks it holds.
TEST(CommandChannelThreads, EachOperationHoldsItsLockAroundTheExchange) {
    // Each row names an operation and says whether CommandLock or LightingLock must be held while
    // it waits; every row must also hold IoLock and leave AuxiliaryLock free.
    const struct {
        std::string name;
        std::function<int(CommandChannel&)> run;
        bool commandLock;
        bool lightingLock;
    } cases[] = {
        {"Begin", [](CommandChannel& ch) { return ch.Begin(); }, true, false},
        {"FixedChunkImage", [](CommandChannel& ch) { return ch.WriteFixedChunkImage(Bytes(60, 1)); }, true,
         false},
        {"StatusBlock",
         [](CommandChannel& ch) {
             std::vector<uint8_t> buffer(4);
             return ch.ReadStatusBlock(buffer, 0);
         },
         true, false},
        {"CustomColours", [](CommandChannel& ch) { return ch.WriteCustomColours(Bytes(60, 1), 1); }, false,
         true},
        {"LightingFrame", [](CommandChannel& ch) { return ch.WriteLightingFrame(Bytes(60, 1)); }, false,
         true},
    };
    // try_lock from the test thread fails only if another thread, here the operation's thread,
    // holds the mutex; on success it unlocks at once so the operation is not disturbed.
    const auto held = [](std::mutex& m) {
        if (!m.try_lock()) return true;
        m.unlock();
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelRig rig(kWired);
        // The operation's first exchange blocks, so the locks are sampled while its reply is still
        // pending.
        rig.wired->Script({fake::BlockThen({})});
        rig.wired->SetResponder(fake::EchoWithPattern);
        auto running = std::async(std::launch::async, [&] { return c.run(rig.channel); });
        ASSERT_TRUE(rig.wired->WaitUntilBlocked());
        EXPECT_EQ(held(rig.channel.CommandLock()), c.commandLock);
        EXPECT_EQ(held(rig.channel.LightingLock()), c.lightingLock);
        EXPECT_TRUE(held(rig.channel.IoLock()));
        EXPECT_FALSE(held(rig.channel.AuxiliaryLock()));
        rig.wired->Release();
        // Waits for the operation to finish before the rig is destroyed; its result is not
        // checked.
        running.get();
    }
}

TEST(CommandChannelThreads, DeviceUnpluggedMidTransferStopsItAndLaterCommandsFailAtOnce) {
    const struct {
        std::string name;
        int mode;
        std::vector<fake::Step> steps;
        std::function<int(CommandChannel&)> run;
        // Writes the fake records before the unplug step, counting the write that meets it:
        // ReadMemory gets two answers and unplugs on the third write, giving 3.
        size_t writesBeforeUnplug;
    } cases[] = {
        {"ReadMemory",
         kWired,
         {Answer(fake::Reply(0x05)), Answer(fake::Reply(0x05)), fake::Unplug()},
         [](CommandChannel& ch) {
             std::vector<uint8_t> buffer(200);
             return ch.ReadMemory(buffer, 0);
         },
         3},
        {"MacroImageThroughReceiver",
         kWireless,
         {Answer(fake::Reply(0x15)), fake::Unplug()},
         [](CommandChannel& ch) { return ch.WriteMacroImage(Bytes(100, 1)); },
         2},
        {"LightingFrame",
         kWired,
         {Answer(fake::Reply(0x12)), fake::Unplug()},
         [](CommandChannel& ch) { return ch.WriteLightingFrame(Bytes(510, 1)); },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelRig rig(c.mode);
        rig.Current().Script(c.steps);
        // The transfer stops at the unplug and reports kNoReply instead of waiting out its
        // timeout.
        EXPECT_EQ(c.run(rig.channel), result::kNoReply);
        EXPECT_EQ(rig.Current().Writes().size(), c.writesBeforeUnplug);
        // A second call on the now unplugged device fails at its first write with kWriteFailed.
        EXPECT_EQ(c.run(rig.channel), result::kWriteFailed);
        EXPECT_FALSE(rig.channel.Busy());
    }
}

TEST(CommandChannelThreads, ClosingTheTransportWakesATransferWaitingForAReply) {
    ChannelRig rig(kWireless); // 5000 ms per read: only the wake-up can end it early
    // The first chunk is answered and the second blocks, so the read is mid-transfer when the
    // transport closes.
    rig.receiver->Script({Answer(fake::Reply(0x05)), fake::BlockThen(fake::Reply(0x05))});
    auto read = std::async(std::launch::async, [&] {
        std::vector<uint8_t> buffer(100);
        return rig.channel.ReadMemory(buffer, 0);
    });
    ASSERT_TRUE(rig.receiver->WaitUntilBlocked());

    // What connection management does when the device goes away.
    rig.channel.SetOpen(false);
    // Close runs on the test thread while the reader blocks on another; only this wake-up can end
    // the wait before the 5000 ms read timeout.
    rig.channel.WirelessTransport().Close();

    // Three seconds is well below the read timeout. On failure the fake is released so the async
    // thread can end, because the future's destructor would otherwise block.
    if (read.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        rig.receiver->Release();
        FAIL() << "the transfer kept waiting after its transport was closed";
    }
    EXPECT_EQ(read.get(), result::kNoReply);
    // Exactly two writes: the answered chunk and the blocked one, with no retry after the close.
    EXPECT_EQ(rig.receiver->Writes().size(), 2u);
}

} // namespace
} // namespace talonyx
