/*
 * Tests how LanguageChoice maps a settings "LANGUAGE" id to a row of a language list file and
 * applies a row. Applying loads that row's language file into the shared CLanguage instance,
 * stores the row's id, emits LanguageChanged and, for some switches, rebuilds the font table. The
 * fixture writes a ten-row list and one file per language into a temporary folder. CLanguage is
 * cleared before and after each test because every test shares it. Broken lists, missing language
 * files, rows without an id and indexes outside the list each have their own test.
 */
#include <string>

#include <QFontDatabase>

#include "app/language_choice.h"
#include "app_test_support.h"
#include "support/temp_dir.h"
#include "ui/fonts.h"
#include "ui/language.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// It is added before each switch; its absence afterwards shows that the font table was rebuilt.
constexpr int kSentinelFont = 99;

// A list of ten languages with ids 100, 101, ...; language n's file says "text n" for "greeting".
class LanguageChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string rows;
        // For i = 3 this writes the row {"Language_ID": 103, "Language_name": "lang 3",
        // "Language_file": "lan_3.json"} and the file lan_3.json holding {"greeting": "text 3"}.
        // The comma goes before every row except the first.
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i);
            if (i) rows += ",";
            rows += R"({"Language_ID": )" + std::to_string(100 + i) + R"(, "Language_name": "lang )" + n +
                    R"(", "Language_file": "lan_)" + n + R"(.json"})";
            dir_.Write("lan_" + n + ".json", R"({"greeting": "text )" + n + R"("})");
        }
        config_ = dir_.Write("Language.config", R"({"Language": [)" + rows + "]}");
        CLanguage::Instance().Clear();
        // counter_ is the connection's context object, so the lambda is disconnected when the
        // fixture is destroyed and never touches a dead reloads_.
        QObject::connect(&CLanguage::Instance(), &CLanguage::LanguageChanged, &counter_,
                         [this] { ++reloads_; });
    }
    void TearDown() override { CLanguage::Instance().Clear(); }

    static QString Greeting() { return CLanguage::Instance().Translate("greeting"); }

    TempDir dir_;
    std::filesystem::path config_;
    // store_ is declared after dir_, so the temporary folder exists when the settings file path is
    // made.
    SettingsStore store_{dir_ / "settings.ini"};
    QObject counter_;
    int reloads_ = 0;
};

TEST_F(LanguageChoiceTest, FirstStartPicksTheFirstLanguageAndRemembersIt) {
    LanguageChoice choice(store_, config_);
    // No language has been applied yet, so the index is -1.
    EXPECT_EQ(choice.CurrentIndex(), -1);
    const int index = choice.ReadLanguageIndex();
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(choice.ApplyLanguage(index));
    EXPECT_EQ(choice.CurrentIndex(), 0);
    // The row's id (100) is stored, not its index (0).
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 100);
    EXPECT_EQ(Greeting(), "text 0");
    EXPECT_EQ(CLanguage::Instance().LanguageName(), "lang 0");
}

TEST_F(LanguageChoiceTest, ProgramListStartsWithEnglish) {
    LanguageChoice choice(store_, SourceFolder("DefaultData") / "Language.config");
    ASSERT_TRUE(choice.ApplyLanguage(choice.ReadLanguageIndex()));
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 0x409);
    EXPECT_EQ(CLanguage::Instance().Translate("msg_cancel_text"), "Cancel");
    store_.SetInt("LANGUAGE", 0x804);
    // A stored id is looked up in the list, and this one gives the list's second row.
    EXPECT_EQ(LanguageChoice(store_, SourceFolder("DefaultData") / "Language.config").ReadLanguageIndex(), 1);
}

TEST_F(LanguageChoiceTest, RememberedIdGivesItsIndex) {
    struct Case {
        const char* stored; // null: nothing stored
        int index;
    };
    for (const Case& c :
         {Case{"107", 7}, Case{"100", 0}, Case{"520", 0}, Case{"no number", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing");
        if (c.stored)
            store_.SetString("LANGUAGE", c.stored);
        else
            store_.Remove("LANGUAGE");
        EXPECT_EQ(LanguageChoice(store_, config_).ReadLanguageIndex(), c.index);
    }
}

TEST_F(LanguageChoiceTest, ChoosingTheCurrentLanguageAgainDoesNothing) {
    LanguageChoice choice(store_, config_);
    ASSERT_TRUE(choice.ApplyLanguage(3));
    // Storing 42 first proves that a repeated choice writes nothing: a write would have replaced
    // it with 103.
    store_.SetInt("LANGUAGE", 42);
    reloads_ = 0;
    EXPECT_FALSE(choice.ApplyLanguage(3));
    EXPECT_EQ(reloads_, 0);
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 42);

    EXPECT_TRUE(choice.ApplyLanguage(4));
    EXPECT_GT(reloads_, 0);
    EXPECT_EQ(Greeting(), "text 4");
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 104);
}

TEST_F(LanguageChoiceTest, IndexOutsideTheListChangesNothing) {
    LanguageChoice choice(store_, config_);
    ASSERT_TRUE(choice.ApplyLanguage(2));
    AppLogCapture log;
    // 10 is one past the last of the ten rows; the negative indexes are checked too.
    for (int bad : {10, -1, -7}) {
        EXPECT_FALSE(choice.ApplyLanguage(bad));
        EXPECT_EQ(choice.CurrentIndex(), 2);
    }
    EXPECT_EQ(Greeting(), "text 2");
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 102);
    EXPECT_TRUE(log.Contains("is not in")) << log.All();
}

