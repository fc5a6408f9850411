// The main window's routing of page notifications, against a recording host and a recording device.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include "app/page_event_routing.h"
#include "app_test_support.h"
#include "devices/usb_device.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"
#include "ui/language.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// Writes down every operation the router calls.
class RecordingDevice : public CTirevaleUSBDevice {
public:
    // Stores the given number as the device's identity kind, so the router's per-kind choices see
    // the kind the test asked for.
    explicit RecordingDevice(int kind, HidBackends& backends) : CTirevaleUSBDevice(backends) {
        InterfaceRecord identity;
        identity.kind = static_cast<uint16_t>(kind);
        SetIdentity(identity);
    }

    // Each routed operation appends its name and its arguments in decimal, so tests compare the
    // whole ordered sequence of device work with one vector.
    std::vector<std::string> calls;
    // Empty by default; the key-button tests need a written profile document here before any key
    // can be selected.
    std::filesystem::path profilePath;
    // Returned unchanged by WriteMacroImage: the tests use 3 for too many steps and -1 for no
    // macro memory, and leave 0 for a profile apply that goes through.
    int macroImageResult = 0;

    int LoadProfile() override {
        Note("LoadProfile");
        return 1;
    }
    void RefreshPage() override { Note("RefreshPage"); }
    void DropDanglingMacros() override { Note("DropDanglingMacros"); }
    void RestoreDefaults() override { Note("RestoreDefaults"); }
    std::vector<int> CollectUsedMacros() override {
        Note("CollectUsedMacros");
        // Two entries, so every profile apply that gets this far records "WriteMacroImage 2".
        return std::vector<int>{2, 0};
    }
    int WriteCurrentKeyTable(int profile) override {
        Note("WriteCurrentKeyTable " + std::to_string(profile));
        return 1;
    }
    int WriteMacroImage(const std::vector<int>& macros) override {
        Note("WriteMacroImage " + std::to_string(macros.size()));
        return macroImageResult;
    }
    int WriteSettings(int profile, int first, int flag, int width, int height) override {
        Note("WriteSettings " + std::to_string(profile) + " " + std::to_string(first) + " " +
             std::to_string(flag) + " " + std::to_string(width) + " " + std::to_string(height));
        return 1;
    }
    std::filesystem::path GetProfilePath() const override { return profilePath; }
    void SaveProfile() override { Note("SaveProfile"); }
    int ApplyLighting() override {
        Note("ApplyLighting");
        return 0;
    }
    void SelectKey(int row) override { Note("SelectKey " + std::to_string(row)); }
    void SetColourSelection(int a, int b, int c) override {
        Note("SetColourSelection " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        // Records the call, then still runs the base version, so the device's stored colour
        // selection changes as it would on a real device.
        CTirevaleUSBDevice::SetColourSelection(a, b, c);
    }

private:
    // Shared by all overrides, so the order in `calls` is the order the router made the calls.
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

// One captured Forward call: the sender is copied out as a std::string, so the record stays valid
// after the notification is gone.
struct Forwarded {
    PageFeature feature;
    std::string sender;
    int index;
    int argument;
};

// Stands in for the main window: each callback the router makes is recorded into a public field,
// and the fields `device`, `controls`, `answer` and `duringMessage` let a test steer the router's
// view.
class RecordingHost : public RoutingHost {
public:
    CTirevaleUSBDevice* device = nullptr;
    std::map<QString, QWidget*> controls;
    // Returned by every ShowMessage; 1 is what the default-button test treats as OK and 0 as a
    // refusal.
    int answer = 1;
    // Runs inside ShowMessage before the answer is returned, so a test can change the host while
    // the question is open, for example drop the device.
    std::function<void()> duringMessage;
    std::vector<std::pair<QString, bool>> messages;
    std::vector<int> messageButtons;
    std::vector<std::pair<RouteAction, int>> actions;
    std::vector<Forwarded> forwarded;
    std::vector<int> profileTabs;
    std::vector<std::pair<int, int>> audioCommands;
    std::function<void()> pendingApply;

    CTirevaleUSBDevice* CurrentDevice() override { return device; }
    // Unknown names give nullptr, which the mirror and text tests rely on to show that missing
    // controls break nothing.
    QWidget* FindControl(const QString& name) override {
        auto it = controls.find(name);
        return it == controls.end() ? nullptr : it->second;
    }
    int ShowMessage(const QString& text, bool resourceText, int buttons) override {
        messages.emplace_back(text, resourceText);
        messageButtons.push_back(buttons);
        if (duringMessage) duringMessage();
        return answer;
    }
    // These two numbers are the last two arguments of every recorded WriteSettings call, as in
    // "WriteSettings 0 0 1 1920 1080".
    QSize ScreenSize() const override { return {1920, 1080}; }
    // Keeps the callback instead of starting a timer, so a test can check that nothing ran yet and
    // then fire it by calling `pendingApply`.
    void StartProfileApplyTimer(std::function<void()> apply) override { pendingApply = std::move(apply); }
    void WindowAction(RouteAction action, int index, const TNotifyUI&) override {
        actions.emplace_back(action, index);
    }
    void Forward(PageFeature feature, CTirevaleUSBDevice&, const TNotifyUI& msg, int index,
                 int argument) override {
        forwarded.push_back({feature, msg.sender.toStdString(), index, argument});
    }
    // The profile apply stores this name on the device; the timer test reads it back through
    // ProfileName.
    QString SelectedProfileName(CTirevaleUSBDevice&) override { return QStringLiteral("Profile 2"); }
    void ShowProfileFunctionTab(CTirevaleUSBDevice&, int type) override { profileTabs.push_back(type); }
    bool SendAudioCaptureCommand(int command, int value) override {
        audioCommands.emplace_back(command, value);
        return true;
    }
};

// Builds a notification from Latin-1 strings, with the pointer field null and the last field zero;
// wParam carries the value, such as a slider position or a combo index.
TNotifyUI Note(const char* type, const char* sender, WParam wParam = 0) {
    return TNotifyUI{QString::fromLatin1(type), QString::fromLatin1(sender), nullptr, wParam, 0};
}

class RouterTest : public ::testing::Test {
protected:
    // Earlier devices stay in `devices`, so references a test took before switching kinds remain
    // valid; only the host's current device changes.
    RecordingDevice& UseDevice(int kind) {
        devices.push_back(std::make_unique<RecordingDevice>(kind, backends));
        host.device = devices.back().get();
        return *devices.back();
    }
    bool Route(const char* type, const char* sender, WParam wParam = 0) {
        TNotifyUI msg = Note(type, sender, wParam);
        return router.Route(msg);
    }
    // A profile document whose key list assigns these codes.
    std::filesystem::path ProfileWithKeys(std::initializer_list<int32_t> codes) {
        Json::Value document;
        // Indexing a missing member in the JSON value creates it, so this builds the nested path
        // and the key list in one step.
        Json::Value& keys = document["Device"][0]["KeyList"];
        for (int32_t code : codes) {
            Json::Value key;
            key["Assignment"] = code;
            keys.append(key);
        }
        // Each call writes the same file name, so a second call replaces the first document, which
        // the mouse test relies on to change the key codes.
        const auto path = folder / "profile.Json";
        bool written = false;
        WriteJsonFile(path, document, &written);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(written);
        return path;
    }

    HidBackends backends;
    std::vector<std::unique_ptr<RecordingDevice>> devices;
    // Declared before `router`, so it is constructed first and is already alive when the router is
    // given a reference to it.
    RecordingHost host;
    PageEventRouter router{host};
    TempDir folder;
};

using Calls = std::vector<std::string>;

TEST(RoutingTable, NamesLeadToTheirActions) {
    using A = RouteAction;
    using F = PageFeature;
    // One table row per notification: `action` empty means the router must not find a route, and
    // `index` and `argument` default to -1 and 0 when the name carries neither.
    struct Case {
        const char* type;
        const char* name;
        std::optional<int> kind;
        std::optional<A> action; // nullopt: not routed
        F feature = F::None;
        int index = -1;
        int argument = 0;
    };
    // Some names match in any case (closebtn/CloseBtn, key_/KEY_, MACRO_BTN_SAVE) while others
    // only in the case shown; key indexes must be plain non-negative digits, and "key_12345678901"
    // is refused because it does not fit an int. The polling-rate row routes differently for kinds
    // 1, 2 and 3.
    const Case cases[] = {
        {"click", "closebtn", {}, A::CloseToTray},
        {"click", "CloseBtn", {}, A::CloseToTray},
        {"click", "key_12", {}, A::KeyButton, F::None, 12},
        {"click", "KEY_7", {}, A::KeyButton, F::None, 7},
        {"click", "key_", {}, std::nullopt},
        {"click", "key_1a", {}, std::nullopt},
        {"click", "key_-1", {}, std::nullopt},
        {"click", "key_12345678901", {}, std::nullopt},
        {"click", "key_butt_keysave", {}, A::Forward, F::KeyPage},
        {"click", "color_option_2", {}, A::Forward, F::LightingPage, 2},
        {"click", "DPI_color_option_3", {}, A::Forward, F::StageColourPicker, 3},
        {"click", "windowdeviceset_1", {}, A::OpenSystemDeviceSettings, F::None, 1},
        {"click", "profile_fun_spread_btn", {}, A::Forward, F::ProfileOperations},
        {"click", "Profile_Fun_Spread_Btn", {}, std::nullopt},
        {"click", "macro_inset_moveupkey_btn", {}, A::Forward, F::MacroInsertMove, -1, 2},
        {"click", "MACRO_INSET_MOVEUPKEY_BTN", {}, std::nullopt},
        {"click", "MACRO_BTN_SAVE", {}, A::Forward, F::MacroEditor},
        {"click", "custom_bright_color_btn", {}, A::Forward, F::LightingPage, -1, 1},
        {"click", "gamemodebtn", {}, A::NoAction},
        {"click", "default_btn", {}, A::RestoreDefaults},
        {"selectchanged", "Virtual7.1_Op_tab", {}, A::FunctionTab, F::None, -1, 8},
        {"selectchanged", "deng_op_tab", {}, A::FunctionTab, F::None, -1, 1},
        {"selectchanged", "polling_rate_option_2", 1, A::Forward, F::KeyboardSystem, 2},
        {"selectchanged", "polling_rate_option_2", 2, A::Forward, F::MouseSettings, 2},
        {"selectchanged", "polling_rate_option_2", 3, std::nullopt},
        {"selectchanged", "mouse_device_seting_option_1", 3, A::Forward, F::MouseSettings, 1},
        {"valuechanged", "orvel_DPI_slider_1", {}, std::nullopt},
        {"movevaluechanged", "orvel_DPI_slider_1", {}, A::MirrorSlider, F::None, 1},
        {"movevaluechanged", "DPI_slider_4", {}, A::Forward, F::MouseSettings, 4},
        {"valuechanged", "G_light_slider", {}, A::AudioLevelSlider, F::None, -1, 7},
        {"itemselect", "device_profile_combo", {}, A::ApplyProfile},
        {"killfocus", "orvel_DPI_edit_0", {}, A::ClampMirrorEdit, F::None, 0},
        {"killfocus", "keyset_keyboard_text_edit", {}, A::RemoveInputHook},
        {"setfocus", "keyset_keyboard_text_edit", {}, A::InstallInputHook},
        {"colorchanged", "deng_audioColor_Pallet", {}, A::Forward, F::AudioColour},
        {"itemactivate", "macro_action", {}, A::Forward, F::MacroEditor},
        {"menuitem", "back_click", {}, A::Forward, F::MacroEditor},
        {"textchanged", "macro_delay", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name);
        const auto match = FindRoute(c.type, QString::fromLatin1(c.name), c.kind);
        // Fatal, so a row whose route was unexpectedly found stops before `*c.action` is read from
        // an empty optional.
        ASSERT_EQ(match.has_value(), c.action.has_value());
        if (!match) continue;
        EXPECT_EQ(match->entry->action, *c.action);
        EXPECT_EQ(match->entry->feature, c.feature);
        EXPECT_EQ(match->index, c.index);
        EXPECT_EQ(match->entry->argument, c.argument);
    }
}

// Trace: with no device nothing is forwarded; on the mouse pad only color_option_4 goes through
// (index 4); on the keyboard only the key-save click; on the headset the EQ slider gives index 3,
// making three forwards.
TEST_F(RouterTest, PageEventsReachOnlyTheKindsTheyBelongTo) {
    Route("click", "key_butt_keysave"); // no device
    UseDevice(kKindMousePad);
    Route("click", "key_butt_keysave");
    Route("selectchanged", "repeat_delay_check_1");
    Route("click", "color_option_4");
    UseDevice(kKindKeyboard);
    Route("click", "key_butt_keysave");
    Route("click", "hs_EQ_btn_save");
    UseDevice(kKindHeadset);
    Route("valuechanged", "6533_eq_hz_slider_3", 12);

    ASSERT_EQ(host.forwarded.size(), 3u);
    EXPECT_EQ(host.forwarded[0].feature, PageFeature::LightingPage);
    EXPECT_EQ(host.forwarded[0].index, 4);
    EXPECT_EQ(host.forwarded[1].feature, PageFeature::KeyPage);
    EXPECT_EQ(host.forwarded[2].feature, PageFeature::HeadsetPages);
    EXPECT_EQ(host.forwarded[2].index, 3);
}

TEST_F(RouterTest, WindowActionsNeedNoDevice) {
    Route("click", "MinBtn");
    Route("click", "device_select_next");
    Route("click", "windowdeviceset_0");
    Route("click", "cloudbtn");
    using A = RouteAction;
    EXPECT_EQ(host.actions,
              (std::vector<std::pair<A, int>>{
                  {A::Minimise, -1}, {A::SelectNextDevice, -1}, {A::OpenSystemDeviceSettings, 0}}));
}

// Route's result tells the caller whether default handling still runs: false only for the two
// wallpaper types, true even for types with no route such as "timer".
TEST_F(RouterTest, OnlyTheTwoWallpaperNotificationsSkipTheDefaultHandling) {
    EXPECT_FALSE(Route("click_wpremove", "x"));
    EXPECT_FALSE(Route("click_wpedit", "x"));
    EXPECT_TRUE(Route("click", "closebtn"));
    EXPECT_TRUE(Route("click_select_end", "device_key_light"));
    EXPECT_TRUE(Route("timer", "root"));
}

// The question is only asked with a device present; the answer decides, and the name still matches
// when written in capitals.
TEST_F(RouterTest, DefaultButtonAsksAndRestoresOnlyOnOk) {
    Route("click", "default_btn");
    EXPECT_TRUE(host.messages.empty()) << "no device, no question";

    RecordingDevice& device = UseDevice(kKindKeyboard);
    host.answer = 0;
    Route("click", "default_btn");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(QStringLiteral("message_text_22"), true));
    EXPECT_EQ(host.messageButtons[0], 1);
    EXPECT_TRUE(device.calls.empty());

    host.answer = 1;
    Route("click", "DEFAULT_BTN");
    EXPECT_EQ(device.calls,
              (Calls{"RestoreDefaults", "WriteCurrentKeyTable 0", "WriteSettings 0 0 1 1920 1080"}));
}

// The answer is still 1, yet nothing is restored: the router looks the device up again after the
// question instead of keeping the one it had before it.
TEST_F(RouterTest, DefaultButtonDoesNothingWhenTheDeviceWentAwayDuringTheQuestion) {
    RecordingDevice& device = UseDevice(kKindMouse);
    host.duringMessage = [this] { host.device = nullptr; };
    Route("click", "default_btn");
    EXPECT_TRUE(device.calls.empty());
}

// Only a call on tab 2 with a readable profile document selects a key; on tab 3 key_4 records
// nothing.
TEST_F(RouterTest, KeyButtonSelectsTheKeyOnTheKeyTab) {
    Route("click", "key_3"); // no device: nothing to reach

    RecordingDevice& keyboard = UseDevice(kKindKeyboard);
    keyboard.ShowFunctionTab(2);
    Route("click", "key_3");
    EXPECT_TRUE(keyboard.calls.empty()) << "without a profile document nothing is selected";

    keyboard.profilePath = ProfileWithKeys({0x200029});
    Route("click", "key_3");
    keyboard.ShowFunctionTab(3);
    Route("click", "key_4");
    EXPECT_EQ(keyboard.calls, Calls{"SelectKey 3"});
}

// With three different codes, key_0 is refused with message_text_6 and zero buttons while key_1 is
// selected; once the document holds the same code twice, key_0 is selected and no new message
// appears.
TEST_F(RouterTest, TheOnlyLeftButtonOfAMouseCannotBeReassigned) {
    RecordingDevice& mouse = UseDevice(kKindMouse);
    mouse.ShowFunctionTab(2);
    mouse.profilePath = ProfileWithKeys({0x100100, 0x100200, 0x100400});
    Route("click", "key_0");
    EXPECT_TRUE(mouse.calls.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(QStringLiteral("message_text_6"), true));
    EXPECT_EQ(host.messageButtons[0], 0);

    Route("click", "key_1");
    mouse.profilePath = ProfileWithKeys({0x100100, 0x100100});
    Route("click", "key_0");
    EXPECT_EQ(mouse.calls, (Calls{"SelectKey 1", "SelectKey 0"}));
    EXPECT_EQ(host.messages.size(), 1u);
}

// The tab number 3 is set on the device and passed to the host, and neither happens without a
// device.
TEST_F(RouterTest, FunctionTabGoesToTheDeviceAndItsProfileArea) {
    Route("selectchanged", "macro_Op_tab");
    EXPECT_TRUE(host.profileTabs.empty());
    RecordingDevice& device = UseDevice(kKindMouse);
    Route("selectchanged", "macro_Op_tab");
    EXPECT_EQ(device.GetFunctionTab(), 3);
    EXPECT_EQ(host.profileTabs, std::vector<int>{3});
}

// The apply only runs when the stored timer callback fires, and then runs these seven device steps
// in exactly this order, ending with the key table.
TEST_F(RouterTest, ProfileApplyRunsTheStepsInOrderWhenTheTimerFires) {
    RecordingDevice& device = UseDevice(kKindMouse);
    Route("itemselect", "device_profile_combo", 1);
    EXPECT_TRUE(device.calls.empty()) << "nothing before the timer";
    ASSERT_TRUE(host.pendingApply);
    host.pendingApply();
    EXPECT_EQ(device.ProfileName(), "Profile 2");
    EXPECT_EQ(device.calls,
              (Calls{"LoadProfile", "DropDanglingMacros", "RefreshPage", "WriteSettings 0 0 1 1920 1080",
                     "CollectUsedMacros", "WriteMacroImage 2", "WriteCurrentKeyTable 0"}));
    EXPECT_TRUE(host.messages.empty());
}

// The probe label lets the router read translated texts; with a result of 3 the apply stops right
// after the macro image, so the key table is not written, and the message carries the number
// already formatted.
TEST_F(RouterTest, ProfileApplyWithTooManyMacrosKeepsTheKeyTable) {
    CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
    QLabel probe;
    host.controls[QStringLiteral("str_test")] = &probe;
    RecordingDevice& device = UseDevice(kKindKeyboard);
    device.macroImageResult = 3;
    EXPECT_EQ(router.ApplySelectedProfile(), ProfileApplyStop::MacrosTooLarge);
    EXPECT_EQ(device.calls.back(), "WriteMacroImage 2");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(host.messages[0].second) << "the formatted text is shown as it is";
    EXPECT_TRUE(host.messages[0].first.contains(QStringLiteral("(3 steps too many)")))
        << host.messages[0].first.toStdString();
}

// With -1 the user is warned with message_text_7, but the apply goes on and still writes the key
// table last.
TEST_F(RouterTest, ProfileApplyWithoutMacroMemoryWarnsAndGoesOn) {
    RecordingDevice& device = UseDevice(kKindMouse);
    device.macroImageResult = -1;
    EXPECT_EQ(router.ApplySelectedProfile(), ProfileApplyStop::NoMacroMemory);
    EXPECT_EQ(device.calls.back(), "WriteCurrentKeyTable 0");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(QStringLiteral("message_text_7"), true));
}

