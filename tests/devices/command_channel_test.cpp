/*
 * Unit tests for CommandChannel over fake transports, covering defaults and mode switching, how
 * each command cuts a transfer into 64-byte reports, which replies an exchange accepts, refusals
 * before any I/O, per-mode time-outs, the link query and lighting frames. ChannelRig gives an
 * opened channel with a cable and a receiver fake, and Current() returns the one the mode talks
 * to. Tests can then also check that the other one stayed silent. Replies are scripted as Answer
 * and TimeOut steps, or produced by a responder such as EchoWithPattern.
 */
#include "devices/command_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "channel_rig.h"

namespace talonyx {
namespace {

using fake::Bytes;
using fake::ChannelRig;

// Connection mode values as SetConnectionMode takes them. Only 2 selects the receiver.
constexpr int kWired = 1;
constexpr int kWireless = 2;

// Before any mode is set the channel is wired yet uses 24-byte chunks. Once a mode is set, only
// mode 2 gives wireless with 24-byte chunks. Modes 0, 1 and 3 are all wired with 56.
TEST(CommandChannel, StartsWiredWithReceiverChunksAndFollowsConnectionMode) {
    HidBackends none;
    CommandChannel channel(none);
    EXPECT_FALSE(channel.Wireless());
    EXPECT_EQ(channel.ChunkSize(), 24);
    EXPECT_EQ(channel.TransferLength(), 512);
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_FALSE(channel.Busy());

    const struct {
        int mode;
        bool wireless;
        uint8_t chunk;
    } modes[] = {{2, true, 24}, {1, false, 56}, {2, true, 24}, {0, false, 56}, {3, false, 56}};
    for (const auto& m : modes) {
        channel.SetConnectionMode(m.mode);
        EXPECT_EQ(channel.Wireless(), m.wireless) << m.mode;
        EXPECT_EQ(channel.ChunkSize(), m.chunk) << m.mode;
    }
}

// A refused length returns 0 and leaves the previous one: 513 keeps 512, and 0xFFFF keeps 300.
TEST(CommandChannel, TransferLengthAbove512IsRefusedAndKept) {
    HidBackends none;
    CommandChannel channel(none);
    EXPECT_EQ(channel.SetTransferLength(513), 0);
    EXPECT_EQ(channel.TransferLength(), 512);
    EXPECT_EQ(channel.SetTransferLength(300), 1);
    EXPECT_EQ(channel.SetTransferLength(0xFFFF), 0);
    EXPECT_EQ(channel.TransferLength(), 300);
}

// ---------------------------------------------------------------------------------------------------
// How each command cuts its transfer into reports.

struct Chunk {
    // Sent in byte 4 of the report.
    uint8_t length;
    // Sent little-endian in bytes 5 and 6.
    uint16_t offset;
};

struct LayoutCase {
    std::string name;
    int mode;
    uint16_t transferLength;
    uint8_t command;
    bool reading;
    size_t bufferSize;
    uint16_t base; // device address of the first byte, for checking what a read copied
    // Runs the command under test on the rig's channel with the case's buffer.
    std::function<int(CommandChannel&, std::span<uint8_t>)> run;
    // The expected reports, in sending order.
    std::vector<Chunk> chunks;
};

class ChunkLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ChunkLayout, ReportsCarryLengthOffsetDataAndChecksum) {
    const LayoutCase& c = GetParam();
    ChannelRig rig(c.mode);
    rig.channel.SetTransferLength(c.transferLength);
    // Echoes each command. The read data it returns is checked below against PatternByte of the
    // device address.
    rig.Current().SetResponder(fake::EchoWithPattern);
    std::vector<uint8_t> buffer(c.bufferSize);
    // Write data is i * 13 + 1, so neighbouring bytes differ. Read buffers start at zero, so bytes
    // nobody copied stay visible.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = c.reading ? 0 : static_cast<uint8_t>(i * 13 + 1);

    ASSERT_EQ(c.run(rig.channel, buffer), result::kSuccess);

