#pragma once
#include <chrono>
#include <filesystem>
#include <optional>

namespace talonyx {

struct StartupOptions {
    // Write a PNG of every window into this folder once the window is up, then end.
    std::optional<std::filesystem::path> screenshotFolder;
    // Start with the window in the tray (minimised on a desktop without one), as at log-in.
    bool hidden = false;
};

// The program after its command line: fonts, single instance, skin, control classes, the main window,
// the message loop and the teardown. The exit code is 0 on every path.
int RunProgram(int& argc, char** argv, const StartupOptions& options);

} // namespace talonyx
