#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talonyx {

// One row of DefaultData/Language.config. The position of a row in the file is the language index
// the settings window and the main window use, so a row with missing members keeps its place.
struct LanguageEntry {
    std::optional<int> id; // the value remembered in the settings store
    std::string name;      // the name handed to the UI layer
    std::string file;      // the language file, relative to the folder of the list
    std::string text;      // what the settings window's list shows ("Language_text", else the name)
};

// The rows of the "Language" array of `file`, or nullopt with `error` set when the file is missing, is
// not JSON or has no such array.
std::optional<std::vector<LanguageEntry>> ReadLanguageList(const std::filesystem::path& file,
                                                           std::string& error);

// The position of the first row with `id`, or nullopt.
std::optional<int> FindLanguageIndex(const std::vector<LanguageEntry>& list, int id);

} // namespace talonyx
