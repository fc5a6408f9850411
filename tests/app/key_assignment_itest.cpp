// Giving a key of the emulated keyboard a new function the way a user does: the key tab, a key of the
// picture, the editor's combos and key capture, then "write to device"; and the write refused when
// the macros do not fit the keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app/message_window.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/function_code.h"
#include "devices/keyboard_device.h"
#include "macros/macro_files.h"
#include "profiles/json_file.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/language.h"

namespace talonyx::test {
namespace {

constexpr FunctionCode kKeyA = KeyCode(0x04);
constexpr FunctionCode kPlay{0x30, 0xCD, 0x00};

int32_t Packed(const FunctionCode& code) {
    return code[0] << 16 | code[1] << 8 | code[2];
}

class KeyAssignment : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        window = MakeShown();
        // The devices exist before anything is plugged in; this one reads the model's defaults from the
        // source tree.
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        keyboard->SetDefaultDataFolder(SourceFolder("DefaultData"));
        usb = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
        ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 3000));
        ASSERT_TRUE(WaitUntil([&] { return keyboard->DeviceKeyCount() > 0; }, 5000)) << "the first read";
        ASSERT_EQ(window->CurrentDevice(), keyboard);
        // After the window has settled on its own (missing) language list.
        CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        page = pages->widget(Entry(*window, kKeyboardEntry)->PageIndex());
        ASSERT_NE(page, nullptr);

        // The A key: where it is on the picture and which key of the keyboard it is.
        const auto& defaults = KeyboardPositionDefaults();
        for (size_t j = 0; j < defaults.size(); ++j)
            if (defaults[j] == kKeyA) position = static_cast<int>(j);
        ASSERT_GE(position, 0);
        deviceKey = keyboard->Maps().keys[static_cast<size_t>(position)];
        ASSERT_NE(deviceKey, PositionMaps::kNone);
    }
    void TearDown() override { CLanguage::Instance().Clear(); }

    template <class T = QWidget> T* Control(const QString& name) const {
        auto* control = FindSubControl<T>(page, name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    void Click(const QString& name) const {
        if (auto* button = Control<QAbstractButton>(name)) button->click();
    }
    // The user opens the key tab and clicks the key on the picture.
    void PickTheKey() {
        if (auto* tab = FindSubControl<QAbstractButton>(page, QStringLiteral("key_Op_tab")))
            tab->click();
        else
            keyboard->ShowFunctionTab(2); // a page without the profile area's tabs
        ASSERT_EQ(keyboard->GetFunctionTab(), 2);
        Click(QStringLiteral("key_") + QString::number(position));
        ASSERT_TRUE(Control(QStringLiteral("keyset_layout"))->isVisibleTo(page))
            << "the editor shows the key";
    }
    void Choose(const char* comboName, int row) const {
        auto* combo = Control<QComboBox>(QString::fromLatin1(comboName));
        if (combo) SelectItem(combo, row, true);
    }
    void ChooseCategory(int category) const {
        auto* combo = Control<QComboBox>(QStringLiteral("keyset_function_combo"));
        if (combo) SelectItem(combo, combo->findData(category), true);
    }
    FunctionCode KeyboardEntry() const {
        const auto table = usb->Firmware()->KeyTable();
        const size_t at = 3 * deviceKey;
        return {table[at], table[at + 1], table[at + 2]};
    }
    Json::Value SavedAssignment() const {
        return ReadJsonFile(keyboard->GetProfilePath())["Device"][0]["KeyList"][position]["Assignment"];
    }
    bool WriteEnabled() const { return Control(QStringLiteral("key_butt_prosave"))->isEnabled(); }

    std::unique_ptr<CMainWnd> window;
    std::shared_ptr<emu::UsbDevice> usb;
    CTirevaleKeyboardDevice* keyboard = nullptr;
    QWidget* page = nullptr;
    int position = -1;
    size_t deviceKey = 0;
};

TEST_F(KeyAssignment, AFunctionChosenInTheEditorReachesTheKeyboardAndTheProfile) {
    ASSERT_EQ(KeyboardEntry(), kKeyA);
    PickTheKey();
    EXPECT_FALSE(WriteEnabled()) << "nothing to write yet";

    ChooseCategory(key_category::kMedia);
    Choose("keyset_media_combo", 1);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kPlay) << "stored at once";
    EXPECT_EQ(KeyboardEntry(), kKeyA) << "but not sent";
    auto* button = Control<CDeviceKeyButtonUI>(QStringLiteral("key_") + QString::number(position));
    EXPECT_EQ(button->toolTip(), QStringLiteral("A → Play/Pause"));
    EXPECT_TRUE(button->IsKeyHighlighted());
    ASSERT_TRUE(WriteEnabled());

    Click(QStringLiteral("key_butt_prosave"));
    EXPECT_EQ(KeyboardEntry(), kPlay);
    EXPECT_EQ(SavedAssignment().asInt(), Packed(kPlay));
    EXPECT_FALSE(WriteEnabled());

    // A key pressed in the key text edit: right Alt, then B.
    ChooseCategory(key_category::kKeyboardKey);
    auto* edit = Control<QLineEdit>(QStringLiteral("keyset_keyboard_text_edit"));
    edit->setFocus();
    for (const int linuxKey : {KEY_RIGHTALT, KEY_B}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(linuxKey + 8),
                        0, 0);
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
    EXPECT_TRUE(IsSelected(Control(QStringLiteral("key_ComBox_check_3"))));
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, KeyCode(0x05, 0x04));
    EXPECT_EQ(button->toolTip(), QStringLiteral("A → Left Alt+B"));

    // Cancel shows what is stored; default shows the key's own function and waits for the user.
    Click(QStringLiteral("key_butt_keydefalut"));
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    EXPECT_FALSE(IsSelected(Control(QStringLiteral("key_ComBox_check_3"))));
    Click(QStringLiteral("key_butt_keycancel"));
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
    EXPECT_FALSE(WriteEnabled());
    EXPECT_EQ(KeyboardEntry(), kPlay) << "only the write button sends";
}

