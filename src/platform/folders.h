#pragma once
#include <filesystem>
#include <string_view>

namespace talonyx {

// The folder holding the data that come with the program (skin/, DefaultData/, Font/): the folder of
// the executable (a build tree), else share/talonyx found relative to it (installed), else the
// install prefix's share/talonyx.
std::filesystem::path ProgramFolder();
std::filesystem::path DefaultDataFolder(); // ProgramFolder()/DefaultData

// $XDG_DATA_HOME (default ~/.local/share) + "/TALONYX/" + model name, created when missing; in a
// session with emulated devices, $XDG_DATA_HOME/TALONYX/emulated/ + model name. An empty path when it
// cannot be created.
std::filesystem::path UserFolder(std::string_view modelName);

// A session with emulated devices keeps every profile, macro and setting it writes apart from the
// user's real ones, so trying the program cannot change them. Set before any device is made; the
// first call that switches it on logs the folder once.
void UseEmulatedUserFolders(bool on);
bool UsingEmulatedUserFolders();
// $XDG_DATA_HOME/TALONYX, or its "emulated" folder in such a session.
std::filesystem::path UserDataRoot();

// $XDG_CONFIG_HOME (default ~/.config) + "/TALONYX".
std::filesystem::path ConfigFolder();

} // namespace talonyx
