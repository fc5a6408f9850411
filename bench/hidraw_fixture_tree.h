#pragma once
// A sysfs and /dev lookalike with `count` hidraw nodes for the discovery benchmarks: node 0 is a
// supported keyboard interface, the others are plain mice, as on a desktop with many HID devices.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "hid/fixtures/descriptors.h"

namespace bench {

namespace fs = std::filesystem;

class HidrawFixtureTree {
public:
    explicit HidrawFixtureTree(int count) {
        char pattern[] = "/tmp/talonyx-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        for (int n = 0; n < count; ++n)
            Add(n);
    }
    ~HidrawFixtureTree() { fs::remove_all(root_); }
    HidrawFixtureTree(const HidrawFixtureTree&) = delete;
    HidrawFixtureTree& operator=(const HidrawFixtureTree&) = delete;

    fs::path Sys() const { return root_ / "sys"; }
    fs::path Dev() const { return root_ / "dev"; }

    // A node as the kernel lays it out; each call makes a new HID device folder, as a re-plug does.
    void Add(int n) {
        const std::string name = "hidraw" + std::to_string(n);
        const fs::path usb = Sys() / "devices" / ("usb" + std::to_string(n));
        const fs::path interface = usb / "1-1:1.1";
        char hidName[32];
        std::snprintf(hidName, sizeof hidName, "0003:%s.%04X", n == 0 ? "320F:5055" : "046D:C077", ++added_);
        const fs::path device = interface / hidName;
        fs::create_directories(device);
        Write(usb / "bcdDevice", "0105\n");
        Write(interface / "bInterfaceNumber", "01\n");
        Write(device / "uevent",
              n == 0 ? "HID_ID=0003:0000320F:00005055\n" : "HID_ID=0003:0000046D:0000C077\n");
        const auto& descriptor = n == 0 ? talonyx::test::kKeyboardInterface1 : talonyx::test::kMouse;
        Write(device / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        fs::create_directories(Sys() / "class" / "hidraw" / name);
        fs::create_directory_symlink(device, Sys() / "class" / "hidraw" / name / "device");
        fs::create_directories(Dev());
        mkfifo((Dev() / name).c_str(), 0600);
    }

    void Remove(int n) {
        const std::string name = "hidraw" + std::to_string(n);
        fs::remove_all(Sys() / "class" / "hidraw" / name);
        fs::remove(Dev() / name);
    }

private:
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    fs::path root_;
    int added_ = 0;
};

} // namespace bench
