#pragma once
// A sysfs and /dev lookalike for the hidraw backend, and a fake source of its hotplug events.
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "hid/fixtures/descriptors.h"
#include "hid/hidraw_backend.h"
#include "support/temp_dir.h"

namespace talonyx::test {

namespace fs = std::filesystem;

// Stands in for the udev monitor: the test writes one node name per line into a pipe.
class PipeEvents : public HidrawEvents {
public:
    PipeEvents() {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            readFd_ = fds[0];
            writeFd_ = fds[1];
        }
    }
    ~PipeEvents() override {
        close(readFd_);
        close(writeFd_);
    }
    int Fd() const override { return readFd_; }
    void Read(std::vector<std::string>& nodes) override {
        char chunk[256];
        for (ssize_t n; (n = read(readFd_, chunk, sizeof chunk)) > 0;)
            pending_.append(chunk, size_t(n));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            nodes.push_back(pending_.substr(0, end));
    }
    // Written from the test's side; the backend owns the reading side.
    int WriteFd() const { return writeFd_; }

private:
    int readFd_ = -1, writeFd_ = -1;
    std::string pending_;
};

inline const std::vector<uint8_t> kHeadsetDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, // vendor collection, no report ids
    0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, //
    0x09, 0x02, 0x95, 0x20, 0x91, 0x02, 0xC0,
};

inline std::string Bytes(const std::vector<uint8_t>& d) {
    return {d.begin(), d.end()};
}

// A sysfs and /dev lookalike: class/hidraw/<node>/device links to a HID device folder below a USB
// interface folder below a USB device folder, as the kernel lays them out. Every device added gets a
// HID device folder of its own, numbered like the kernel numbers them, so a node that is removed and
// added again points elsewhere.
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
        char hidName[32];
        std::snprintf(hidName, sizeof hidName, "0003:320F:5055.%04X", ++devicesAdded_);
        const fs::path device = parent / hidName;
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

    void AddMouse(int number) {
        AddNode({number, "HID_ID=0003:0000320F:0000221C\n", test::kKeyboardInterface1, 1});
    }

    // The node and its class entry go; the device folder stays, as one that is being torn down.
    void RemoveNode(int number) {
        const std::string name = "hidraw" + std::to_string(number);
        fs::remove_all(Sys() / "class" / "hidraw" / name);
        fs::remove(Dev() / name);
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
    int devicesAdded_ = 0;
};

} // namespace talonyx::test