TEST_F(RouterTest, ProfileApplyWithoutDeviceDoesNothing) {
    EXPECT_EQ(router.ApplySelectedProfile(), ProfileApplyStop::NoDevice);
    EXPECT_TRUE(host.messages.empty());
}

// Without a control named "str_test" TextOf gives back the id itself; with the label present it
// gives the loaded language's text.
TEST_F(RouterTest, TextsComeThroughTheProbeLabel) {
    CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
    EXPECT_EQ(router.TextOf(QStringLiteral("message_text_4")), QStringLiteral("message_text_4"))
        << "without the probe the id is all there is";
    QLabel probe;
    host.controls[QStringLiteral("str_test")] = &probe;
    EXPECT_EQ(router.TextOf(QStringLiteral("message_text_4")), QStringLiteral("Delete this macro?"));
    EXPECT_TRUE(
        router.FormatText(QStringLiteral("message_text_16"), 12).contains(QStringLiteral("12 steps")));
}

// Slider moves copy the value into the edit; leaving the edit writes a cleaned value into both
// controls: 99999 becomes 6500 although the slider reaches 10000, text that is not a number or is
// empty becomes 200, and surrounding spaces are dropped.
TEST_F(RouterTest, MirroredSensitivityControlsFollowEachOther) {
    QLineEdit edit;
    QSlider slider;
    slider.setRange(0, 10000);
    host.controls[QStringLiteral("orvel_DPI_edit_2")] = &edit;
    host.controls[QStringLiteral("orvel_DPI_slider_2")] = &slider;

    Route("movevaluechanged", "orvel_DPI_slider_2", 450);
    EXPECT_EQ(edit.text(), QStringLiteral("450"));

    const std::pair<const char*, int> typed[] = {{"99999", 6500}, {"abc", 200}, {"", 200}, {" 1600 ", 1600}};
    for (const auto& [text, value] : typed) {
        SCOPED_TRACE(text);
        edit.setText(QString::fromLatin1(text));
        Route("killfocus", "orvel_DPI_edit_2");
        EXPECT_EQ(edit.text(), QString::number(value));
        EXPECT_EQ(slider.value(), value);
    }
    Route("killfocus", "orvel_DPI_edit_7"); // no such controls: nothing breaks
}