    const auto writes = rig.Current().Writes();
    ASSERT_EQ(writes.size(), c.chunks.size());
    // The transport of the other mode must get nothing.
    EXPECT_TRUE((rig.channel.Wireless() ? rig.wired : rig.receiver)->Writes().empty());
    size_t position = 0;
    for (size_t k = 0; k < writes.size(); ++k) {
        SCOPED_TRACE("report " + std::to_string(k));
        const Bytes& w = writes[k];
        // Report layout: byte 0 is 0x04, bytes 1-2 a little-endian checksum, byte 3 the command,
        // byte 4 the length, bytes 5-6 the offset, byte 7 zero, and bytes 8 to 63 the 56 data
        // bytes.
        ASSERT_EQ(w.size(), 64u);
        EXPECT_EQ(w[0], 0x04);
        EXPECT_EQ(w[3], c.command);
        EXPECT_EQ(w[4], c.chunks[k].length);
        EXPECT_EQ(w[5] | (w[6] << 8), c.chunks[k].offset);
        EXPECT_EQ(w[7], 0);
        uint16_t sum = 0;
        // The checksum is the 16-bit wrapping sum of bytes 3 to 63, so it covers the header and
        // the zero padding as well as the data.
        for (size_t i = 3; i < 64; ++i)
            sum = static_cast<uint16_t>(sum + w[i]);
        EXPECT_EQ(w[1] | (w[2] << 8), sum);
        for (size_t i = 0; i < 56; ++i) {
            // Reads send no data, and the unused tail of a write chunk must be zero.
            const bool carried = !c.reading && i < c.chunks[k].length;
            EXPECT_EQ(w[8 + i], carried ? buffer[position + i] : 0) << "data byte " << i;
        }
        // position walks the caller's buffer by the expected chunk lengths.
        position += c.chunks[k].length;
    }
    if (c.reading) {
        // Only the bytes covered by chunks are checked, so reads shorter than the buffer (the key
        // table) leave the rest unchecked.
        for (size_t i = 0; i < position; ++i)
            ASSERT_EQ(buffer[i], fake::PatternByte(c.base + i)) << i;
    }
}

// ReadInformationBlock takes a fixed 34-byte span.
std::span<uint8_t, 34> Block34(std::span<uint8_t> b) {
    return b.first<34>();
}

// Worked cases: wireless chunks are 24 bytes, so ReadMemory of 50 at 0x100 sends 24@0x100,
// 24@0x118 and 2@0x130. Key tables follow the transfer length, not the buffer: 100 wired gives 56
// + 44. The LED index table is 512 / 3 = 170 bytes, so 56, 56, 56, 2. Custom colours for group 2
// start at 1024. A 48-byte macro image sends exactly two reports. The fixed-chunk image uses 56
// even through the receiver. Begin, End and HostLightingOn each send one empty report.
INSTANTIATE_TEST_SUITE_P(
    Commands, ChunkLayout,
    ::testing::Values(
        LayoutCase{
            "InformationWiredOneReport",
            kWired,
            512,
            0x03,
            true,
            34,
            0,
            [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadInformationBlock(Block34(b)); },
            {{34, 0}}},
        LayoutCase{
            "InformationWirelessTwoReports",
            kWireless,
            512,
            0x03,
            true,
            34,
            0,
            [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadInformationBlock(Block34(b)); },
            {{24, 0}, {10, 24}}},
        LayoutCase{"ReadMemoryAddsBase",
                   kWireless,
                   512,
                   0x05,
                   true,
                   50,
                   0x100,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadMemory(b, 0x100); },
                   {{24, 0x100}, {24, 0x118}, {2, 0x130}}},
        LayoutCase{"WriteMemoryAddsBase",
                   kWired,
                   512,
                   0x06,
                   false,
                   60,
                   0x10,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteMemory(b, 0x10); },
                   {{56, 0x10}, {4, 0x48}}},
        LayoutCase{"ReadKeyTableMovesTransferLength",
                   kWired,
                   100,
                   0x07,
                   true,
                   512,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadKeyTable(b); },
                   {{56, 0}, {44, 56}}},
        LayoutCase{"WriteKeyTableMovesTransferLength",
                   kWireless,
                   60,
                   0x09,
                   false,
                   512,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteKeyTable(b, 0); },
                   {{24, 0}, {24, 24}, {12, 48}}},
        LayoutCase{"LedIndexTableIsAThirdOfTransferLength",
                   kWired,
                   512,
                   0x1B,
                   true,
                   512,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadLedIndexTable(b); },
                   {{56, 0}, {56, 56}, {56, 112}, {2, 168}}},
        LayoutCase{"CustomColoursOffsetByGroup",
                   kWired,
                   512,
                   0x0B,
                   false,
                   60,
                   1024,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteCustomColours(b, 2); },
                   {{56, 1024}, {4, 1080}}},
        LayoutCase{"MacroImageExactMultipleHasNoEmptyTail",
                   kWireless,
                   512,
                   0x15,
                   false,
                   48,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteMacroImage(b); },
                   {{24, 0}, {24, 24}}},
        LayoutCase{"FixedChunkImageUses56EvenThroughReceiver",
                   kWireless,
                   512,
                   0x17,
                   false,
                   60,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteFixedChunkImage(b); },
                   {{56, 0}, {4, 56}}},
        LayoutCase{"LightingFrameOf170Leds",
                   kWired,
                   512,
                   0x12,
                   false,
                   510,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.WriteLightingFrame(b); },
                   {{56, 0},
                    {56, 56},
                    {56, 112},
                    {56, 168},
                    {56, 224},
                    {56, 280},
                    {56, 336},
                    {56, 392},
                    {56, 448},
                    {6, 504}}},
        LayoutCase{"StatusBlockIsOneReportAtAddress",
                   kWireless,
                   512,
                   0x1A,
                   true,
                   8,
                   0x40,
                   [](CommandChannel& ch, std::span<uint8_t> b) { return ch.ReadStatusBlock(b, 0x40); },
                   {{8, 0x40}}},
        LayoutCase{"BeginCarriesNothing",
                   kWired,
                   512,
                   0x01,
                   false,
                   0,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t>) { return ch.Begin(); },
                   {{0, 0}}},
        LayoutCase{"EndCarriesNothing",
                   kWireless,
                   512,
                   0x02,
                   false,
                   0,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t>) { return ch.End(); },
                   {{0, 0}}},
        LayoutCase{"HostLightingCarriesNothing",
                   kWired,
                   512,
                   0x1C,
                   false,
                   0,
                   0,
                   [](CommandChannel& ch, std::span<uint8_t>) { return ch.HostLightingOn(); },
                   {{0, 0}}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------------
// Which reply an exchange accepts.

struct ReplyCase {
    std::string name;
    // Selects which fake is scripted and talked to.
    int mode;
    std::vector<fake::Step> steps;
    int expected;
    // How many replies the channel must read before it stops.
    size_t reads;
};

class ReplyMatching : public ::testing::TestWithParam<ReplyCase> {};

// An echo of command 0x03 with two payload bytes, and a reply to command 0x07 that must never
// count as its answer.
const Bytes kAnswer = fake::Reply(0x03, 0, std::vector<uint8_t>{0xAB, 0xCD});
const Bytes kForeign = fake::Reply(0x07, 0, std::vector<uint8_t>{0xEE, 0xEE});

TEST_P(ReplyMatching, OnlyTheEchoIsTakenAsTheAnswer) {
    const ReplyCase& c = GetParam();
    ChannelRig rig(c.mode);
    rig.Current().Script(c.steps);
    std::array<uint8_t, 64> reply;
    // Filled with 0x5A so a partial copy shows. A failed exchange must leave all zeros.
    reply.fill(0x5A);

    EXPECT_EQ(rig.channel.Exchange(MakeCommandReport(0x03, 34), reply), c.expected);

    EXPECT_EQ(rig.Current().ReadCount(), c.reads);
    if (c.expected == result::kSuccess) {
        EXPECT_TRUE(std::equal(reply.begin(), reply.end(), kAnswer.begin()));
    } else {
        // Nothing of a reply to another command may pass for the answer.
        EXPECT_EQ(reply, (std::array<uint8_t, 64>{})) << "the caller got data from a failed exchange";
    }
    EXPECT_FALSE(rig.channel.Busy());
}

using fake::Answer;
using fake::TimeOut;

// One stale reply is skipped, but a second foreign one ends the exchange with no reply after two
// reads, and the scripted answer is never reached. A 0xAA reply means link lost only through the
// receiver; on the cable it is just foreign. A reply shorter than the 8-byte header counts as no
// reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyMatching,
    ::testing::Values(
        ReplyCase{"EchoAtOnce", kWired, {Answer(kAnswer)}, result::kSuccess, 1},
        ReplyCase{"StaleReplyIsSkipped", kWired, {Answer(kForeign), Answer(kAnswer)}, result::kSuccess, 2},
        ReplyCase{"TwoForeignRepliesFail",
                  kWired,
                  {Answer(kForeign), Answer(kForeign), Answer(kAnswer)},
                  result::kNoReply,
                  2},
        ReplyCase{"ReceiverSaysOutOfReach", kWireless, {Answer(fake::Reply(0xAA))}, result::kLinkLost, 1},
        ReplyCase{"OutOfReachAfterStaleReply",
                  kWireless,
                  {Answer(kForeign), Answer(fake::Reply(0xAA))},
                  result::kLinkLost,
                  2},
        ReplyCase{"OnCableAnAaReplyIsJustForeign",
                  kWired,
                  {Answer(fake::Reply(0xAA)), Answer(kAnswer)},
                  result::kSuccess,
                  2},
        ReplyCase{"NoReply", kWired, {TimeOut()}, result::kNoReply, 1},
        ReplyCase{"NoReplyAfterStaleReply", kWireless, {Answer(kForeign), TimeOut()}, result::kNoReply, 2},
        ReplyCase{"ReplyWithoutFullHeader",
                  kWired,
                  {Answer(Bytes(kAnswer.begin(), kAnswer.begin() + 7))},
                  result::kNoReply,
                  1}),
    [](const auto& info) { return info.param.name; });