// The key buttons take no focus: a number typed for one key is still that key's when the user picks
// the next key straight away.
TEST_F(KeyAssignment, ANumberTypedForAKeyStaysWithItWhenAnotherKeyIsPicked) {
    PickTheKey();
    ChooseCategory(key_category::kWheel);
    auto* count = Control<QLineEdit>(QStringLiteral("keyset_mousewheel_num_edit"));
    QApplication::setActiveWindow(window.get());
    count->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return count->hasFocus(); }, 2000));
    count->setText(QStringLiteral("5"));

    const int other = position + 1;
    ASSERT_TRUE(keyboard->KeyButtons().at(static_cast<size_t>(other)).has_value());
    Click(QStringLiteral("key_") + QString::number(other));
    EXPECT_EQ(keyboard->SelectedKey(), other);
    const FunctionCode stored = keyboard->Assignments()[static_cast<size_t>(position)].code;
    EXPECT_EQ(stored[0], function_type::kMouseWheel);
    EXPECT_EQ(stored[2], 5);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(other)].code,
              keyboard->Assignments()[static_cast<size_t>(other)].defaultCode);
}

TEST_F(KeyAssignment, MacrosThatDoNotFitStopTheWriteWithTheOverflow) {
    // 16 + 6 + 4 × 1021 bytes for 4096 bytes of macro memory: 3 events too many.
    const auto folder = keyboard->UserFolderPath();
    const MacroListEntry entry{"long", "long"};
    ASSERT_TRUE(WriteMacroFile(
        folder, entry, std::vector<MacroEvent>(1021, MacroEvent{true, macro_event_type::kKey, 0x04, 1})));
    ASSERT_TRUE(AppendMacroEntry(folder, entry));
    const auto tableBefore = usb->Firmware()->KeyTable();

    PickTheKey();
    ChooseCategory(key_category::kMacro);
    Choose("keyset_macro_combo", 0);
    Choose("keyset_macro_over_combo", 0);
    ASSERT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, (FunctionCode{0x70, 0, 0}));

    QString shown;
    QTimer answer;
    int ticks = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (CWindowBase* w : CWindowBase::Windows()) {
            if (w->objectName() != QLatin1String(CMsgWnd::kWindowName) || !w->isVisible()) continue;
            auto* text = w->FindControl<QLabel>(QStringLiteral("MessageText"));
            shown = text ? text->text() : QStringLiteral("(no text)");
            w->Close(1);
            answer.stop();
            return;
        }
        // A message that cannot be answered must not hold the test forever.
        if (++ticks > 250) answer.stop();
    });
    answer.start(20);
    Click(QStringLiteral("key_butt_prosave"));
    answer.stop();

    EXPECT_TRUE(shown.contains(QStringLiteral("(3 steps too many)"))) << shown.toStdString();
    EXPECT_EQ(usb->Firmware()->KeyTable(), tableBefore);
    EXPECT_TRUE(WriteEnabled()) << "the changes still wait for the keyboard";
}

} // namespace
} // namespace talonyx::test
