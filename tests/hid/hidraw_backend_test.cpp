#include "hid/hidraw_backend.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "hid/fixtures/descriptors.h"
#include "hid/hid_interface.h"
#include "hid/hidraw_device.h"
#include "hid/hidraw_fixture.h"
#include "hid/hidraw_node.h"
#include "hid/hidraw_reader.h"
#include "support/thread_wakeups.h"

namespace talonyx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Bytes;
using test::HidrawFixture;
using test::kHeadsetDescriptor;

TEST_F(HidrawFixture, EnumeratesOnePathPerTopLevelCollectionAndSkipsBrokenNodes) {
    AddKeyboard(3);
    AddNode({1, "HID_ID=0003:00000C76:00001A10\n", kHeadsetDescriptor, 3});
    AddNode({2, std::nullopt, kHeadsetDescriptor, 0});                      // no uevent
    AddNode({4, "HID_ID=0003:0000320F:00005055\n", {0x05, 0x01, 0xA1}, 2}); // descriptor cut short
    AddNode({5, "HID_ID=garbage\n", kHeadsetDescriptor, 0});                // unreadable identity
    AddNode({12, "HID_ID=0005:0000320F:0000221C\n", kHeadsetDescriptor, std::nullopt}); // no USB interface

    auto backend = MakeHidrawBackend(Sys(), Dev());
    std::vector<std::string> paths;
    ASSERT_TRUE(backend->Enumerate(paths));
    const std::string kb = "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col0";
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "hidraw:" + NodePath(1) + "?vid_0C76&pid_1A10&mi_03",
                         kb + "1",
                         kb + "2",
                         kb + "3",
                         kb + "4",
                         "hidraw:" + NodePath(12) + "?vid_320F&pid_221C",
                     }));
}

TEST_F(HidrawFixture, MachineWithoutHidrawNodesGivesAnEmptyList) {
    HidBackends backends;
    backends.Add(MakeHidrawBackend(Sys(), Dev())); // not even a class/hidraw folder
    HidInterface hid(backends);
    ASSERT_TRUE(hid.EnumerateInterfaces());
    EXPECT_EQ(hid.NextInterfacePath(), nullptr);
}

TEST_F(HidrawFixture, OpenReportsTheCollectionOfThePathAndChecksIdentity) {
    AddKeyboard(3);
    AddNode({1, "HID_ID=0003:00000C76:00001A10\n", kHeadsetDescriptor, 3});
    auto backend = MakeHidrawBackend(Sys(), Dev());
    const std::string kb = "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01";

    auto consumer = backend->Open(kb + "&col03", {});
    ASSERT_TRUE(consumer);
    EXPECT_EQ(consumer->Collection().usagePage, 0x0C);
    EXPECT_EQ(consumer->Collection().usage, 0x01);
    EXPECT_EQ(consumer->Attributes().vendorId, 0x320F);
    EXPECT_EQ(consumer->Attributes().productId, 0x5055);
    EXPECT_EQ(consumer->Attributes().version, 0x0105);
    auto vendor = backend->Open(kb + "&col04", {});
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->Collection().usagePage, 0xFF1C);
    EXPECT_EQ(vendor->Collection().input.byteLength, 64);
    EXPECT_TRUE(backend->Open("hidraw:" + NodePath(1) + "?vid_0C76&pid_1A10&mi_03", {}));

    const std::string wrong[] = {
        kb + "&col05",                                              // no such collection
        kb,                                                         // several collections, none named
        "hidraw:" + NodePath(3) + "?vid_320F&pid_5056&mi_01&col03", // another product
        "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_02&col03", // another interface
        "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&col03",       // interface number left out
        "hidraw:" + NodePath(1) + "?vid_0C76&pid_1A10&mi_03&col01", // single collection named
        "hidraw:" + NodePath(7) + "?vid_320F&pid_5055&mi_01&col03", // no such node
        "hidraw:" + (dir_ / "hidraw3").string() + "?vid_320F&pid_5055&mi_01&col03", // outside /dev
        "emu:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col03",
    };
    for (const auto& path : wrong) {
        EXPECT_FALSE(backend->Open(path, {})) << path;
        EXPECT_FALSE(backend->Exists(path)) << path;
    }
}

TEST_F(HidrawFixture, ExistsFollowsTheNodeAndTheDeviceBehindIt) {
    AddKeyboard(3);
    auto backend = MakeHidrawBackend(Sys(), Dev() / ""); // a trailing slash names the same folder
    const std::string path = "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col04";
    EXPECT_TRUE(backend->Exists(path));

    // Another device took the node number: its own device folder, no event needed to notice it.
    RemoveNode(3);
    AddMouse(3);
    EXPECT_FALSE(backend->Exists(path));
    EXPECT_FALSE(backend->Open(path, {}));
    RemoveNode(3);
    AddKeyboard(3);
    EXPECT_TRUE(backend->Exists(path));

    fs::remove(NodePath(3));
    EXPECT_FALSE(backend->Exists(path));
}

