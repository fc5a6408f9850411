// The profile bar of the keyboard page driven as a user drives it, through the main window, with an
// emulated keyboard plugged in: what each button leaves in the profile files, and what a profile switch
// and a reset send to the keyboard.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/message_window.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/keyboard_device.h"
#include "emulator/command_frame.h"
#include "macros/macro_files.h"
#include "message_answerer.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profile_data.h"
#include "scripted_dialogs.h"
#include "ui/language.h"

namespace talonyx::test {
namespace {

constexpr int kSwitchDelayMs = 400;

class ProfileOperations : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // The keyboard's profiles start from the model's default document of the source tree.
        deviceFactory_ = [](int kind, HidBackends& backends) {
            auto device = TestDevices(kind, backends);
            if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(device.get()))
                keyboard->SetDefaultDataFolder(SourceFolder("DefaultData"));
            return device;
        };
        // The program's languages, so that messages read as the user reads them (English comes first).
        for (const char* file : {"Language.config", "lan_en.json", "lan_zh_CN.json"})
            std::filesystem::copy_file(SourceFolder("DefaultData") / file, dir_ / file);
        window = MakeShown();
        usb = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
        firmware = usb->Firmware();
        ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 3000));
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(window->CurrentDevice(), keyboard);
        // The first read tells where each key sits in the keyboard's tables.
        ASSERT_TRUE(WaitUntil([&] { return keyboard->DeviceKeyCount() > 0; }, 5000));
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        page = qobject_cast<CDevicePageUI*>(pages->widget(Entry(*window, kKeyboardEntry)->PageIndex()));
        ASSERT_NE(page, nullptr);
        bar = page->ProfileControl();
        ASSERT_NE(bar, nullptr);
        combo = FindSubControl<QComboBox>(page, QStringLiteral("device_profile_combo"));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return firmware->TransferState().committed > 0; }, 3000));
    }
    void TearDown() override { window.reset(); }

    std::filesystem::path UserFolder() const { return dir_.path() / "data" / "TALONYX" / "keyboard"; }
    Json::Value List() const { return ReadJsonFile(UserFolder() / "ProfileList.ini"); }
    std::vector<std::string> ListNames() const {
        const Json::Value list = List();
        std::vector<std::string> names;
        for (const Json::Value& entry : list["profilelist"])
            names.push_back(entry["profilename"].asString());
        return names;
    }
    std::filesystem::path Document(int index) const {
        return UserFolder() / (List()["profilelist"][index]["profileUUID"].asString() + ".Json");
    }
    void Click(const char* name) {
        auto* button = FindSubControl<QAbstractButton>(page, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name << " cannot be reached";
        button->click();
    }
    void OpenMenu() {
        if (!bar->IsProfileMenuVisible()) Click("profile_fun_spread_btn");
        ASSERT_TRUE(bar->IsProfileMenuVisible());
    }
    void TypeName(const QString& name) {
        auto* edit = FindSubControl<QLineEdit>(page, QStringLiteral("device_profile_name_edit"));
        edit->clear();
        QTest::keyClicks(edit, name);
    }
    // Picks entry `index` in the drop-down list and waits for the switch it starts.
    void Pick(int index) {
        combo->setCurrentIndex(index);
        const std::string id = List()["profilelist"][index]["profileUUID"].asString();
        ASSERT_TRUE(WaitUntil([&] { return keyboard->ProfileName() == id; }, 3000));
        QTest::qWait(50); // the rest of the switch runs in the same timer call; let queued work settle
    }
    // Edits a profile document the way the pages save it.
    template <class F> void EditProfile(int index, F&& edit) {
        CKeyboardProfiledata document;
        document.SetDefaultPath(SourceFolder("DefaultData") / "keyboard.Json");
        document.SetProfilePath(Document(index));
        ASSERT_FALSE(document.Load(Document(index)).isNull());
        edit(document);
        ASSERT_TRUE(document.Save());
    }
    std::array<uint8_t, 3> KeyEntry(size_t position) const {
        const auto table = firmware->KeyTable();
        const size_t k = keyboard->Maps().keys[position];
        return {table[3 * k], table[3 * k + 1], table[3 * k + 2]};
    }
    size_t Transfers() const { return firmware->TransferState().begun; }

    std::unique_ptr<CMainWnd> window;
    std::shared_ptr<emu::UsbDevice> usb;
    std::shared_ptr<emu::Firmware> firmware;
    CTirevaleKeyboardDevice* keyboard = nullptr;
    CDevicePageUI* page = nullptr;
    CDeviceProfileUI* bar = nullptr;
    QComboBox* combo = nullptr;
    MessageAnswerer messages;
    ScriptedDialogs dialogs;
};

