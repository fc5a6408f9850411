#pragma once
#include <filesystem>
#include <string>

namespace talonyx {

// "Start with the desktop": an XDG autostart entry that starts the program hidden in the tray when
// the user logs in.
inline constexpr char kAutostartFileName[] = "org.talonyx.Talonyx.desktop";

// $XDG_CONFIG_HOME/autostart/org.talonyx.Talonyx.desktop.
std::filesystem::path AutostartEntryPath();

// The entry that starts `program` hidden.
std::string AutostartEntryText(const std::filesystem::path& program);

// Whether `entry` starts the program at login: it is there and neither hidden nor switched off (the
// desktop's own settings may have done either).
bool AutostartEnabled(const std::filesystem::path& entry);

// Writes the entry for `program` (in one step) or removes it. False when that failed; the entry is
// then as it was.
bool SetAutostart(const std::filesystem::path& entry, bool on, const std::filesystem::path& program);

} // namespace talonyx
