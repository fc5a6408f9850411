#pragma once
#include <filesystem>
#include <string_view>

namespace talonyx {

// The folder holding the data that come with the program (skin/, DefaultData/, Font/): the folder of
// the executable, or <prefix>/share/talonyx when the program is installed and the data are not beside it.
std::filesystem::path ProgramFolder();
std::filesystem::path DefaultDataFolder(); // ProgramFolder()/DefaultData

// $XDG_DATA_HOME (default ~/.local/share) + "/TALONYX/" + model name, created when missing.
// An empty path when it cannot be created.
std::filesystem::path UserFolder(std::string_view modelName);

// $XDG_CONFIG_HOME (default ~/.config) + "/TALONYX".
std::filesystem::path ConfigFolder();

} // namespace talonyx