Json::Value WithoutIdentity(Json::Value document) {
    document.removeMember("profilename");
    document.removeMember("profileUUID");
    return document;
}

TEST_F(ProfileOperations, ButtonsLeaveTheListAndTheDocumentsAsTheUserAsked) {
    EXPECT_EQ(ListNames(), std::vector<std::string>{"profile1"});
    EXPECT_TRUE(std::filesystem::exists(Document(0)));
    EXPECT_FALSE(bar->IsProfileMenuVisible());
    Click("profile_fun_spread_btn");
    EXPECT_TRUE(bar->IsProfileMenuVisible());
    Click("profile_fun_spread_btn");
    EXPECT_FALSE(bar->IsProfileMenuVisible());
    OpenMenu();
    // The section tabs reach the device through the main window.
    Click("macro_Op_tab");
    EXPECT_EQ(keyboard->GetFunctionTab(), 3);
    EXPECT_EQ(bar->SelectedSectionTab(), 3);
    EXPECT_TRUE(FindSubControl(page, QStringLiteral("cursor_Op_tab"))->isHidden())
        << "a keyboard has no cursor";

    Click("device_add_btn");
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"profile1", "profile2"}));
    EXPECT_EQ(List()["profileselect"].asInt(), 1) << "a new profile is the one of the next start";
    EXPECT_EQ(ReadJsonFile(Document(1))["profilename"].asString(), "profile2");
    EXPECT_EQ(combo->currentIndex(), 1) << "and the one the page shows";
    const std::string added = List()["profilelist"][1]["profileUUID"].asString();
    ASSERT_TRUE(WaitUntil([&] { return keyboard->ProfileName() == added; }, 3000));
    Pick(0);

    EditProfile(0, [](CKeyboardProfiledata& d) { d.SetLightInfo({.effect = 3, .brightness = 2}); });
    Click("device_copy_btn");
    EXPECT_EQ(ListNames().back(), "profile1 copy");
    EXPECT_EQ(WithoutIdentity(ReadJsonFile(Document(2))), WithoutIdentity(ReadJsonFile(Document(0))));

    // Rename: the edit box's text becomes the selected profile's name (Enter does as the button does);
    // names in use are refused, and an empty name is told like a name of spaces.
    TypeName(QStringLiteral("Game"));
    QTest::keyClick(FindSubControl<QLineEdit>(page, QStringLiteral("device_profile_name_edit")),
                    Qt::Key_Return);
    EXPECT_EQ(ListNames()[0], "Game");
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Game"));
    EXPECT_EQ(ReadJsonFile(Document(0))["profilename"].asString(), "Game");
    TypeName(QStringLiteral("PROFILE2"));
    Click("device_profile_edit_save_btn");
    TypeName(QStringLiteral("   "));
    Click("device_profile_edit_save_btn");
    TypeName(QString());
    Click("device_profile_edit_save_btn");
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].id, QStringLiteral("message_text_5"));
    EXPECT_EQ(messages.shown[1].id, QStringLiteral("message_text_25"));
    EXPECT_EQ(messages.shown[2].id, QStringLiteral("message_text_25"));
    EXPECT_EQ(ListNames()[0], "Game");
    messages.shown.clear();

    // Export the selected profile, and bring it back in twice: under the file's name, then numbered.
    dialogs.saveAnswer = QString::fromStdString((dir_ / "Game.json").string());
    Click("device_export_btn");
    const Json::Value exported = ReadJsonFile(dir_ / "Game.json");
    EXPECT_EQ(exported["profilename"].asString(), "Game");
    EXPECT_EQ(WithoutIdentity(exported), WithoutIdentity(ReadJsonFile(Document(0))));
    dialogs.openAnswer = dialogs.saveAnswer;
    Click("device_import_btn");
    Click("device_import_btn");
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Game", "profile2", "profile1 copy", "Game(1)", "Game(1)(2)"}));
    EXPECT_NE(List()["profilelist"][3]["profileUUID"], exported["profileUUID"]) << "never the file's own id";
    EXPECT_EQ(WithoutIdentity(ReadJsonFile(Document(4))), WithoutIdentity(exported));

    // Files that are not profiles, a cancelled dialog, and an export over the program's own files.
    const auto before = ListNames();
    dialogs.openAnswer = QString::fromStdString(dir_.Write("notes.json", "{\"a\": 1}").string());
    Click("device_import_btn");
    dialogs.openAnswer.clear();
    Click("device_import_btn");
    EXPECT_EQ(ListNames(), before);
    ASSERT_EQ(messages.shown.size(), 1u) << "the user learns why the file was not taken";
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("The file was not added as a profile: ")));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("lacks the profile's name and id")));
    const std::string listText = ReadWholeFile(UserFolder() / "ProfileList.ini");
    dialogs.saveAnswer = QString::fromStdString((UserFolder() / "ProfileList.ini").string());
    Click("device_export_btn");
    EXPECT_EQ(ReadWholeFile(UserFolder() / "ProfileList.ini"), listText);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].id, QStringLiteral("profile_export_failed_text"));
}

