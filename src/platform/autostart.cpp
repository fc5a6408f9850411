#include "platform/autostart.h"

#include <fstream>
#include <system_error>

#include "platform/folders.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

// An Exec argument with a blank or a character the Exec rules reserve goes in double quotes, with a
// backslash before each of ", `, $ and \ (doubled, as every backslash in a desktop file value is),
// and a % doubled.
std::string ExecArgument(const std::string& text) {
    if (text.find_first_of(" \t\"\\`$'><~|&;*?#()%") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        quoted += c;
        if (c == '%') quoted += '%'; // not a field code
    }
    return quoted + '"';
}

} // namespace

std::filesystem::path AutostartEntryPath() {
    return ConfigFolder().parent_path() / "autostart" / kAutostartFileName;
}

std::string AutostartEntryText(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=TALONYX\n"
           "Comment=Configure TALONYX keyboards, mice, mouse pads and headsets\n"
           "Exec=" +
           ExecArgument(program.string()) +
           " --hidden\n"
           "Icon=talonyx\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEnabled(const std::filesystem::path& entry) {
    std::ifstream in(entry);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

bool SetAutostart(const std::filesystem::path& entry, bool on, const std::filesystem::path& program) {
    std::error_code ec;
    if (!on) {
        std::filesystem::remove(entry, ec);
        return !ec;
    }
    std::filesystem::create_directories(entry.parent_path(), ec);
    return !ec && WriteFileAtomically(entry, AutostartEntryText(program));
}

} // namespace talonyx
