#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/list_devices.h"
#include "emulator/emu_kind.h"
#include "emulator/emulator.h"
#include "hid/hid_backend.h"

namespace {

constexpr const char* kUsage =
    "usage: talonyx --list-devices [--emulate KINDS]\n"
    "  --list-devices   run one device discovery pass and list the interfaces found\n"
    "  --emulate KINDS  attach emulated devices: a comma list of keyboard,\n"
    "                   keyboard-receiver, mouse, mouse-receiver, mousepad, headset, or all\n";

struct Options {
    bool listDevices = false;
    std::optional<std::string> emulate;
    std::optional<int> exitCode; // set when the command line alone decides the outcome
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list-devices") {
            options.listDevices = true;
        } else if (arg == "--emulate" && i + 1 < argc) {
            options.emulate = argv[++i];
        } else if (arg.starts_with("--emulate=")) {
            options.emulate = std::string(arg.substr(std::strlen("--emulate=")));
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            options.exitCode = 0;
            return options;
        } else {
            std::cerr << "talonyx: unknown option '" << arg << "'\n" << kUsage;
            options.exitCode = 2;
            return options;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (options.exitCode) return *options.exitCode;

    talonyx::emu::Emulator emulator;
    if (options.emulate) {
        std::string error;
        const auto kinds = talonyx::emu::ParseEmulateOption(*options.emulate, error);
        if (!kinds) {
            std::cerr << "talonyx: " << error << '\n';
            return 2;
        }
        emulator.PlugKinds(*kinds);
        talonyx::HidBackends::System().Add(emulator.Backend());
    }

    if (options.listDevices) {
        talonyx::ListDevices(talonyx::HidBackends::System(), std::cout);
        talonyx::HidBackends::System().Remove("emu");
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