// What sysfs says of a node is read once; it is read again when an event names the node or another
// device stands behind the name, and a node that went reports its paths as removed.
TEST_F(HidrawFixture, NodesAreReadOnceUntilAnEventOrANewDeviceSaysOtherwise) {
    AddKeyboard(3);
    AddMouse(5);
    auto events = std::make_unique<test::PipeEvents>();
    const int eventFd = events->WriteFd();
    auto backend = MakeHidrawBackend(Sys(), Dev(), std::move(events));
    EXPECT_GE(backend->ChangeFd(), 0);
    const auto list = [&] {
        backend->DrainChanges();
        std::vector<std::string> paths;
        EXPECT_TRUE(backend->Enumerate(paths));
        return paths.size();
    };
    const auto removed = [&] {
        std::vector<std::string> paths;
        backend->TakeRemoved(paths);
        return paths;
    };
    ASSERT_EQ(list(), 8u);

    // The files are gone, the cached reading stands: nothing says the devices changed.
    const auto device3 = fs::canonical(Sys() / "class/hidraw/hidraw3/device");
    fs::remove(device3 / "uevent");
    fs::remove(device3 / "report_descriptor");
    EXPECT_EQ(list(), 8u);
    EXPECT_TRUE(removed().empty());

    // An event about hidraw3 makes it read again; unreadable now, it lists nothing and is removed.
    ASSERT_EQ(write(eventFd, "hidraw3\n", 8), 8);
    EXPECT_EQ(list(), 4u);
    const auto gone = removed();
    ASSERT_EQ(gone.size(), 4u);
    EXPECT_EQ(gone[3], "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col04");

    // An event about a node that reads the same (it raced with a listing) removes nothing.
    ASSERT_EQ(write(eventFd, "hidraw5\nhidraw9\n", 16), 16);
    AddMouse(9);
    EXPECT_EQ(list(), 8u);
    EXPECT_TRUE(removed().empty());

    // A device plugged out and in again between two listings is a removal, even on the same paths.
    RemoveNode(9);
    AddMouse(9);
    EXPECT_EQ(list(), 8u);
    EXPECT_EQ(removed().size(), 4u);
    RemoveNode(9);
    EXPECT_EQ(list(), 4u);
    EXPECT_EQ(removed().size(), 4u);
}

// Every open file descriptor of this process that refers to `file`.
int OpenCount(const fs::path& file) {
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        if (fs::read_symlink(it->path(), ec) == file) ++count;
    return count;
}

TEST_F(HidrawFixture, CollectionsOfOneNodeShareOneOpenNodeAndGetTheirOwnReports) {
    AddKeyboard(3);
    auto backend = MakeHidrawBackend(Sys(), Dev());
    const std::string kb = "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01";
    auto consumer = backend->Open(kb + "&col03", {});
    auto vendor = backend->Open(kb + "&col04", {});
    ASSERT_TRUE(consumer && vendor);
    EXPECT_EQ(OpenCount(NodePath(3)), 1);

    std::vector<uint8_t> buffer(64);
    std::vector<uint8_t> reply(64, 0xAA);
    reply[0] = 0x04;
    // The FIFO keeps no report boundaries: each report is taken before the next one is sent.
    Send(3, reply);
    ASSERT_EQ(vendor->Read(buffer, 1000ms).bytes, 64u);
    Send(3, {0x03, 0x01, 0x04});
    ASSERT_EQ(consumer->Read(buffer, 1000ms).bytes, 3u);
    EXPECT_EQ(buffer[2], 0x04);
    EXPECT_EQ(consumer->Read(buffer, 0ms).status, HidIo::TimedOut);
    EXPECT_EQ(vendor->Read(buffer, 0ms).status, HidIo::TimedOut);

    // The node stays open while a handle is left, and is opened anew once all have gone.
    consumer.reset();
    Send(3, reply);
    EXPECT_EQ(vendor->Read(buffer, 1000ms).bytes, 64u);
    vendor.reset();
    // The I/O thread may still hold the node for the report it has just routed; it lets go at once after.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (OpenCount(NodePath(3)) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(OpenCount(NodePath(3)), 0);
    EXPECT_TRUE(backend->Open(kb + "&col03", {}));
}

