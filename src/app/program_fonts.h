#pragma once
#include <array>
#include <filesystem>

#include "ui/fonts.h"

namespace talonyx {

struct ProgramFontFile {
    const char* file; // below the program folder
    FontScript script;
};

// The font files that come with the program. The Chinese faces are large and parsed on loading, so
// each file is loaded only once a language of its script is used.
inline constexpr std::array<ProgramFontFile, 4> kProgramFontFiles{{
    {"Font/Simplified_Chinese.ttf", FontScript::Cjk},
    {"Font/Vantorin-Regular.otf", FontScript::Latin},
    {"Font/NotoSansThai-Regular.ttf", FontScript::Thai},
    {"Font/NotoSansCJKtc-Regular.otf", FontScript::Cjk},
}};

// Loads the program's font files of `script` found below `programFolder` (a missing or broken one is
// skipped, one loaded before is not loaded again). Returns how many of them are loaded.
int LoadProgramFonts(const std::filesystem::path& programFolder, FontScript script);

} // namespace talonyx
