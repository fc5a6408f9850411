// The lighting pages of the emulated keyboard, mouse pad and headset, used as a user does: effect,
// brightness, speed and colour reach the devices' settings blocks; synchronised lighting gives every
// device its own effect code; the custom colour buttons reach the keyboard; the headset's frames; the
// colour picker's collected colours outlive the window.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/colour_picker.h"
#include "app/device_page.h"
#include "app/light_control.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/keyboard_device.h"
#include "devices/lighting_block_device.h"
#include "ui/controls.h"

namespace talonyx::test {
namespace {

// Devices that read the model's defaults and effect lists from the source tree.
std::unique_ptr<CTirevaleUSBDevice> SourceDataDevices(int kind, HidBackends& backends) {
    auto device = TestDevices(kind, backends);
    const auto data = SourceFolder("DefaultData");
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(device.get()))
        keyboard->SetDefaultDataFolder(data);
    if (auto* block = dynamic_cast<CTirevaleLightingBlockDevice*>(device.get()))
        block->SetDefaultDataFolder(data);
    return device;
}

class LightingPages : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        deviceFactory_ = &SourceDataDevices;
        window = MakeShown();
        keyboardUsb = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return keyboard->DeviceKeyCount() > 0; }, 8000)) << "the first read";
    }

    // The entry of the first device of `kind`, once it has been read.
    int EntryOfKind(int kind) {
        int found = -1;
        WaitUntil(
            [&] {
                for (int n = 0; n < window->Devices()->Count(); ++n)
                    if (Shown(*window, n) && DeviceOf(*window, n) && DeviceOf(*window, n)->Kind() == kind &&
                        DeviceOf(*window, n)->LightingRunning())
                        found = n;
                return found >= 0;
            },
            8000);
        return found;
    }

    CLightControlUI* Page(int entry) {
        Entry(*window, entry)->Select(true);
        QApplication::processEvents();
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        auto* page = qobject_cast<CDevicePageUI*>(pages->widget(Entry(*window, entry)->PageIndex()));
        return page ? page->LightControl() : nullptr;
    }

    template <class T> static T* Control(CLightControlUI* page, const char* name) {
        auto* control = qobject_cast<T*>(page->Child(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // A drag of the slider's handle to `value`.
    static void Slide(QSlider* slider, int value) {
        slider->setSliderDown(true);
        slider->setSliderPosition(value);
        slider->setSliderDown(false);
    }

    // Effect, brightness, speed and a colour typed into the edits, as the user sets them.
    static void Choose(CLightControlUI* page, int effect, int brightness, int speed, const char* red) {
        Control<QComboBox>(page, CLightControlUI::kEffectCombo)->setCurrentIndex(effect);
        Slide(Control<QSlider>(page, CLightControlUI::kBrightness), brightness);
        Slide(Control<QSlider>(page, CLightControlUI::kSpeed), speed);
        auto* edit = Control<QLineEdit>(page, "deng_edit_R");
        edit->setText(QString::fromLatin1(red));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }

    // The keyboard page's colour button, and in the picker it opens (modal) the options named, then OK.
    // False when no picker came up.
    bool PickOnKeyboardPage(const std::vector<const char*>& options) {
        bool picked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* picker = dynamic_cast<CColorSelectWnd*>(top);
                if (picked || !picker || !picker->isVisible()) continue;
                picked = true;
                for (const char* name : options)
                    SetSelected(picker->FindControl(QString::fromLatin1(name)), true, true);
                picker->FindControl<QAbstractButton>(QStringLiteral("okbtn"))->click();
            }
        });
        poll.start(20);
        Control<QAbstractButton>(Page(kKeyboardEntry), CLightControlUI::kColourButton)->click();
        return picked;
    }

    std::vector<uint8_t> KeyboardColour() {
        const auto memory = keyboardUsb->Firmware()->Memory();
        return {memory[6], memory[7], memory[8]};
    }

    std::unique_ptr<CMainWnd> window;
    std::shared_ptr<emu::UsbDevice> keyboardUsb;
    CTirevaleKeyboardDevice* keyboard = nullptr;
};