TEST_F(HidrawFixture, ReadTimesOutAndTheInterfaceStaysUsable) {
    AddKeyboard(3);
    HidBackends backends;
    backends.Add(MakeHidrawBackend(Sys(), Dev()));
    HidInterface hid(backends);
    ASSERT_TRUE(
        hid.Open("hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col03", true, false, true, false));
    EXPECT_EQ(hid.InputReportLength(), 3);

    uint8_t buffer[64] = {};
    size_t bytes = 99;
    const auto start = Clock::now();
    EXPECT_FALSE(hid.ReadReport(buffer, sizeof buffer, &bytes, 1000));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(bytes, 0u);
    EXPECT_GE(waited, 950ms);
    EXPECT_LT(waited, 3000ms);

    Send(3, {0x03, 0x01, 0x04});
    ASSERT_TRUE(hid.ReadReport(buffer, sizeof buffer, &bytes, 1000));
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(buffer[2], 0x04);
}

TEST_F(HidrawFixture, CloseFromAnotherThreadWakesAReadWithoutTimeOut) {
    AddKeyboard(3);
    HidBackends backends;
    backends.Add(MakeHidrawBackend(Sys(), Dev()));
    HidInterface hid(backends);
    ASSERT_TRUE(
        hid.Open("hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col03", true, false, true, false));

    bool result = true;
    Clock::time_point returned;
    std::thread reader([&] {
        uint8_t buffer[8];
        size_t bytes = 0;
        result = hid.ReadReport(buffer, sizeof buffer, &bytes, HidInterface::kInfinite);
        returned = Clock::now();
    });
    std::this_thread::sleep_for(200ms);
    const auto closed = Clock::now();
    hid.Close();
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_LT(returned - closed, 1000ms);
}

// The fd-level device on a socket pair: one report per datagram, like a hidraw node.
class HidrawDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        ours_ = fds[0];
        peer_ = fds[1];
    }
    void TearDown() override {
        if (peer_ >= 0) close(peer_);
    }

    std::shared_ptr<HidrawDevice> Adopt(const std::vector<uint8_t>& descriptor, size_t collection) {
        return HidrawDevice::Adopt(ours_, {0x320F, 0x5055, 0},
                                   ParseReportDescriptor(descriptor).value().at(collection));
    }
    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::vector<uint8_t> Receive() {
        std::vector<uint8_t> bytes(256);
        const ssize_t n = read(peer_, bytes.data(), bytes.size());
        bytes.resize(n < 0 ? 0 : size_t(n));
        return bytes;
    }

    int ours_ = -1;
    int peer_ = -1;
};

// Two collections of one node, the way the program opens commands and notifications.
TEST_F(HidrawDeviceTest, ACommandReplyDoesNotWakeTheNotificationReader) {
    auto reader = HidrawReader::Start();
    auto node = std::make_shared<HidrawNode>(ours_, true);
    const auto collections = ParseReportDescriptor(test::kKeyboardInterface1).value();
    auto commands = HidrawDevice::Open(reader, node, {}, collections.at(3));
    auto notifications = HidrawDevice::Open(reader, node, {}, collections.at(2));
    ASSERT_TRUE(commands && notifications);

    std::atomic<pid_t> tid{0};
    HidIo io;
    std::vector<uint8_t> notice(64);
    std::thread waiter([&] {
        tid = test::CurrentThreadId();
        io = notifications->Read(notice, 10000ms);
    });
    ASSERT_TRUE(test::WaitUntilSleeping(tid));
    const long before = test::VoluntarySwitches(tid);

    std::vector<uint8_t> reply(64, 0x5A), buffer(64);
    reply[0] = 0x04;
    for (int i = 0; i < 50; ++i) {
        Send(reply);
        ASSERT_EQ(commands->Read(buffer, 1000ms).bytes, 64u);
        ASSERT_TRUE(test::WaitUntilSleeping(tid)); // a woken reader is counted once it sleeps again
    }
    EXPECT_LE(test::VoluntarySwitches(tid) - before, 1); // not once per reply
    Send({0x03, 0xE9, 0x00});
    waiter.join();
    ASSERT_TRUE(io.ok());
    EXPECT_EQ(std::vector<uint8_t>(notice.begin(), notice.begin() + io.bytes),
              (std::vector<uint8_t>{3, 0xE9, 0}));
    EXPECT_EQ(commands->Read(buffer, 0ms).status, HidIo::TimedOut);
}

