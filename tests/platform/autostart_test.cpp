/*
 * Checks the desktop autostart entry: writing it with the program path and --hidden, removing it,
 * treating entries the desktop switched off as off, and quoting program paths that contain
 * reserved characters in the Exec line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/autostart.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

std::string Read(const std::filesystem::path& file) {
    // A missing file reads as an empty string.
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Autostart, TheEntryStartsTheProgramHiddenAndGoesAgain) {
    test::TempDir dir;
    const auto entry = dir.path() / "autostart" / kAutostartFileName;
    EXPECT_FALSE(AutostartEnabled(entry));
    // The autostart directory does not exist yet, so SetAutostart must create it.
    ASSERT_TRUE(SetAutostart(entry, true, "/usr/bin/talonyx"));
    EXPECT_TRUE(AutostartEnabled(entry));
    const std::string text = Read(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nExec=/usr/bin/talonyx --hidden\n"), std::string::npos) << text;
    ASSERT_TRUE(SetAutostart(entry, false, "/usr/bin/talonyx"));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(SetAutostart(entry, false, "/usr/bin/talonyx")) << "switching off what is off is no failure";
}

TEST(Autostart, AnEntryTheDesktopSwitchedOffIsOff) {
    test::TempDir dir;
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        // The same path is rewritten in each pass, so each line is tested on its own.
        const auto entry = dir.path() / kAutostartFileName;
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=talonyx --hidden\n" << line << '\n';
        EXPECT_FALSE(AutostartEnabled(entry)) << line;
    }
}

TEST(Autostart, AProgramPathWithReservedCharactersIsQuoted) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/my apps/talonyx", "Exec=\"/opt/my apps/talonyx\" --hidden\n"},
        {"/opt/100%/talonyx", "Exec=\"/opt/100%%/talonyx\" --hidden\n"},
        {"/opt/a\"b$c/talonyx", "Exec=\"/opt/a\\\\\"b\\\\$c/talonyx\" --hidden\n"},
    };
    for (const auto& c : cases)
        EXPECT_NE(AutostartEntryText(c.program).find(c.exec), std::string::npos)
            << c.program << "\n"
            << AutostartEntryText(c.program);
}

} // namespace
} // namespace talonyx