TEST(LightLayoutRules, SameButtonAndCustomColoursFollowTheEffect) {
    for (int effect = 0; effect <= 31; ++effect) {
        const bool same = effect == 4 || effect == 5 || effect == 6 || effect == 23 || effect == 28;
        EXPECT_EQ(LightLayoutFor(kKindKeyboard, effect).same, same) << effect;
    }
    const LightLayoutRule custom = LightLayoutFor(kKindKeyboard, 20);
    EXPECT_TRUE(custom.customGroups);
    EXPECT_EQ(custom.speed, PartState::Hidden);
    EXPECT_FALSE(LightLayoutFor(kKindKeyboard, 40).effectEnabled);
    EXPECT_EQ(LightLayoutFor(kKindHeadset, 3), LightLayoutFor(kKindMousePad, 3));
    EXPECT_EQ(LightLayoutFor(kKindMousePad, 3).speed, PartState::Disabled);
    EXPECT_EQ(LightLayoutFor(kKindMouse, 9).brightness, PartState::Disabled);
}

TEST_F(LightingPages, SettingsReachTheKeyboardAndThePad) {
    CLightControlUI* page = Page(kKeyboardEntry);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(Control<QComboBox>(page, CLightControlUI::kEffectCombo)->count(), 20);
    Choose(page, 5, 2, 3, "300");
    EXPECT_EQ(Control<QLineEdit>(page, "deng_edit_R")->text(), QStringLiteral("255")) << "clamped and shown";
    auto memory = keyboardUsb->Firmware()->Memory();
    EXPECT_EQ(memory[1], 5) << "breathing's code";
    EXPECT_EQ(memory[2], 2);
    EXPECT_EQ(memory[3], 4 - 3);
    EXPECT_EQ(memory[5], 0) << "a typed colour turns the colourful flag off";
    EXPECT_EQ(memory[6], 255);
    // The keyboard's own profile document holds it too.
    EXPECT_EQ(keyboard->Profile().GetLightInfo().effect, 5);

    auto padUsb = emulator_.Plug(emu::EmuKind::MousePad, "pad");
    const int padEntry = EntryOfKind(kKindMousePad);
    ASSERT_GE(padEntry, 0);
    CLightControlUI* padPage = Page(padEntry);
    ASSERT_NE(padPage, nullptr);
    Choose(padPage, 3, 1, 0, "17");
    memory = padUsb->Firmware()->Memory();
    EXPECT_EQ((std::vector<uint8_t>(memory.begin() + 1, memory.begin() + 9)),
              (std::vector<uint8_t>{3, 1, 4, memory[4], 0, 17, memory[7], memory[8]}));
    // Static: the speed slider is disabled, synchronised lighting offered with two devices listed.
    EXPECT_FALSE(padPage->Child("deng_speed_layout")->isEnabled());
    EXPECT_FALSE(padPage->Child(CLightControlUI::kSameButton)->isHidden());
}

