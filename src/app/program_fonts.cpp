/*
 * Counts the program's font files of one script that AddFontFile, given their full path, answers
 * with an id of zero or more.
 */
#include "app/program_fonts.h"

namespace talonyx {

int LoadProgramFonts(const std::filesystem::path& programFolder, FontScript script) {
    int loaded = 0;
    for (const ProgramFontFile& font : kProgramFontFiles)
        if (font.script == script)
            loaded += AddFontFile(QString::fromStdString((programFolder / font.file).string())) >= 0 ? 1 : 0;
    return loaded;
}

} // namespace talonyx
