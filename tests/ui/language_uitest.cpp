/*
 * Tests the CLanguage singleton against a RecordingWindow. Loaded JSON language files replace the
 * text ids of controls and are followed again on each later load, while texts set by code are
 * kept. It also covers the window's own text query taking priority, bad files resetting the texts
 * with a log line, and translated menu items. Fixture turns a fixture QString path into a
 * filesystem path for Load.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "support/temp_dir.h"
#include "ui/language.h"
#include "ui/popup_menu.h"
#include "ui/text_ids.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

std::filesystem::path Fixture(const char* name) {
    return FixturePath(name).toStdString();
}

class LanguageTest : public ::testing::Test {
protected:
    // The singleton outlives each test, so it is cleared before and after to keep one test's
    // language out of the next.
    void SetUp() override { CLanguage::Instance().Clear(); }
    void TearDown() override { CLanguage::Instance().Clear(); }
    QString Text(const RecordingWindow& window, const char* name) const {
        return window.FindControl(name)->property("text").toString();
    }
};

// The main window loads its language only after its layout is built, so ids are found then too.
TEST_F(LanguageTest, TextIdsAreTranslatedAndFollowLanguageChanges) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    // With no language loaded, a control bound to an id shows the id itself, while hint_label
    // keeps the layout's text.
    EXPECT_EQ(Text(window, "title_label"), "message_text_2");
    EXPECT_EQ(Text(window, "hint_label"), "Hint");

    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_a.json")));
    EXPECT_EQ(Text(window, "title_label"), "Delete this macro?");
    EXPECT_EQ(Text(window, "hint_label"), "Pick a key");
    EXPECT_EQ(Text(window, "ok_btn"), "OK");
    EXPECT_EQ(Text(window, "fixed_label"), "plain words");
    auto* combo = window.FindControl<QComboBox>("rate_combo");
    EXPECT_EQ(combo->itemText(1), "500 Hz");
    // Item 0 is expected to show its id rate_125 unchanged while item 1 is translated.
    EXPECT_EQ(combo->itemText(0), "rate_125");

    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_b.json")));
    EXPECT_EQ(Text(window, "title_label"), "Makro loeschen?");
    EXPECT_EQ(Text(window, "hint_label"), "Hint"); // no text in this language: the layout's
    EXPECT_EQ(Text(window, "ok_btn"), "Gut");
    EXPECT_EQ(combo->itemText(1), "500 Hz (b)");
}

TEST_F(LanguageTest, TextsSetByCodeAreKeptAndSetTextIdFollowsChanges) {
    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_a.json")));
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(Text(window, "title_label"), "Delete this macro?");
    // Texts set directly by code are kept when a later language loads.
    window.FindControl<QLabel>("title_label")->setText("3 macros");
    // SetText also pins the text against later language changes.
    SetText(window.FindControl("ok_btn"), "Apply");
    // SetTextId binds a new id, translates it at once and again on each load, and shows the bare
    // id when a language lacks it.
    SetTextId(window.FindControl("fixed_label"), "hint_text");
    EXPECT_EQ(Text(window, "fixed_label"), "Pick a key");
    SetTextId(window.FindControl("name_edit"), "ok_text"); // an edit's text is the user's

    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_b.json")));
    EXPECT_EQ(Text(window, "title_label"), "3 macros");
    EXPECT_EQ(Text(window, "ok_btn"), "Apply");
    EXPECT_EQ(Text(window, "fixed_label"), "hint_text"); // id without a text in this language
    // The edit stays empty after loading, as its existing comment says.
    EXPECT_EQ(Text(window, "name_edit"), "");
}

TEST_F(LanguageTest, WindowTextQueryComesFirst) {
    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_a.json")));
    RecordingWindow window;
    // The window's query is asked before the language; nullopt falls back to the loaded texts.
    window.onQueryText = [](const QString& id) -> std::optional<QString> {
        if (id == "ok_text") return QString("Mine");
        return std::nullopt;
    };
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(Text(window, "ok_btn"), "Mine");
    EXPECT_EQ(Text(window, "title_label"), "Delete this macro?");
}

TEST_F(LanguageTest, BadLanguageFilesEmptyTheTextsWithALogLine) {
    TempDir dir;
    // Three bad files are written: truncated JSON, a top-level array, and an object with one
    // non-string value.
    const auto notJson = dir.Write("broken.json", "{ \"a\": ");
    const auto array = dir.Write("array.json", "[\"a\"]");
    const auto mixed = dir.Write("mixed.json", "{ \"ok_text\": 5, \"hint_text\": \"Key\" }");
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    // Each bad file is loaded over a good one. Load returns false, the log names the file, and the
    // texts are emptied: Translate returns the id and hint_label falls back to the layout's text.
    for (const auto& bad : {Fixture("absent.json"), notJson, array}) {
        SCOPED_TRACE(bad.string());
        ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_a.json")));
        LogCapture log;
        EXPECT_FALSE(CLanguage::Instance().Load(bad));
        EXPECT_TRUE(log.Contains(QString::fromStdString(bad.filename().string()))) << log.All().toStdString();
        EXPECT_EQ(CLanguage::Instance().Translate("message_text_2"), "message_text_2");
        EXPECT_EQ(Text(window, "hint_label"), "Hint");
    }
    LogCapture log;
    // A file with one bad entry still loads; that entry is logged and dropped while the others are
    // kept.
    EXPECT_TRUE(CLanguage::Instance().Load(mixed));
    EXPECT_TRUE(log.Contains("ok_text"));
    EXPECT_EQ(CLanguage::Instance().Translate("hint_text"), "Key");
    EXPECT_FALSE(CLanguage::Instance().Find("ok_text").has_value());
}

TEST_F(LanguageTest, MenuItemsAreTranslated) {
    ASSERT_TRUE(CLanguage::Instance().Load(Fixture("lang_a.json")));
    // The first action of the menu built from menu.ui is expected to read "About" once lang_a is
    // loaded.
    std::unique_ptr<QMenu> menu(BuildMenu(FixturePath("menu.ui")));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), "About");
}

} // namespace
} // namespace talonyx::test