TEST_F(LightingPages, SameModeGivesEveryDeviceItsOwnCodeAndTheHeadsetItsFrames) {
    auto padUsb = emulator_.Plug(emu::EmuKind::MousePad, "pad");
    auto headsetUsb = emulator_.Plug(emu::EmuKind::Headset, "hd");
    ASSERT_GE(EntryOfKind(kKindMousePad), 0);
    ASSERT_GE(EntryOfKind(kKindHeadset), 0);
    // The headset is driven by the program: its frames arrive as twelve output reports each.
    ASSERT_TRUE(WaitUntil([&] { return headsetUsb->Firmware()->LightingFrameCount() > 0; }, 5000));

    CLightControlUI* page = Page(kKeyboardEntry);
    Control<QComboBox>(page, CLightControlUI::kEffectCombo)->setCurrentIndex(23); // blink
    auto* same = Control<QAbstractButton>(page, CLightControlUI::kSameButton);
    ASSERT_FALSE(same->isHidden());
    same->click();
    EXPECT_EQ(keyboardUsb->Firmware()->Memory()[1], 23);
    EXPECT_EQ(padUsb->Firmware()->Memory()[1], 4) << "the pad's blink";
    EXPECT_EQ(headsetUsb->Firmware()->Memory()[1], 4);
    for (int n = 0; n < window->Devices()->Count(); ++n)
        if (CTirevaleUSBDevice* device = DeviceOf(*window, n); device && Shown(*window, n)) {
            EXPECT_TRUE(device->Channel().ExternalColour()) << "entry " << n;
        }

    // A change on one page takes that device back from the synchronisation.
    CLightControlUI* padPage = Page(EntryOfKind(kKindMousePad));
    Slide(Control<QSlider>(padPage, CLightControlUI::kBrightness), 1);
    EXPECT_FALSE(DeviceOf(*window, EntryOfKind(kKindMousePad))->Channel().ExternalColour());
}

TEST_F(LightingPages, CustomColourButtonsReachTheKeyboard) {
    CLightControlUI* page = Page(kKeyboardEntry);
    Control<QComboBox>(page, CLightControlUI::kEffectCombo)->setCurrentIndex(20);
    EXPECT_FALSE(page->Child("lightcustom_layout")->isHidden());
    EXPECT_TRUE(page->Child("deng_speed_layout")->isHidden());
    Control<QComboBox>(page, CLightControlUI::kCustomCombo)->setCurrentIndex(1);
    auto* edit = Control<QLineEdit>(page, "deng_edit_G");
    edit->setText(QStringLiteral("200"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    Control<QAbstractButton>(page, "custom_bright_color_btn")->click();

    const auto colours = keyboardUsb->Firmware()->Read(emu::Region::CustomColours);
    const size_t group = 512;
    const size_t keys = keyboard->DeviceKeyCount();
    for (size_t led = 0; led < keys; ++led)
        ASSERT_EQ(colours[group + 3 * led + 1], 200) << "LED " << led;
    Control<QAbstractButton>(page, "custom_off_color_btn")->click();
    EXPECT_EQ(keyboardUsb->Firmware()->Read(emu::Region::CustomColours)[group + 1], 0);
    EXPECT_EQ(keyboard->Profile().GetCustomColours(1, 1).at(0).green, 0);
}

TEST_F(LightingPages, PreviewIsComputedOnlyWhileTheUserCanSeeIt) {
    Page(kKeyboardEntry);
    const auto wanted = [&](bool on) {
        return WaitUntil([&] { return keyboard->PreviewWanted() == on; }, 3000);
    };
    ASSERT_TRUE(wanted(true));
    window->showMinimized();
    EXPECT_TRUE(wanted(false)) << "minimised";
    window->showNormal();
    EXPECT_TRUE(wanted(true)) << "restored";
    window->hide();
    EXPECT_TRUE(wanted(false)) << "hidden to the tray";
}

TEST_F(LightingPages, PickerCollectedColoursSurviveARestart) {
    // An empty collected slot picked, then a preset: the slot collects it, and the keyboard takes it.
    ASSERT_TRUE(PickOnKeyboardPage({"collect_color_option_2", "color_option_5"}));
    const std::vector<uint8_t> collected{0x80, 0xFF, 0x00};
    ASSERT_EQ(KeyboardColour(), collected);

    // The program starts again: a new window reads the picker file back.
    window.reset();
    window = MakeShown();
    keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return keyboard->DeviceKeyCount() > 0; }, 8000));
    Choose(Page(kKeyboardEntry), 5, 4, 2, "7");
    ASSERT_NE(KeyboardColour(), collected);
    ASSERT_TRUE(PickOnKeyboardPage({"collect_color_option_2"}));
    EXPECT_EQ(KeyboardColour(), collected);
}

} // namespace
} // namespace talonyx::test