// A broken list file and a broken document: the user's profiles come back, copies of the broken
// files are kept, and the user is told once, with where the copies are.
TEST_F(ProfileOperations, DamagedFilesAreToldOnceWithTheirCopies) {
    OpenMenu();
    Click("device_add_btn");
    ASSERT_EQ(ListNames(), (std::vector<std::string>{"profile1", "profile2"}));
    const auto listPath = UserFolder() / "ProfileList.ini";
    dir_.Write("data/TALONYX/keyboard/ProfileList.ini", "{\"profilelist\": [");

    bar->LoadList();
    ASSERT_TRUE(WaitUntil([&] { return messages.shown.size() == 1; }, 3000));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"profile1", "profile2"}));
    const QString told = messages.shown[0].text;
    EXPECT_TRUE(told.contains(QString::fromStdString(listPath.string() + ".bad"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("profile1, profile2"))) << told.toStdString();
    EXPECT_EQ(ReadWholeFile(listPath.string() + ".bad"), "{\"profilelist\": [");
    bar->LoadList();
    QTest::qWait(100);
    EXPECT_EQ(messages.shown.size(), 1u) << "told once";

    const auto document = keyboard->GetProfilePath(); // the document the keyboard's profile lives in
    ASSERT_FALSE(document.empty());
    dir_.Write(std::filesystem::relative(document, dir_.path()).string(), "garbage");
    keyboard->LoadProfile();
    ASSERT_TRUE(WaitUntil([&] { return messages.shown.size() == 2; }, 3000));
    EXPECT_TRUE(messages.shown[1].text.contains(QString::fromStdString(document.string() + ".bad")));
    EXPECT_EQ(ReadWholeFile(document.string() + ".bad"), "garbage");
    EXPECT_TRUE(ReadJsonFile(document).isObject());
}