TEST_F(HidrawDeviceTest, ClosingOneHandleLeavesTheOthersAndTheNodesEndWakesThemAll) {
    auto reader = HidrawReader::Start();
    auto node = std::make_shared<HidrawNode>(ours_, true);
    const auto collections = ParseReportDescriptor(test::kKeyboardInterface1).value();
    auto system = HidrawDevice::Open(reader, node, {}, collections.at(0));
    auto consumer = HidrawDevice::Open(reader, node, {}, collections.at(2));
    auto vendor = HidrawDevice::Open(reader, node, {}, collections.at(3));
    ASSERT_TRUE(system && consumer && vendor);

    // One handle closed while another waits: the waiting one still gets its report.
    HidIo got;
    std::thread waiter([&] {
        std::vector<uint8_t> buffer(64);
        got = consumer->Read(buffer, 5000ms);
    });
    std::this_thread::sleep_for(50ms);
    system->Abort();
    system.reset();
    Send({0x01, 0x01});
    Send({0x03, 0x01, 0x04});
    waiter.join();
    EXPECT_EQ(got.bytes, 3u);

    // The node goes while two handles wait without limit: both wake with an error.
    HidIo a, b;
    std::thread first([&] {
        std::vector<uint8_t> buffer(64);
        a = consumer->Read(buffer, -1ms);
    });
    std::thread second([&] {
        std::vector<uint8_t> buffer(64);
        b = vendor->Read(buffer, -1ms);
    });
    std::this_thread::sleep_for(50ms);
    close(peer_);
    peer_ = -1;
    first.join();
    second.join();
    EXPECT_EQ(a.status, HidIo::Failed);
    EXPECT_EQ(b.status, HidIo::Failed);
}

TEST_F(HidrawDeviceTest, ReadsOnlyReportsOfItsCollection) {
    auto consumer = Adopt(test::kKeyboardInterface1, 2);
    std::vector<uint8_t> vendor(64, 0xAA);
    vendor[0] = 0x04;
    Send(vendor);
    Send({0x01, 0x02});
    Send({0x03, 0x01, 0x04});

    std::vector<uint8_t> buffer(64);
    const HidIo io = consumer->Read(buffer, 1000ms);
    ASSERT_TRUE(io.ok());
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + io.bytes),
              (std::vector<uint8_t>{3, 1, 4}));
    EXPECT_EQ(consumer->Read(buffer, 0ms).status, HidIo::TimedOut); // the others were dropped
}

TEST_F(HidrawDeviceTest, UnnumberedReportsGetAZeroIdInFrontAndWritesGoOutAsGiven) {
    auto headset = Adopt(kHeadsetDescriptor, 0);
    Send({0x11, 0x22});
    std::vector<uint8_t> buffer(64);
    const HidIo io = headset->Read(buffer, 1000ms);
    ASSERT_TRUE(io.ok());
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + io.bytes),
              (std::vector<uint8_t>{0, 0x11, 0x22}));

    // hidraw takes an unnumbered report with its 0 in front and drops the 0 itself.
    const std::vector<uint8_t> report = {0x00, 0x00, 0x33};
    EXPECT_EQ(headset->Write(report, 1000ms).bytes, 3u);
    EXPECT_EQ(Receive(), report);
    // A descriptor that knows no set-output-report request falls back to a write.
    EXPECT_TRUE(headset->SetOutputReport(report).ok());
    EXPECT_EQ(Receive(), report);
}

TEST_F(HidrawDeviceTest, AbortWakesAWaitingReadAndFailsEveryLaterCall) {
    auto device = Adopt(test::kKeyboardInterface1, 3);
    HidIo io;
    std::thread reader([&] {
        std::vector<uint8_t> buffer(64);
        io = device->Read(buffer, -1ms);
    });
    std::this_thread::sleep_for(100ms);
    device->Abort();
    reader.join();
    EXPECT_EQ(io.status, HidIo::Aborted);

    std::vector<uint8_t> buffer(64, 0x04);
    Send(buffer);
    EXPECT_EQ(device->Read(buffer, 1000ms).status, HidIo::Aborted);
    EXPECT_EQ(device->Write(buffer, 1000ms).status, HidIo::Aborted);
    EXPECT_EQ(device->SetOutputReport(buffer).status, HidIo::Aborted);
}

TEST_F(HidrawDeviceTest, VanishedDeviceFailsTheWaitingRead) {
    auto device = Adopt(test::kKeyboardInterface1, 3);
    HidIo io;
    std::thread reader([&] {
        std::vector<uint8_t> buffer(64);
        io = device->Read(buffer, 5000ms);
    });
    std::this_thread::sleep_for(100ms);
    close(peer_);
    peer_ = -1;
    reader.join();
    EXPECT_EQ(io.status, HidIo::Failed);
    std::vector<uint8_t> report(64, 0x04);
    EXPECT_EQ(device->Write(report, 1000ms).status, HidIo::Failed);
}

} // namespace
} // namespace talonyx
