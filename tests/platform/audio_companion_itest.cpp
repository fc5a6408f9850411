/*
 * Drives AudioCompanion against a fake companion program started in a mode: echo, crash, garbage
 * or stubborn. The tests check the handshake, commands, colour records, restarts and shutdown. In
 * echo mode the packets the companion received come back as kind 99. Received stores them under a
 * mutex, and a condition variable lets a test wait until a command has arrived a given number of
 * times. Packets of other kinds are kept only as kind and size.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "lighting/audio_capture_messages.h"
#include "platform/audio_companion.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the fake companion echoed (kind 99) and what else it sent.
struct Received {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> echoed; // the packets the companion got, kind first
    std::vector<std::pair<uint32_t, size_t>> other;

    // The lock and notify let a test blocked in WaitCommand see each packet as soon as the
    // callback delivers it.
    void Add(uint32_t kind, std::span<const uint8_t> data) {
        std::lock_guard guard(lock);
        if (kind == 99)
            echoed.emplace_back(data.begin(), data.end());
        else
            other.emplace_back(kind, data.size());
        changed.notify_all();
    }
    // Waits until the companion got command `command` (with `argument` when given) `times` times.
    bool WaitCommand(int32_t command, std::optional<int32_t> argument = {}, size_t times = 1) {
        // Gives up after 5 s and returns false, so a lost command fails the assertion instead of
        // hanging. Count reads echoed without locking itself, so here it runs under this held
        // lock.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [&] { return Count(command, argument) >= times; });
    }
    // Only command messages count. Their first two values are the command and its argument, and
    // with no argument given any argument matches.
    size_t Count(int32_t command, std::optional<int32_t> argument) const {
        size_t n = 0;
        for (const auto& p : echoed) {
            const auto m = audio::DecodeMessage(p);
            if (!m || m->kind != audio::kCommandKind) continue;
            const auto v = audio::DecodeValues(m->data, 2);
            if (v.size() == 2 && v[0] == command && (!argument || v[1] == *argument)) ++n;
        }
        return n;
    }
    // Returns a copy taken under the lock, so callers can walk it while packets still arrive.
    std::vector<std::vector<uint8_t>> Echoed() {
        std::lock_guard guard(lock);
        return echoed;
    }
};

// Short restart pauses, 100 ms growing to at most 400 ms, and a 300 ms exit wait keep the timing
// tests within a few seconds.
AudioCompanion::Options Fake(const char* mode) {
    AudioCompanion::Options o;
    o.executable = FAKE_AUDIO_COMPANION;
    o.arguments = {mode};
    o.firstRestart = 100ms;
    o.maxRestart = 400ms;
    o.exitWait = 300ms;
    return o;
}

bool Alive(pid_t pid) {
    // Signal 0 only tests that the process exists. A pid of 0 or below is rejected because kill
    // would then address a process group.
    return pid > 0 && ::kill(pid, 0) == 0;
}

template <class F> bool Eventually(F&& f) {
    // Polls every 5 ms and gives up after 5 s.
    const auto deadline = Clock::now() + 5s;
    while (!f()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(AudioCompanion, HandshakeCommandsAndColourReachTheCompanion) {
    Received got;
    AudioCompanion companion(Fake("echo"), [&](uint32_t k, std::span<const uint8_t> d) { got.Add(k, d); });
    EXPECT_FALSE(companion.SendCommand(audio::kRedGain, 120)); // not running yet: kept for later
    companion.Start();
    // Capture is not wanted yet, so the companion is told to switch it off. Once that arrives, the
    // hello with this process's id, one reset and the red gain queued before Start are checked.
    ASSERT_TRUE(got.WaitCommand(audio::kCaptureOff));
    EXPECT_EQ(got.Count(audio::kHello, ::getpid()), 1u);
    EXPECT_EQ(got.Count(audio::kReset, 0), 1u);
    EXPECT_EQ(got.Count(audio::kRedGain, 120), 1u);

    companion.SetCaptureWanted(true);
    EXPECT_TRUE(got.WaitCommand(audio::kCaptureOn));
    EXPECT_TRUE(companion.SendCommand(audio::kBlueGain, 7));
    EXPECT_TRUE(got.WaitCommand(audio::kBlueGain, 7));
    EXPECT_TRUE(companion.SendColour(3, 0, 9));
    ASSERT_TRUE(Eventually([&] {
        const auto e = got.Echoed();
        return !e.empty() && audio::DecodeMessage(e.back())->kind == audio::kColourKind;
    }));
    const auto record = got.Echoed().back();
    // A record is a 4-byte kind followed by the colour record.
    ASSERT_EQ(record.size(), 4 + audio::kColourRecordSize);
    EXPECT_EQ(audio::DecodeValues(audio::DecodeMessage(record)->data, 3), (std::vector<int32_t>{3, 1, 9}));

    const pid_t pid = companion.Pid();
    const auto before = Clock::now();
    companion.Stop();
    EXPECT_LT(Clock::now() - before, 1s); // it ended on the quit command, not by the kill
    EXPECT_FALSE(Alive(pid));
}

TEST(AudioCompanion, AKilledCompanionIsRestartedAndGetsTheHandshakeAndColourAgain) {
    Received got;
    AudioCompanion companion(Fake("echo"), [&](uint32_t k, std::span<const uint8_t> d) { got.Add(k, d); });
    companion.SetCaptureWanted(true);
    companion.Start();
    ASSERT_TRUE(got.WaitCommand(audio::kCaptureOn));
    auto colours = [&] {
        size_t n = 0;
        for (const auto& e : got.Echoed())
            n += audio::DecodeMessage(e)->kind == audio::kColourKind;
        return n;
    };
    companion.SendColour(1, 2, 3);
    // Waits until the first colour has arrived, so the count of 2 later can only come from a
    // resend.
    ASSERT_TRUE(Eventually([&] { return colours() == 1; }));
    const pid_t first = companion.Pid();
    ::kill(first, SIGKILL);
    // After the kill the handshake is sent again, and the wanted capture state is restored. The
    // last colour arrives a second time without another SendColour call.
    ASSERT_TRUE(got.WaitCommand(audio::kHello, {}, 2));
    EXPECT_TRUE(got.WaitCommand(audio::kCaptureOn, {}, 2));
    EXPECT_EQ(companion.Starts(), 2);
    EXPECT_NE(companion.Pid(), first);
    EXPECT_TRUE(Eventually([&] { return colours() == 2; }));
}

TEST(AudioCompanion, ACompanionThatKeepsEndingIsRestartedWithGrowingPauses) {
    AudioCompanion companion(Fake("crash"), {});
    companion.Start();
    std::this_thread::sleep_for(1200ms);
    // Starts at 0, 0.1, 0.3, 0.7 and 1.1 s; without the pauses there would be hundreds.
    const int starts = companion.Starts();
    // The bounds leave slack for timing around the five expected starts.
    EXPECT_GE(starts, 3);
    EXPECT_LE(starts, 6);
    const auto before = Clock::now();
    companion.Stop(); // wakes the wait for the next restart
    // Well below the next pause, so Stop must cut the wait short instead of sleeping it out.
    EXPECT_LT(Clock::now() - before, 200ms);
}

TEST(AudioCompanion, MissingProgramAndGarbageAndAStubbornCompanion) {
    {
        AudioCompanion::Options o = Fake("echo");
        o.executable = "/nonexistent/talonyx-audio-capture";
        AudioCompanion missing(o, {});
        missing.Start();
        std::this_thread::sleep_for(150ms);
        // A program that cannot be launched is not counted as a start.
        EXPECT_EQ(missing.Starts(), 0);
        EXPECT_FALSE(missing.Running());
        EXPECT_FALSE(missing.SendColour(1, 1, 1));
    }
    {
        Received got;
        AudioCompanion garbage(Fake("garbage"),
                               [&](uint32_t k, std::span<const uint8_t> d) { got.Add(k, d); });
        garbage.Start();
        ASSERT_TRUE(got.WaitCommand(audio::kHello));
        // Takes the mutex directly because other is read here while the companion may still send.
        std::lock_guard guard(got.lock);
        // Empty and kind-only packets are not messages; the oversized one is cut to what the
        // program reads.
        ASSERT_EQ(got.other.size(), 2u);
        EXPECT_EQ(got.other[0].first, audio::kSamplesKind);
        // The oversized samples packet arrives with kMaxPacket minus the 4-byte kind of data.
        EXPECT_EQ(got.other[0].second, audio::kMaxPacket - 4);
        EXPECT_EQ(got.other[1], (std::pair<uint32_t, size_t>{0xFFFFFFFF, 4}));
    }
    {
        Received got;
        AudioCompanion stubborn(Fake("stubborn"),
                                [&](uint32_t k, std::span<const uint8_t> d) { got.Add(k, d); });
        stubborn.Start();
        ASSERT_TRUE(got.WaitCommand(audio::kHello));
        const pid_t pid = stubborn.Pid();
        const auto before = Clock::now();
        // Even in stubborn mode Stop returns within 1 s and leaves no process with that pid.
        stubborn.Stop();
        EXPECT_LT(Clock::now() - before, 1s);
        EXPECT_FALSE(Alive(pid));
    }
}

} // namespace
} // namespace talonyx