// Languages 0, 2 and 15 once had faces of their own, so switching to or from them rebuilds the set.
TEST_F(LanguageChoiceTest, FontSetIsRebuiltOnlyAroundTheLanguagesWithTheirOwnFace) {
    LanguageChoice choice(store_, config_);
    // Applying the first language builds the table: font 50 is 18 px bold and font 1 is
    // underlined.
    ASSERT_TRUE(choice.ApplyLanguage(0));
    ASSERT_TRUE(CFontTable::Instance().Font(0).has_value());
    EXPECT_EQ(CFontTable::Instance().Font(50)->pixelSize(), 18);
    EXPECT_TRUE(CFontTable::Instance().Font(50)->bold());
    EXPECT_TRUE(CFontTable::Instance().Font(1)->underline());

    struct Step {
        int to;
        bool rebuilt;
    };
    // Traced through the steps: 0→5 leaves 0 and rebuilds, 5→7 involves no special language and
    // keeps the table, 7→2 enters 2 and rebuilds, 2→3 leaves 2 and rebuilds, and 3→9 keeps the
    // table.
    for (const Step& step : {Step{5, true}, Step{7, false}, Step{2, true}, Step{3, true}, Step{9, false}}) {
        SCOPED_TRACE(step.to);
        CFontTable::Instance().AddFont(kSentinelFont, "Sentinel", 9);
        ASSERT_TRUE(choice.ApplyLanguage(step.to));
        EXPECT_EQ(!CFontTable::Instance().Font(kSentinelFont).has_value(), step.rebuilt);
        EXPECT_TRUE(CFontTable::Instance().Font(0).has_value());
    }
    // -1, meaning no language applied yet, always counts as a change.
    EXPECT_TRUE(LanguageChoice::FontSetChanges(-1, 8));
    EXPECT_TRUE(LanguageChoice::FontSetChanges(15, 8));
    EXPECT_TRUE(LanguageChoice::FontSetChanges(8, 15));
}

TEST_F(LanguageChoiceTest, InterfaceFaceCoversChinese) {
    bool cjkInstalled = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        cjkInstalled = cjkInstalled || !QFontDatabase::isPrivateFamily(family);
    // Private families are skipped, so a face the system keeps to itself does not count as
    // installed.
    if (!cjkInstalled) GTEST_SKIP() << "no font with Chinese coverage on this machine";
    const QString face = LanguageChoice::InterfaceFace();
    EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese))
        << face.toStdString();
}

TEST_F(LanguageChoiceTest, BrokenListGivesLanguage0AndKeepsTheRememberedId) {
    struct Case {
        const char* name;
        const char* contents; // null: no file
    };
    for (const Case& c :
         {Case{"missing", nullptr}, Case{"not JSON", "{\"Language\": ["},
          Case{"no list", "{\"Languages\": []}"}, Case{"list is text", "{\"Language\": \"en\"}"}}) {
        SCOPED_TRACE(c.name);
        const auto file = c.contents ? dir_.Write("bad.config", c.contents) : dir_ / "absent.config";
        store_.SetInt("LANGUAGE", 104);
        // Loading lan_1 first makes the later "greeting" result prove that applying row 0 replaced
        // the loaded texts rather than keeping them.
        ASSERT_TRUE(CLanguage::Instance().Load(dir_ / "lan_1.json"));
        AppLogCapture log;
        LanguageChoice choice(store_, file);
        EXPECT_EQ(choice.ReadLanguageIndex(), 0);
        EXPECT_TRUE(log.Contains(QString::fromStdString(file.filename().string()))) << log.All();
        EXPECT_TRUE(choice.ApplyLanguage(0));
        EXPECT_EQ(choice.CurrentIndex(), 0);
        EXPECT_EQ(Greeting(), "greeting"); // the layouts' own texts
        // The list has no rows, so no id is written and the previously stored 104 survives.
        EXPECT_EQ(store_.GetInt("LANGUAGE"), 104);
    }
}

TEST_F(LanguageChoiceTest, MissingLanguageFileShowsTheFirstLanguage) {
    std::filesystem::remove(dir_ / "lan_6.json");
    // lan_6 is removed and lan_8 holds cut-off JSON; both fail and fall back in the same way.
    dir_.Write("lan_8.json", "{\"greeting\": ");
    LanguageChoice choice(store_, config_);
    for (int index : {6, 8}) {
        SCOPED_TRACE(index);
        AppLogCapture log;
        ASSERT_TRUE(choice.ApplyLanguage(index));
        EXPECT_EQ(Greeting(), "text 0");
        // The name comes from the chosen row, even though the texts are those of the first
        // language.
        EXPECT_EQ(CLanguage::Instance().LanguageName(), QString("lang %1").arg(index));
        EXPECT_TRUE(log.Contains(QString("lan_%1.json").arg(index))) << log.All();
        EXPECT_EQ(store_.GetInt("LANGUAGE"), 100 + index);
    }
}

TEST_F(LanguageChoiceTest, RowWithoutIdIsUsedButNotRemembered) {
    const auto file = dir_.Write("rows.config", R"({"Language": [
        {"Language_ID": 100, "Language_name": "lang 0", "Language_file": "lan_0.json"},
        {"Language_name": "lang 1", "Language_file": "lan_1.json"},
        "not a row"]})");
    store_.SetInt("LANGUAGE", 100);
    LanguageChoice choice(store_, file);
    ASSERT_TRUE(choice.ApplyLanguage(1));
    EXPECT_EQ(Greeting(), "text 1");
    // The row has no id, so the 100 stored for row 0 stays.
    EXPECT_EQ(store_.GetInt("LANGUAGE"), 100);
    AppLogCapture log;
    // The text entry still counts as index 2. Applying it succeeds and shows the first language's
    // texts.
    ASSERT_TRUE(choice.ApplyLanguage(2));
    EXPECT_EQ(Greeting(), "text 0");
}

} // namespace
} // namespace talonyx::test