// Delete hands the switch its new selection; it must run once, as for a user's pick.
TEST_F(ProfileOperations, DeleteSwitchesToTheNeighbourOnce) {
    OpenMenu();
    Click("device_add_btn");
    Click("device_add_btn");
    Pick(2);
    const size_t before = Transfers();
    Pick(0);
    const size_t oneSwitch = Transfers() - before;
    ASSERT_GT(oneSwitch, 0u);
    Pick(2);
    const std::filesystem::path removed = Document(2);

    // A question naming the profile comes first; "cancel" keeps it.
    messages.confirm = false;
    Click("device_sub_btn");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("\"profile3\"")))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(std::filesystem::exists(removed));
    EXPECT_EQ(ListNames().size(), 3u);
    messages.confirm = true;

    AppLogCapture log;
    const size_t start = Transfers();
    Click("device_sub_btn");
    EXPECT_FALSE(std::filesystem::exists(removed));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"profile1", "profile2"}));
    EXPECT_EQ(List()["profileselect"].asInt(), 1);
    const std::string id = List()["profilelist"][1]["profileUUID"].asString();
    ASSERT_TRUE(WaitUntil([&] { return keyboard->ProfileName() == id; }, 3000));
    QTest::qWait(kSwitchDelayMs + 200);
    EXPECT_EQ(Transfers() - start, oneSwitch);
    const std::string lines = log.All();
    // The router writes one trace per notification it routes.
    const std::string routed = "notify \"itemselect\" \"device_profile_combo\"";
    size_t picks = 0;
    for (size_t at = lines.find(routed); at != std::string::npos; at = lines.find(routed, at + 1))
        ++picks;
    EXPECT_EQ(picks, 1u) << lines;

    // The last profile cannot be deleted, and the button says so.
    Click("device_sub_btn");
    auto* remove = FindSubControl<QAbstractButton>(page, QStringLiteral("device_sub_btn"));
    EXPECT_EQ(ListNames().size(), 1u);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->toolTip(), QStringLiteral("The only profile cannot be deleted"));
    Click("device_add_btn");
    EXPECT_TRUE(remove->isEnabled());
}

TEST_F(ProfileOperations, ASwitchRunsOnce400msAfterTheLastPickAndSendsTheProfile) {
    OpenMenu();
    Click("device_add_btn");
    EditProfile(1, [](CKeyboardProfiledata& d) {
        d.SetLightInfo({.effect = 3, .brightness = 2, .speed = 1, .red = 0x11, .green = 0x22, .blue = 0x33});
        auto keys = d.GetKeyList();
        keys[1].code = {0x20, 0x02, 0x04}; // F1 types Shift+A
        d.SetKeyList(keys);
    });
    Pick(0);
    const size_t before = Transfers();
    Pick(1);
    const size_t oneSwitch = Transfers() - before;
    Pick(0);
    const std::string first = keyboard->ProfileName();

    // Three quick picks make one switch, to the last one, no sooner than 400 ms after it.
    const size_t start = Transfers();
    combo->setCurrentIndex(1);
    QTest::qWait(100);
    combo->setCurrentIndex(0);
    QTest::qWait(100);
    QElapsedTimer sinceLast;
    combo->setCurrentIndex(1);
    sinceLast.start();
    const std::string id = List()["profilelist"][1]["profileUUID"].asString();
    ASSERT_TRUE(WaitUntil([&] { return keyboard->ProfileName() == id; }, 3000));
    EXPECT_GE(sinceLast.elapsed(), kSwitchDelayMs - 20);
    QTest::qWait(kSwitchDelayMs + 200);
    EXPECT_EQ(Transfers() - start, oneSwitch);
    EXPECT_EQ(List()["profileselect"].asInt(), 1);

    const auto memory = firmware->Memory();
    EXPECT_EQ(memory[1], 3) << "effect";
    EXPECT_EQ(memory[2], 2) << "brightness";
    EXPECT_EQ((std::vector<uint8_t>(memory.begin() + 6, memory.begin() + 9)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(KeyEntry(1), (std::array<uint8_t, 3>{0x20, 0x02, 0x04}));
    EXPECT_NE(first, id);
}

TEST_F(ProfileOperations, MacrosBeyondTheKeyboardsMemoryShowTheOverflowAndLeaveItsKeys) {
    OpenMenu();
    Click("device_add_btn");
    // 16 + 6 + 4 × 1021 bytes for 4096 of macro memory: 3 events too many.
    const MacroListEntry macro{"long", "long"};
    ASSERT_TRUE(
        WriteMacroFile(UserFolder(), macro,
                       std::vector<MacroEvent>(1021, MacroEvent{true, macro_event_type::kKey, 0x04, 1})));
    ASSERT_TRUE(AppendMacroEntry(UserFolder(), macro));
    EditProfile(1, [](CKeyboardProfiledata& d) {
        auto keys = d.GetKeyList();
        keys[1].code = {0x70, 0, 0};
        keys[6].code = {0x20, 0, 0x05};
        d.SetKeyList(keys);
    });
    const auto tableBefore = firmware->KeyTable();

    Pick(1);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, 3000));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].id.isEmpty()) << "a formatted text is shown as it is";
    QString expected = CLanguage::Instance().Translate(QStringLiteral("message_text_16"));
    expected = expected.contains(QStringLiteral("%1"))
                   ? expected.arg(3)
                   : expected.replace(QStringLiteral("%d"), QStringLiteral("3"));
    EXPECT_TRUE(expected.contains(QStringLiteral("3"))) << expected.toStdString();
    EXPECT_EQ(messages.shown[0].text, expected);
    EXPECT_EQ(firmware->KeyTable(), tableBefore);
}

