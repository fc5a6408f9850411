// The profile selector of the device pages: its children, the section tabs of each device kind, and
// the drop-down list, edit box and list file kept in step by its operations. Also writes pictures of
// the bar (build folder, screenshots/profiles) to look at.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/control_classes.h"
#include "app/device_profile_ui.h"
#include "app_test_support.h"
#include "page_skin_support.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"
#include "ui/controls.h"
#include "ui/language.h"
#include "ui/layout_builder.h"
#include "ui/page_controls.h"
#include "ui/resources.h"
#include "ui/text_ids.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// This is the full set of section tabs that the shown set of each kind is drawn from.
const std::vector<std::string> kTabs = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                        "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                        "magic_Op_tab",  "Virtual7.1_Op_tab"};

// Each test gets a fresh temporary folder holding defaults.Json and a control inside a
// RecordingWindow whose notes record what the control reports.
class ProfileBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::UseProgramSkin(); }
    void SetUp() override {
        window.Create(nullptr, QStringLiteral("profiles"));
        control = new CDeviceProfileUI(window.FindControl(QStringLiteral("root")));
        // Combo and edit are looked up only after the control has been attached to the window.
        window.AttachControls(control);
        combo = FindSubControl<QComboBox>(control, QStringLiteral("device_profile_combo"));
        edit = FindSubControl<QLineEdit>(control, QStringLiteral("device_profile_name_edit"));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(edit, nullptr);
        Json::Value defaults;
        // The brightness of 3 is checked later to show that a new profile starts from this
        // defaults file.
        defaults["Device"][0]["Brightness"] = 3;
        bool ok = false;
        // WriteJsonFile reports success through ok instead of by return value.
        WriteJsonFile(folder / "defaults.Json", defaults, &ok);
        ASSERT_TRUE(ok);
    }
    void TearDown() override { window.close(); }

    std::string SetUpKind(int kind) {
        // The user folder is created before SetUp, which receives it as the place for profiles and
        // ProfileList.ini.
        std::filesystem::create_directories(folder / "user");
        return control->SetUp(kind, folder / "user", folder / "defaults.Json");
    }
    std::vector<std::string> ComboTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts.push_back(combo->itemText(i).toStdString());
            // Besides collecting the texts, this checks that every item's data equals its text.
            EXPECT_EQ(combo->itemData(i).toString(), combo->itemText(i)) << "user data is the name";
        }
        return texts;
    }
    std::vector<std::string> ListFileNames() const {
        std::vector<std::string> names;
        // ProfileList.ini is read as JSON: a "profilelist" array of entries with "profilename",
        // plus a "profileselect" index.
        const Json::Value list = ReadJsonFile(folder / "user" / "ProfileList.ini");
        for (const Json::Value& e : list["profilelist"])
            names.push_back(e["profilename"].asString());
        return names;
    }
    int StoredSelection() const {
        return ReadJsonFile(folder / "user" / "ProfileList.ini")["profileselect"].asInt();
    }
    QWidget* Tab(const std::string& name) const {
        // This is the untyped lookup and may return null; callers that need a button cast the
        // result.
        return FindSubControl(control, QString::fromStdString(name));
    }

    // Members are destroyed in reverse order, so the window and control go before the temporary
    // folder.
    TempDir folder;
    RecordingWindow window;
    CDeviceProfileUI* control = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(ProfileBar, ChildrenAreThereAndEachKindShowsItsSectionTabs) {
    for (const char* name :
         {"device_profile_edit_save_btn", "profile_fun_spread_btn", "device_add_btn", "device_sub_btn",
          "device_copy_btn", "device_import_btn", "device_export_btn", "device_reset_btn"})
        EXPECT_NE(FindSubControl<QAbstractButton>(control, QString::fromLatin1(name)), nullptr) << name;
    for (const std::string& tab : kTabs) {
        auto* button = qobject_cast<QAbstractButton*>(Tab(tab));
        ASSERT_NE(button, nullptr) << tab;
        EXPECT_TRUE(button->isCheckable()) << tab;
        // A position of 0 would mean the text still starts with "profile_", i.e. the text id was
        // never replaced.
        EXPECT_NE(button->text().toStdString().find("profile_"), 0u) << tab << " shows its text id";
    }

    struct Case {
        int kind;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {1, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"}},
        {2, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}},
        {3, {"deng_Op_tab"}},
        {7, {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
    };
    for (const Case& c : cases) {
        // Each kind gets its own page and its own temporary user folder, so no profiles carry over
        // between cases.
        RecordingWindow page;
        page.Create(nullptr, QStringLiteral("page"));
        auto* bar = new CDeviceProfileUI(page.FindControl(QStringLiteral("root")));
        TempDir user;
        bar->SetUp(c.kind, user.path(), folder / "defaults.Json");
        std::set<std::string> shown;
        for (const std::string& tab : kTabs)
            if (!FindSubControl(bar, QString::fromStdString(tab))->isHidden()) shown.insert(tab);
        EXPECT_EQ(shown, c.shown) << "kind " << c.kind;
        EXPECT_EQ(bar->SelectedSectionTab(), 1) << "the lighting tab is marked at set-up";
        EXPECT_FALSE(bar->IsProfileMenuVisible());
    }
}

TEST_F(ProfileBar, SetUpMakesTheFirstProfileAndOperationsKeepListComboAndEditInStep) {
    const std::string first = SetUpKind(1);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile1"});
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("profile1"));
    // Brightness 3 in the first profile's file shows that it was made from defaults.Json.
    EXPECT_EQ(ReadJsonFile(control->GetProfilePathAt(0))["Device"][0]["Brightness"].asInt(), 3);
    EXPECT_TRUE(window.Of("itemselect").empty()) << "set-up selects quietly";

    // New takes the next free number, giving profile2, while copy acts on the selected entry 0,
    // giving "profile1 copy" at the end.
    ASSERT_EQ(control->NewProfile(), ProfileResult::Done);
    ASSERT_EQ(control->CopyProfile(), ProfileResult::Done);
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile2", "profile1 copy"}));
    EXPECT_EQ(ListFileNames(), ComboTexts());
    EXPECT_EQ(combo->currentIndex(), 0) << "new and copy leave the selection";
    // The stored selection points at the new profile (1) while the combo stays on 0, and the copy
    // appended after it leaves that value alone.
    EXPECT_EQ(StoredSelection(), 1) << "the new profile is the one of the next start";

    // The user picks the second entry; copy and rename act on it before the switch has run.
    combo->setCurrentIndex(1);
    ASSERT_EQ(control->CopyProfile(), ProfileResult::Done);
    EXPECT_EQ(ComboTexts().back(), "profile2 copy");
    EXPECT_EQ(control->RenameProfile("Work"), ProfileResult::Done);
    EXPECT_EQ(ComboTexts()[1], "Work");
    EXPECT_EQ(ListFileNames()[1], "Work");
    EXPECT_EQ(edit->text(), QStringLiteral("Work"));
    EXPECT_EQ(ReadJsonFile(control->GetProfilePathAt(1))["profilename"].asString(), "Work");

    // Refused names change nothing anywhere.
    EXPECT_EQ(control->RenameProfile("PROFILE1"), ProfileResult::NameTaken);
    EXPECT_EQ(control->RenameProfile("   "), ProfileResult::EmptyName);
    EXPECT_EQ(ComboTexts()[1], "Work");
    EXPECT_EQ(ListFileNames(), ComboTexts());

    // A fresh control over the same folder shows the same list.
    RecordingWindow again;
    again.Create(nullptr, QStringLiteral("again"));
    auto* reread = new CDeviceProfileUI(again.FindControl(QStringLiteral("root")));
    reread->SetUp(1, folder / "user", folder / "defaults.Json");
    // Four entries are read back from disk: profile1, Work, profile1 copy and profile2 copy, with
    // the stored selection 1.
    EXPECT_EQ(reread->GetProfileCount(), 4);
    EXPECT_EQ(reread->GetComboSelection(), 1);
}

// The drop-down list reports one selection after a delete, the list's; the main window switches to it.
TEST_F(ProfileBar, DeleteReportsTheListsNewSelectionExactlyOnce) {
    SetUpKind(2);
    // Four new profiles after set-up give profile1 through profile5.
    for (int n = 0; n < 4; ++n)
        control->NewProfile(); // profile1..profile5

    struct Case {
        int selected;
        int reported; // the entry that becomes selected: the one before, not the one Qt would pick
        std::vector<std::string> left;
    };
    // Traced: deleting 0 leaves p2..p5 and reports 0; deleting p4 at 2 reports 1 (p3); deleting p3
    // at 1 reports 0; deleting p5 at 1 reports 0.
    const Case cases[] = {
        {0, 0, {"profile2", "profile3", "profile4", "profile5"}},
        {2, 1, {"profile2", "profile3", "profile5"}},
        {1, 0, {"profile2", "profile5"}},
        {1, 0, {"profile2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ASSERT_EQ(control->SelectProfile(c.selected, false), ProfileResult::Done);
        // Notes are cleared after the quiet select, so only the delete's reports are counted.
        window.notes.clear();
        ASSERT_EQ(control->DeleteProfile(), ProfileResult::Done);
        const auto reports = window.Of("itemselect");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].sender, "device_profile_combo");
        // The report's wParam carries the index of the newly selected entry.
        EXPECT_EQ(reports[0].wParam, static_cast<WParam>(c.reported));
        EXPECT_EQ(ComboTexts(), c.left);
        EXPECT_EQ(ListFileNames(), c.left);
        EXPECT_EQ(StoredSelection(), c.reported);
        EXPECT_EQ(edit->text().toStdString(), c.left[static_cast<size_t>(c.reported)]);
    }
    window.notes.clear();
    // With one profile left, delete refuses and reports nothing.
    EXPECT_EQ(control->DeleteProfile(), ProfileResult::NothingToDo) << "the last profile stays";
    EXPECT_TRUE(window.Of("itemselect").empty());
    EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile2"});
}

TEST_F(ProfileBar, SelectionsReportOnlyWhenAskedAndTabsAreExclusive) {
    SetUpKind(1);
    control->NewProfile();
    window.notes.clear();
    // The second argument decides whether the selection is reported: false stays quiet, true sends
    // exactly one itemselect.
    control->SelectProfile(1, false);
    EXPECT_TRUE(window.Of("itemselect").empty());
    control->SelectProfile(0, true);
    ASSERT_EQ(window.Of("itemselect").size(), 1u);
    EXPECT_EQ(control->GetSelectedId(), control->List().Entries()[0].id);

    // Marking a tab is quiet; a user's click reports the one tab that became selected.
    window.notes.clear();
    control->SelectSectionTab(3);
    EXPECT_EQ(control->SelectedSectionTab(), 3);
    EXPECT_TRUE(window.Of("selectchanged").empty());
    qobject_cast<QAbstractButton*>(Tab("key_Op_tab"))->click();
    const auto changes = window.Of("selectchanged");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].sender, "key_Op_tab");
    EXPECT_EQ(control->SelectedSectionTab(), 2);
    // Tab 2 is marked first each time, so both 0 and 9 are seen to clear the selection to 0
    // instead of leaving it unchanged.
    for (int none : {0, 9}) {
        control->SelectSectionTab(2);
        control->SelectSectionTab(none);
        EXPECT_EQ(control->SelectedSectionTab(), 0) << none;
    }

    control->ShowProfileMenu(true);
    EXPECT_TRUE(control->IsProfileMenuVisible());
    control->ShowProfileMenu(false);
    EXPECT_FALSE(control->IsProfileMenuVisible());
}

