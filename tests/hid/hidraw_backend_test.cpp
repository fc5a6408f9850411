#include "hid/hidraw_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "hid/fixtures/descriptors.h"
#include "hid/hid_interface.h"
#include "hid/hidraw_device.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::vector<uint8_t> kHeadsetDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, // vendor collection, no report ids
    0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, //
    0x09, 0x02, 0x95, 0x20, 0x91, 0x02, 0xC0,
};

std::string Bytes(const std::vector<uint8_t>& d) {
    return {d.begin(), d.end()};
}

// A sysfs and /dev lookalike: class/hidraw/<node>/device links to a HID device folder below a USB
// interface folder below a USB device folder, as the kernel lays them out.
class HidrawFixture : public ::testing::Test {
protected:
    fs::path Sys() const { return dir_ / "sys"; }
    fs::path Dev() const { return dir_ / "dev"; }

    struct Node {
        int number;
        std::optional<std::string> uevent;
        std::vector<uint8_t> descriptor;
        std::optional<int> interfaceNumber; // none: not on a USB interface (Bluetooth, uhid)
    };

    void AddNode(const Node& node) {
        const std::string name = "hidraw" + std::to_string(node.number);
        fs::path parent = Sys() / "devices" / ("usb-" + name);
        dir_.Write(fs::relative(parent / "bcdDevice", dir_.path()).string(), "0105\n");
        if (node.interfaceNumber) {
            parent /= "1-1:1." + std::to_string(*node.interfaceNumber);
            char text[8];
            std::snprintf(text, sizeof text, "%02x\n", *node.interfaceNumber);
            dir_.Write(fs::relative(parent / "bInterfaceNumber", dir_.path()).string(), text);
        }
        const fs::path device = parent / "0003:320F:5055.0001";
        fs::create_directories(device);
        if (node.uevent) dir_.Write(fs::relative(device / "uevent", dir_.path()).string(), *node.uevent);
        dir_.Write(fs::relative(device / "report_descriptor", dir_.path()).string(), Bytes(node.descriptor));
        fs::create_directories(Sys() / "class" / "hidraw" / name);
        fs::create_directory_symlink(device, Sys() / "class" / "hidraw" / name / "device");
        fs::create_directories(Dev());
        // A FIFO stands in for the character device: it can be opened, polled and written to.
        ASSERT_EQ(mkfifo((Dev() / name).c_str(), 0600), 0);
    }

    void AddKeyboard(int number = 3) {
        AddNode({number, "DRIVER=hid-generic\nHID_ID=0003:0000320F:00005055\nHID_NAME=kb\n",
                 test::kKeyboardInterface1, 1});
    }

    std::string NodePath(int number) const { return (Dev() / ("hidraw" + std::to_string(number))).string(); }

    // Sends `bytes` as one report into a FIFO node.
    void Send(int number, const std::vector<uint8_t>& bytes) {
        const int fd = open(NodePath(number).c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
    }

    test::TempDir dir_;
};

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

TEST_F(HidrawFixture, ExistsFollowsTheNodeAndItsIdentity) {
    AddKeyboard(3);
    auto backend = MakeHidrawBackend(Sys(), Dev() / ""); // a trailing slash names the same folder
    const std::string path = "hidraw:" + NodePath(3) + "?vid_320F&pid_5055&mi_01&col04";
    EXPECT_TRUE(backend->Exists(path));

    // Another device took the node number.
    const fs::path uevent = fs::canonical(Sys() / "class/hidraw/hidraw3/device") / "uevent";
    dir_.Write(fs::relative(uevent, dir_.path()).string(), "HID_ID=0003:0000320F:0000221C\n");
    EXPECT_FALSE(backend->Exists(path));
    EXPECT_FALSE(backend->Open(path, {}));
    dir_.Write(fs::relative(uevent, dir_.path()).string(), "HID_ID=0003:0000320F:00005055\n");
    EXPECT_TRUE(backend->Exists(path));

    fs::remove(NodePath(3));
    EXPECT_FALSE(backend->Exists(path));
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
