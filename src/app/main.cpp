/*
 * Entry point of the program. A first argument of "ctl" goes straight to the command client.
 * Otherwise the command line becomes Options, which can end the run at once (version, help, an
 * unknown option). When asked, emulated devices are plugged in and their backend is added to the
 * system backends before the program either does one device-listing pass or runs in full. The
 * "emu" backend is removed again before main returns on either path.
 */
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_devices.h"
#include "app/startup.h"
#include "emulator/emu_kind.h"
#include "emulator/emulator.h"
#include "emulator/static_start.h"
#include "emulator/usb_device.h"
#include "hid/hid_backend.h"
#include "net/app_version.h"
#include "platform/device_ctl.h"
#include "platform/folders.h"

namespace {

// Printed by --help, and after the message for an unknown option.
constexpr const char* kUsage =
    "usage: talonyx [--emulate KINDS] [--hidden | --list-devices | --screenshots DIR]\n"
    "       talonyx ctl COMMAND ...   (list, profile, lighting, battery; 'talonyx ctl --help')\n"
    "Configures TALONYX keyboards, mice, mouse pads and headsets.\n"
    "  (no option)       open the main window\n"
    "  --hidden          start with the window in the tray (minimised without a tray)\n"
    "  --list-devices    run one device discovery pass and list the interfaces found; exits with 1\n"
    "                    when a supported device is there that this user may not open\n"
    "  --screenshots DIR write a PNG of every window into DIR, then end\n"
    "  --emulate KINDS   attach emulated devices: a comma list of keyboard,\n"
    "                    keyboard-receiver, mouse, mouse-receiver, mousepad, headset, or all\n"
    "  --emulate-static  the emulated devices start on their static effect\n"
    "  --version         print the version and end\n"
    "  -h, --help        print this help and end\n"
    "  ctl COMMAND ...   ask the running program: list its devices, switch a profile, change the\n"
    "                    lighting, read a battery (no window is opened)\n";

struct Options {
    bool listDevices = false;
    bool hidden = false;
    bool emulateStatic = false;
    std::optional<std::string> emulate;
    std::optional<std::string> screenshots;
    std::optional<int> exitCode; // set when the command line alone decides the outcome
};

// Arguments are read left to right, and a repeated option overwrites the earlier one. The first
// --version, --help or unknown argument stops the scan, so "--help --bogus" prints the help and
// gives 0. A bare "--emulate" as the last argument has no value, falls through to the unknown
// branch and gives 2.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list-devices") {
            options.listDevices = true;
        } else if (arg == "--hidden") {
            options.hidden = true;
        } else if (arg == "--emulate-static") {
            options.emulateStatic = true;
        } else if (arg == "--emulate" && i + 1 < argc) {
            options.emulate = argv[++i];
        } else if (arg.starts_with("--emulate=")) {
            // The prefix is 10 characters, so "--emulate=mouse" gives "mouse"; "--emulate=" alone
            // gives an empty string, which ParseEmulateOption judges.
            options.emulate = std::string(arg.substr(std::strlen("--emulate=")));
        } else if (arg == "--screenshots" && i + 1 < argc) {
            options.screenshots = argv[++i];
        } else if (arg.starts_with("--screenshots=")) {
            options.screenshots = std::string(arg.substr(std::strlen("--screenshots=")));
        } else if (arg == "--version") {
            std::cout << "talonyx " << talonyx::ApplicationVersion() << '\n';
            options.exitCode = 0;
            return options;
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
    // The command line client needs nothing of the program but the bus.
    if (argc >= 2 && std::string_view(argv[1]) == "ctl")
        return talonyx::RunDeviceCtl(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    // Runs only after the "ctl" check, so that word never reaches the parser as an unknown option.
    const Options options = ParseOptions(argc, argv);
    if (options.exitCode) return *options.exitCode;

    talonyx::emu::Emulator emulator;
    if (options.emulate) {
        std::string error;
        // A bad list of kinds exits with 2, the same code as an unknown option.
        const auto kinds = talonyx::emu::ParseEmulateOption(*options.emulate, error);
        if (!kinds) {
            std::cerr << "talonyx: " << error << '\n';
            return 2;
        }
        // Trying the program must not change the profiles of the user's real devices of the same model.
        talonyx::UseEmulatedUserFolders(true);
        // --emulate-static alone changes nothing, because it only acts on devices plugged in here.
        for (const auto& device : emulator.PlugKinds(*kinds))
            if (options.emulateStatic) talonyx::emu::StartOnStaticEffect(*device->Firmware());
        // Added before the listing or the program starts, so discovery sees the emulated
        // interfaces on its first pass.
        talonyx::HidBackends::System().Add(emulator.Backend());
    }

    if (options.listDevices) {
        const auto listed = talonyx::ListDevices(talonyx::HidBackends::System(), std::cout);
        // The emulated backend is taken out again before the exit code is returned.
        talonyx::HidBackends::System().Remove("emu");
        return listed.denied > 0 ? 1 : 0; // a device is there that the user cannot use yet
    }
    talonyx::StartupOptions startup;
    if (options.screenshots) startup.screenshotFolder = *options.screenshots;
    startup.hidden = options.hidden;
    // The full argument vector goes on together with the parsed startup settings.
    const int code = talonyx::RunProgram(argc, argv, startup);
    talonyx::HidBackends::System().Remove("emu");
    return code;
}