// The keyboard says its profiles changed (0x0402): the bar shows the list the files hold now, and
// the selection stays.
TEST_F(ProfileOperations, TheKeyboardsProfileNotificationReloadsTheList) {
    const std::string id = "2026_01_01_00_00_00_000";
    Json::Value list = List();
    Json::Value entry = list["profilelist"][0];
    entry["profilename"] = "from the keyboard";
    entry["profileUUID"] = id;
    list["profilelist"].append(entry);
    std::filesystem::copy_file(Document(0), UserFolder() / (id + ".Json"));
    bool written = false;
    WriteJsonFile(UserFolder() / "ProfileList.ini", list, &written);
    ASSERT_TRUE(written);

    ASSERT_TRUE(usb->Notify(0x0402));
    ASSERT_TRUE(WaitUntil([&] { return combo->count() == 2; }, 3000));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("from the keyboard"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(keyboard->ProfileName(), List()["profilelist"][0]["profileUUID"].asString());
}

TEST_F(ProfileOperations, ResetAsksThenRestoresTheDefaultsAndSendsThem) {
    OpenMenu();
    Click("device_add_btn");
    EditProfile(1, [](CKeyboardProfiledata& d) {
        d.SetLightInfo({.effect = 3, .brightness = 2, .red = 0x11, .green = 0x22, .blue = 0x33});
        auto keys = d.GetKeyList();
        keys[1].code = {0x20, 0x02, 0x04};
        d.SetKeyList(keys);
    });
    Pick(1);
    ASSERT_EQ(KeyEntry(1), (std::array<uint8_t, 3>{0x20, 0x02, 0x04}));
    const Json::Value edited = ReadJsonFile(Document(1));

    messages.confirm = false;
    Click("device_reset_btn");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, QStringLiteral("message_text_22"));
    EXPECT_EQ(ReadJsonFile(Document(1)), edited) << "cancelled";

    messages.confirm = true;
    Click("device_reset_btn");
    Json::Value defaults = ReadJsonFile(SourceFolder("DefaultData") / "keyboard.Json");
    const Json::Value reset = ReadJsonFile(Document(1));
    EXPECT_EQ(reset["profilename"].asString(), "profile2");
    EXPECT_EQ(reset["profileUUID"].asString(), List()["profilelist"][1]["profileUUID"].asString());
    EXPECT_EQ(WithoutIdentity(reset), WithoutIdentity(defaults));
    const auto memory = firmware->Memory();
    EXPECT_NE((std::vector<uint8_t>(memory.begin() + 6, memory.begin() + 9)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_NE(KeyEntry(1), (std::array<uint8_t, 3>{0x20, 0x02, 0x04})) << "the default key table is sent";
    EXPECT_EQ(keyboard->Assignments()[1].code, keyboard->Assignments()[1].defaultCode);
}

// The question waits for the user; a keyboard unplugged meanwhile is not reset behind the user's back.
TEST_F(ProfileOperations, ResetConfirmedAfterTheKeyboardLeftChangesNothing) {
    EditProfile(0, [](CKeyboardProfiledata& d) { d.SetLightInfo({.effect = 3, .red = 0x11}); });
    const Json::Value document = ReadJsonFile(Document(0));
    messages.onShown = [&] { emulator_.Unplug("kb"); };
    messages.ready = [&] { return window->CurrentDevice() == nullptr; };
    OpenMenu();
    Click("device_reset_btn");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(window->CurrentDevice(), nullptr);
    EXPECT_EQ(ReadJsonFile(Document(0)), document);
}

// A write the keyboard refuses while a profile is switched to: the other writes still go out (they do
// not depend on each other), except that a macro image that did not arrive keeps the key table; the
// user is told, and choosing the profile again writes it all.
TEST_F(ProfileOperations, AWriteTheKeyboardRefusesIsToldAndTheRestStillGoesOut) {
    struct Case {
        const char* what;
        uint8_t command;
        const char* message;
        bool settings, keys; // reach the keyboard
    };
    const Case cases[] = {
        {"custom colours", emu::kCmdWriteCustomColours, "profile_write_failed_text", true, true},
        {"settings block", emu::kCmdWriteMemory, "profile_write_failed_text", false, true},
        {"key table", emu::kCmdWriteKeyTable, "profile_write_failed_text", true, false},
        {"macro image", emu::kCmdWriteMacroImage, "message_text_7", true, false},
    };
    const MacroListEntry macro{"short", "short"};
    ASSERT_TRUE(WriteMacroFile(UserFolder(), macro, {MacroEvent{true, macro_event_type::kKey, 0x04, 1}}));
    ASSERT_TRUE(AppendMacroEntry(UserFolder(), macro));
    OpenMenu();
    Click("device_add_btn");
    EditProfile(1, [](CKeyboardProfiledata& d) {
        d.SetLightInfo({.effect = 3, .brightness = 2, .red = 0x11, .green = 0x22, .blue = 0x33});
        auto keys = d.GetKeyList();
        keys[1].code = {0x20, 0x02, 0x04}; // F1 types Shift+A
        keys[2].code = {0x70, 0, 0};       // F2 plays the macro
        d.SetKeyList(keys);
    });
    // What the keyboard holds once each profile went through ("new" may have switched already).
    Pick(0);
    Pick(1);
    const auto applied = firmware->Memory();
    const auto appliedKeys = firmware->KeyTable();
    Pick(0);
    ASSERT_NE(firmware->Memory()[1], applied[1]);
    ASSERT_NE(firmware->KeyTable(), appliedKeys);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pick(0);
        messages.shown.clear();
        usb->InjectFault(
            {.kind = emu::FaultKind::StatusFF, .reports = emu::kEveryReport, .command = c.command});
        Pick(1);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, 3000));
        usb->ClearFault();
        EXPECT_EQ(messages.shown[0].id, QString::fromLatin1(c.message));
        EXPECT_EQ(firmware->Memory()[1] == applied[1], c.settings);
        EXPECT_EQ(firmware->KeyTable() == appliedKeys, c.keys);
        Pick(0);
        Pick(1);
        EXPECT_EQ(firmware->KeyTable(), appliedKeys) << "all of it, the second time";
    }
}

} // namespace
} // namespace talonyx::test
