#include "platform/folders.h"

#include <atomic>
#include <cstdlib>
#include <system_error>

#include <QString>

#include "platform/platform_log.h"

#ifndef TALONYX_INSTALL_DATADIR
#define TALONYX_INSTALL_DATADIR "/usr/local/share/talonyx"
#endif
#ifndef TALONYX_DATA_FROM_BIN
#define TALONYX_DATA_FROM_BIN "../share/talonyx"
#endif

namespace talonyx {
namespace {

std::filesystem::path XdgFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && *value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallbackBelowHome;
}

std::atomic<bool> emulatedFolders{false};

} // namespace

std::filesystem::path ProgramFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        const auto holdsData = [&ec](const std::filesystem::path& folder) {
            return std::filesystem::exists(folder / "skin", ec) ||
                   std::filesystem::exists(folder / "DefaultData", ec);
        };
        if (holdsData(beside)) return beside; // a build tree
        // Installed: found relative to the program first, so that a tree installed under another
        // prefix or into a DESTDIR runs as it is.
        const auto relative = (beside / TALONYX_DATA_FROM_BIN).lexically_normal();
        if (holdsData(relative)) return relative;
        const std::filesystem::path installed = TALONYX_INSTALL_DATADIR;
        return std::filesystem::exists(installed, ec) ? installed : beside;
    }();
    return folder;
}

std::filesystem::path DefaultDataFolder() {
    return ProgramFolder() / "DefaultData";
}

void UseEmulatedUserFolders(bool on) {
    if (emulatedFolders.exchange(on) == on || !on) return;
    qCInfo(lcPlatform).noquote() << "emulated devices: profiles and macros are kept in"
                                 << QString::fromStdString(UserDataRoot().string())
                                 << "and the real devices' folders are not touched";
}

bool UsingEmulatedUserFolders() {
    return emulatedFolders.load();
}

std::filesystem::path UserDataRoot() {
    const auto root = XdgFolder("XDG_DATA_HOME", ".local/share") / "TALONYX";
    return emulatedFolders.load() ? root / "emulated" : root;
}

std::filesystem::path UserFolder(std::string_view modelName) {
    const auto folder = UserDataRoot() / std::string(modelName);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec ? std::filesystem::path() : folder;
}

std::filesystem::path ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config") / "TALONYX";
}

} // namespace talonyx