// The B slider sends audio command 8 with the slider's value and writes "B 120" to its label.
TEST_F(RouterTest, ColourSlidersTellTheAudioProgramAndShowTheirValue) {
    QLabel label;
    host.controls[QStringLiteral("B_light_label")] = &label;
    Route("valuechanged", "B_light_slider", 120);
    EXPECT_EQ(host.audioCommands, (std::vector<std::pair<int, int>>{{8, 120}}));
    EXPECT_EQ(label.text(), QStringLiteral("B 120"));
}

TEST_F(RouterTest, ClosingTheBackgroundColourClearsItAndKeepsTheMode) {
    RecordingDevice& device = UseDevice(kKindKeyboard);
    // Calls the base version directly so the override does not record the setup. Trace of the
    // expected result: only the low byte 0x05 of the first argument survives as 5, the second
    // argument 0x01665544 stays whole as 23483716, and the mode 1 is kept.
    device.CTirevaleUSBDevice::SetColourSelection(0x33221105, 0x01665544, 1);
    device.calls.clear();
    Route("click", "Close_bkColor_btn");
    EXPECT_EQ(device.calls, (Calls{"SetColourSelection 5 23483716 1", "SaveProfile", "ApplyLighting"}));
}

// The mouse pad forwards nothing, the mouse forwards "left_click" to the macro editor, and "exit"
// is not forwarded, so exactly one record is left.
TEST_F(RouterTest, MacroMenuItemsGoToTheMacroEditorOfKeyboardsAndMice) {
    UseDevice(kKindMousePad);
    router.RouteMenuItem(QStringLiteral("left_click"));
    UseDevice(kKindMouse);
    router.RouteMenuItem(QStringLiteral("left_click"));
    router.RouteMenuItem(QStringLiteral("exit"));
    ASSERT_EQ(host.forwarded.size(), 1u);
    EXPECT_EQ(host.forwarded[0].feature, PageFeature::MacroEditor);
    EXPECT_EQ(host.forwarded[0].sender, "left_click");
}

} // namespace
} // namespace talonyx::test
