/*
 * Checks the rules behind profile names, ids and section tabs. Names made for new, copied and
 * imported profiles avoid every taken name, with case folded for ASCII letters only. An id passes
 * only when it can name a file in the user folder. Each device kind gives a list of section tabs
 * that carry a visibility flag.
 */
#include <gtest/gtest.h>

#include "profiles/profile_id.h"
#include "profiles/profile_names.h"
#include "profiles/profile_section_tabs.h"

namespace talonyx {
namespace {

using Strings = std::vector<std::string>;

TEST(ProfileNames, NewCopyAndImportNamesAvoidTakenOnesIgnoringCase) {
    EXPECT_EQ(FreeNewProfileName({}), "profile1");
    // profile1 and Profile2 are taken, with case ignored, so the lowest free number 3 fills the
    // gap before profile4.
    EXPECT_EQ(FreeNewProfileName({"profile1", "Profile2", "profile4"}), "profile3");
    EXPECT_EQ(FreeNewProfileName({"PROFILE2", "profile1"}), "profile3");
    EXPECT_EQ(CopyProfileName({"Work"}, "Work"), "Work copy");
    // "work COPY" already matches "Work copy" ignoring case, so a second " copy" is appended.
    EXPECT_EQ(CopyProfileName({"Work", "work COPY"}, "Work"), "Work copy copy");
    EXPECT_EQ(ImportProfileName({"A"}, "Game"), "Game");
    EXPECT_EQ(ImportProfileName({"game"}, "Game"), "Game(1)");
    // Game(1) is taken, so the next try expected is Game(1)(2): the second suffix is added after
    // the first instead of replacing it.
    EXPECT_EQ(ImportProfileName({"Game", "Game(1)"}, "Game"), "Game(1)(2)");
}

TEST(ProfileNames, OnlyAsciiLettersFoldAndBlankMeansWhiteSpaceOnly) {
    EXPECT_TRUE(SameProfileName("Spiel", "SPIEL"));
    // A trailing space makes a different name, so names are compared without trimming.
    EXPECT_FALSE(SameProfileName("Spiel", "Spiel "));
    EXPECT_FALSE(SameProfileName("\xC3\xA4", "\xC3\x84")); // ä and Ä
    EXPECT_TRUE(IsBlankProfileName(""));
    EXPECT_TRUE(IsBlankProfileName(" \t "));
    EXPECT_FALSE(IsBlankProfileName(" a "));
}

TEST(ProfileIds, OnlyIdsThatNameAFileInTheUserFolderPass) {
    const std::pair<std::string, bool> cases[] = {
        {"2024_03_05_14_07_09_042", true},
        {"2024_03_05_14_07_09_042_1", true},
        {"old.profile", true},
        {std::string(64, 'x'), true},
        {std::string(65, 'x'), false},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"/abs", false},
        {"a\\b", false},
        {"a..b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7F", false},
    };
    // The predicate and the path builder must agree: every unsafe id yields an empty path.
    for (const auto& [id, safe] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IsSafeProfileId(id), safe);
        EXPECT_EQ(ProfileDocumentPath("/u", id).empty(), !safe);
    }
    // Folder and id are joined, and the extension is spelled ".Json".
    EXPECT_EQ(ProfileDocumentPath("/u", "p"), std::filesystem::path("/u/p.Json"));
    // An empty folder gives an empty path even for a valid id.
    EXPECT_TRUE(ProfileDocumentPath("", "p").empty());
}

TEST(ProfileSectionTabs, NumbersAndKinds) {
    EXPECT_EQ(ProfileSectionTab(1), "deng_Op_tab");
    EXPECT_EQ(ProfileSectionTab(8), "Virtual7.1_Op_tab");
    EXPECT_TRUE(ProfileSectionTab(0).empty());
    EXPECT_TRUE(ProfileSectionTab(9).empty());

    // Collects the tabs a kind lists but hides, in list order.
    auto hidden = [](int32_t kind) {
        Strings tabs;
        for (const auto& t : SectionTabsForKind(kind))
            if (!t.visible) tabs.emplace_back(t.tab);
        return tabs;
    };
    EXPECT_EQ(hidden(1), Strings{"cursor_Op_tab"});
    // Kind 2 has no tab list at all, not even hidden entries.
    EXPECT_TRUE(SectionTabsForKind(2).empty());
    EXPECT_EQ(hidden(4), (Strings{"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"}));
    EXPECT_EQ(hidden(3), hidden(5));
    // Kinds 3, 5 and 7 hide the same tabs, and kind 7 lists seven tabs in total.
    EXPECT_EQ(hidden(7), hidden(3));
    EXPECT_EQ(SectionTabsForKind(7).size(), 7u);
}

} // namespace
} // namespace talonyx