// Not a check: the bar on its real page, with its menu closed and open, as the user sees it.
TEST_F(ProfileBar, WritesPictures) {
    const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/profiles");
    ASSERT_TRUE(QDir().mkpath(out));
    struct Page {
        const char* file;
        int kind;
    };
    for (const Page& p :
         {Page{"keyboarddevice.ui", 1}, Page{"mousedevice.ui", 2}, Page{"hs6533device.ui", 7}}) {
        CLayoutBuilder builder;
        std::unique_ptr<QWidget> page(builder.Build(
            test::ProgramSkinFolder() + QStringLiteral("/XML/DeviceXml/") + QString::fromLatin1(p.file)));
        ASSERT_NE(page, nullptr) << p.file;
        ApplyTextIds(page.get());
        // Here the bar is taken from the real page layout instead of the fixture's window.
        auto* bar = page->findChild<CDeviceProfileUI*>();
        ASSERT_NE(bar, nullptr);
        TempDir user;
        bar->SetUp(p.kind, user.path(), folder / "defaults.Json");
        // A new profile and a copy give the drop-down three entries in the picture.
        bar->NewProfile();
        bar->CopyProfile();
        page->setAttribute(Qt::WA_DontShowOnScreen);
        // Every page is grabbed at the same fixed size.
        page->resize(968, 560);
        page->show();
        // Pending events run so that the show and resize are applied before the grab.
        QCoreApplication::processEvents();
        const QString stem = out + u'/' + page->objectName();
        EXPECT_TRUE(bar->grab().save(stem + QStringLiteral("_profiles.png")));
        bar->ShowProfileMenu(true);
        // The menu is opened and events are processed again so that the second picture shows it
        // open.
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->grab().save(stem + QStringLiteral("_profiles_menu.png")));
    }
}

} // namespace
} // namespace talonyx::test