// Payload starts at byte 8, so 8 requested bytes need a reply of at least 16. A 15-byte reply
// fails for both the memory read and the status block.
TEST(CommandChannel, ReadFailsWhenReplyHoldsFewerBytesThanItShouldCarry) {
    const struct {
        size_t replyBytes;
        int expected;
    } cases[] = {
        {8, result::kNoReply}, {15, result::kNoReply}, {16, result::kSuccess}, {64, result::kSuccess}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replyBytes);
        for (const bool statusBlock : {false, true}) {
            ChannelRig rig(kWired);
            const uint8_t command = statusBlock ? 0x1A : 0x05;
            Bytes reply = fake::Reply(command, 0, Bytes(56, 0x77));
            reply.resize(c.replyBytes);
            rig.wired->Script({Answer(reply)});
            std::vector<uint8_t> buffer(8, 0);
            const int r =
                statusBlock ? rig.channel.ReadStatusBlock(buffer, 0) : rig.channel.ReadMemory(buffer, 0);
            EXPECT_EQ(r, c.expected);
            if (r == result::kSuccess) {
                EXPECT_EQ(buffer, Bytes(8, 0x77));
            }
        }
    }
}

TEST(CommandChannel, ExchangePadsShortReportAndRefusesLongOne) {
    ChannelRig rig(kWired);
    rig.wired->SetResponder(fake::EchoWithPattern);
    std::array<uint8_t, 64> reply{};
    // The checksum field holds 0x0001, the sum of the command byte alone. Padded to 64 with zeros
    // this must equal MakeCommandReport(0x01).
    const uint8_t shortReport[] = {0x04, 0x01, 0x00, 0x01};
    EXPECT_EQ(rig.channel.Exchange(shortReport, reply), result::kSuccess);
    ASSERT_EQ(rig.wired->Writes().size(), 1u);
    const CommandReport begin = MakeCommandReport(0x01);
    EXPECT_EQ(rig.wired->Writes()[0], Bytes(begin.begin(), begin.end()));

    const Bytes tooLong(65, 0x04);
    // A report over 64 bytes is refused before anything is written.
    EXPECT_EQ(rig.channel.Exchange(tooLong, reply), result::kInvalidRequest);
    EXPECT_EQ(rig.wired->Writes().size(), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Failures.

TEST(CommandChannel, RefusalStatusEndsTransferAtThatChunk) {
    const struct {
        uint8_t status;
        int expected;
    } cases[] = {{0xFF, result::kStatusFF}, {0xFE, result::kStatusFE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        ChannelRig rig(kWired);
        rig.wired->Script({Answer(fake::Reply(0x06)), Answer(fake::Reply(0x06, c.status))});
        const Bytes data(200, 1);
        EXPECT_EQ(rig.channel.WriteMemory(data, 0), c.expected);
        EXPECT_EQ(rig.wired->Writes().size(), 2u);

        rig.wired->Script({Answer(fake::Reply(0x01, c.status))});
        EXPECT_EQ(rig.channel.Begin(), c.expected);
    }
}

struct RefusalCase {
    std::string name;
    std::function<void(ChannelRig&)> setup;
    std::function<int(CommandChannel&)> run;
    int expected;
};

class RefusedBeforeAnyRead : public ::testing::TestWithParam<RefusalCase> {};

// Each case must fail before touching the transport: no writes, no reads, and the channel not left
// busy.
TEST_P(RefusedBeforeAnyRead, ReturnsItsResultAndSendsNothing) {
    const RefusalCase& c = GetParam();
    ChannelRig rig(kWired);
    rig.wired->SetResponder(fake::EchoWithPattern);
    if (c.setup) c.setup(rig);
    EXPECT_EQ(c.run(rig.channel), c.expected);
    EXPECT_TRUE(rig.wired->Writes().empty());
    EXPECT_EQ(rig.wired->ReadCount(), 0u);
    EXPECT_FALSE(rig.channel.Busy());
}

int ReadMemory100(CommandChannel& ch) {
    std::vector<uint8_t> buffer(100);
    return ch.ReadMemory(buffer, 0);
}

// A closed or stopped channel gives no reply. A failing write or a closed transport gives write
// failed. A key table for bank 1 gives bad bank. A 511-byte table against the 512 transfer length,
// a status block over 56 bytes, and 100 bytes at 0xFFF0 (ending past 0xFFFF) are invalid requests.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedBeforeAnyRead,
    ::testing::Values(
        RefusalCase{"ChannelNotOpen", [](ChannelRig& r) { r.channel.SetOpen(false); }, ReadMemory100,
                    result::kNoReply},
        RefusalCase{"ChannelStopped", [](ChannelRig& r) { r.channel.SetStop(true); }, ReadMemory100,
                    result::kNoReply},
        RefusalCase{"LightingFrameOnClosedChannel", [](ChannelRig& r) { r.channel.SetOpen(false); },
                    [](CommandChannel& ch) { return ch.WriteLightingFrame(Bytes(30, 1)); }, result::kNoReply},
        RefusalCase{"WriteFails", [](ChannelRig& r) { r.wired->FailWrites(true); }, ReadMemory100,
                    result::kWriteFailed},
        RefusalCase{"LightingWriteFails", [](ChannelRig& r) { r.wired->FailWrites(true); },
                    [](CommandChannel& ch) { return ch.WriteLightingFrame(Bytes(30, 1)); },
                    result::kWriteFailed},
        RefusalCase{"TransportNotOpened", [](ChannelRig& r) { r.channel.WiredTransport().Close(); },
                    ReadMemory100, result::kWriteFailed},
        RefusalCase{"KeyTableForProfile1", nullptr,
                    [](CommandChannel& ch) { return ch.WriteKeyTable(Bytes(512, 1), 1); }, result::kBadBank},
        RefusalCase{"KeyTableShorterThanTransferLength", nullptr,
                    [](CommandChannel& ch) { return ch.WriteKeyTable(Bytes(511, 1), 0); },
                    result::kInvalidRequest},
        RefusalCase{"StatusBlockOver56Bytes", nullptr,
                    [](CommandChannel& ch) {
                        std::vector<uint8_t> buffer(57);
                        return ch.ReadStatusBlock(buffer, 0);
                    },
                    result::kInvalidRequest},
        RefusalCase{"OffsetsPast0xFFFF", nullptr,
                    [](CommandChannel& ch) { return ch.WriteMemory(Bytes(100, 1), 0xFFF0); },
                    result::kInvalidRequest}),
    [](const auto& info) { return info.param.name; });

// Begin against a foreign reply then silence makes three transport calls (one write and two
// reads), and each gets the mode's time-out: 1000 ms wired, 5000 ms wireless. A 30-byte lighting
// frame is one write and one read.
TEST(CommandChannel, EveryWriteAndReadIsBoundedByTheModesTimeOut) {
    using std::chrono::milliseconds;
    const struct {
        int mode;
        milliseconds timeout;
    } cases[] = {{kWired, milliseconds(1000)}, {kWireless, milliseconds(5000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ChannelRig rig(c.mode);
        rig.Current().Script({Answer(kForeign), TimeOut()});
        EXPECT_EQ(rig.channel.Begin(), result::kNoReply);
        EXPECT_EQ(rig.Current().Timeouts(), std::vector<milliseconds>(3, c.timeout));
    }
    ChannelRig rig(kWired);
    rig.wired->SetResponder(fake::EchoWithPattern);
    EXPECT_EQ(rig.channel.WriteLightingFrame(Bytes(30, 1)), result::kSuccess);
    EXPECT_EQ(rig.wired->Timeouts(), std::vector<milliseconds>(2, milliseconds(1000)));
}

// ---------------------------------------------------------------------------------------------------
// Link query and lighting frames.

TEST(CommandChannel, WirelessLinkQuery) {
    const struct {
        std::string name;
        int mode;
        std::vector<fake::Step> steps;
        bool up;
        size_t writes;
    } cases[] = {
        {"CableCountsAsUp", kWired, {}, true, 0},
        {"ReceiverHearsDevice", kWireless, {Answer(fake::Reply(0xAA, 0, Bytes{0xFF}))}, true, 1},
        {"ReceiverLostDevice", kWireless, {Answer(fake::Reply(0xAA, 0, Bytes{0x00}))}, false, 1},
        {"RefusedQuery", kWireless, {Answer(fake::Reply(0xAA, 0xFE, Bytes{0xFF}))}, false, 1},
        {"NoAnswer", kWireless, {TimeOut()}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelRig rig(c.mode);
        rig.Current().Script(c.steps);
        EXPECT_EQ(rig.channel.QueryWirelessLink(), c.up);
        const auto writes = rig.receiver->Writes();
        ASSERT_EQ(writes.size(), c.writes);
        if (!writes.empty()) {
            EXPECT_EQ(writes[0][3], 0xAA);
        }
        EXPECT_TRUE(rig.wired->Writes().empty());
    }
}

// A 510-byte frame is ten 56-byte chunks. Any reply is accepted, even one for command 0x00. A 0xFF
// status stops after the first chunk, and no reply stops after one write. In wireless mode nothing
// is sent at all, yet the call succeeds.
TEST(CommandChannel, LightingFrameTakesAnyReplyAndStopsOnFailure) {
    const Bytes frame(510, 0x42);
    const struct {
        std::string name;
        int mode;
        std::function<Bytes(std::span<const uint8_t>)> responder;
        int expected;
        size_t writes;
    } cases[] = {
        {"NoEchoCheck", kWired, [](auto) { return fake::Reply(0x00); }, result::kSuccess, 10},
        {"RefusedChunk", kWired, [](auto) { return fake::Reply(0x12, 0xFF); }, result::kStatusFF, 1},
        {"NoReply", kWired, nullptr, result::kNoReply, 1},
        {"ReceiverSendsNothing", kWireless, fake::EchoWithPattern, result::kSuccess, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelRig rig(c.mode);
        rig.wired->SetResponder(c.responder);
        rig.receiver->SetResponder(c.responder);
        EXPECT_EQ(rig.channel.WriteLightingFrame(frame), c.expected);
        EXPECT_EQ(rig.wired->Writes().size(), c.writes);
        EXPECT_TRUE(rig.receiver->Writes().empty());
    }
}

} // namespace
} // namespace talonyx
