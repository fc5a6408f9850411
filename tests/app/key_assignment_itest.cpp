// Giving a key of the emulated keyboard a new function the way a user does: the key tab, a key of the
// picture, the editor's combos and key capture, then "write to device"; and the write refused when
// the macros do not fit the keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/key_set_control.h"
#include "app/main_messages.h"
#include "app/message_window.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/function_code.h"
#include "devices/keyboard_device.h"
#include "macros/macro_files.h"
#include "message_answerer.h"
#include "profiles/json_file.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/language.h"
#include "ui/popup_menu.h"
#include "ui/select_panel.h"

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
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }, 2000));
    for (const int linuxKey : {KEY_RIGHTALT, KEY_B}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(linuxKey + 8),
                        0, 0);
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
    EXPECT_TRUE(IsSelected(Control(QStringLiteral("key_ComBox_check_3"))));
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, KeyCode(0x05, 0x04));
    EXPECT_EQ(button->toolTip(), QStringLiteral("A → Left Alt+B"));

    // Default gives the key its own function, waiting for the write; undo puts back what the keyboard
    // holds.
    Click(QStringLiteral("key_butt_keydefalut"));
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    EXPECT_FALSE(IsSelected(Control(QStringLiteral("key_ComBox_check_3"))));
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kKeyA);
    EXPECT_TRUE(WriteEnabled());
    Click(QStringLiteral("key_butt_keycancel"));
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kPlay);
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("keyset_function_combo"))->currentData().toInt(),
              key_category::kMedia);
    EXPECT_FALSE(WriteEnabled());
    EXPECT_EQ(KeyboardEntry(), kPlay) << "only the write button sends";

    // Default, then write: the key's own function reaches the keyboard and the profile.
    Click(QStringLiteral("key_butt_keydefalut"));
    Click(QStringLiteral("key_butt_prosave"));
    EXPECT_EQ(KeyboardEntry(), kKeyA);
    EXPECT_EQ(SavedAssignment().asInt(), Packed(kKeyA));
    EXPECT_FALSE(WriteEnabled());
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

// The keys being edited are marked: a click marks one, a drag marks what its band touches while it
// moves, and an edit then applies to every marked key.
TEST_F(KeyAssignment, AnEditAppliesToEveryMarkedKey) {
    PickTheKey();
    const auto buttons = page->findChildren<CDeviceKeyButtonUI*>();
    const auto marked = [&buttons] {
        QStringList names;
        for (const CDeviceKeyButtonUI* b : buttons)
            if (b->IsKeySelected()) names << b->objectName();
        names.sort();
        return names.join(u',');
    };
    const QString keyA = QStringLiteral("key_") + QString::number(position);
    EXPECT_EQ(marked(), keyA) << "a click marks the key the editor shows";

    int positionS = -1;
    const auto& defaults = KeyboardPositionDefaults();
    for (size_t j = 0; j < defaults.size(); ++j)
        if (defaults[j] == KeyCode(0x16)) positionS = static_cast<int>(j);
    ASSERT_GE(positionS, 0);
    auto* panel = page->findChild<CSelectPanelUI*>();
    auto* a = Control<CDeviceKeyButtonUI>(keyA);
    auto* s = Control<CDeviceKeyButtonUI>(QStringLiteral("key_") + QString::number(positionS));
    const QPoint from = a->mapTo(panel, a->rect().center());
    const QPoint to = s->mapTo(panel, s->rect().center());
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    QTest::mouseMove(panel, to);
    QStringList both{keyA, s->objectName()};
    both.sort();
    EXPECT_EQ(marked(), both.join(u',')) << "the band shows what it selects while it moves";
    QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    EXPECT_EQ(marked(), both.join(u','));

    ChooseCategory(key_category::kMedia);
    Choose("keyset_media_combo", 1);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kPlay);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(positionS)].code, kPlay);
    Click(QStringLiteral("key_butt_prosave"));
    EXPECT_EQ(KeyboardEntry(), kPlay);
    const auto table = usb->Firmware()->KeyTable();
    const size_t at = 3 * keyboard->Maps().keys[static_cast<size_t>(positionS)];
    EXPECT_EQ((FunctionCode{table[at], table[at + 1], table[at + 2]}), kPlay);
}

// A key whose function no choice stands for (the profile and mode keys) shows the editor with the
// reason, and nothing there can change it.
TEST_F(KeyAssignment, AKeyThatCannotBeReassignedSaysWhy) {
    CKeySetControlUI* editor = qobject_cast<CDevicePageUI*>(page)->KeySetControl();
    int fixed = -1;
    for (int p = 0; p < static_cast<int>(keyboard->Assignments().size()); ++p) {
        if (keyboard->KeyButtons().at(static_cast<size_t>(p)) &&
            editor->IsFixed(keyboard->Assignments()[p])) {
            fixed = p;
            break;
        }
    }
    ASSERT_GE(fixed, 0) << "the keyboard has profile and mode keys";
    position = fixed;
    PickTheKey();
    EXPECT_TRUE(Control(QStringLiteral("keyset_fixed_reason_label"))->isVisibleTo(page));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("keyset_fixed_reason_label"))->text(),
              CLanguage::Instance().Translate(QStringLiteral("key_not_assignable_text")));
    EXPECT_FALSE(Control(QStringLiteral("key_butt_keydefalut"))->isEnabled());
    const FunctionCode before = keyboard->Assignments()[static_cast<size_t>(fixed)].code;
    Click(QStringLiteral("key_butt_keysave"));
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(fixed)].code, before);
    EXPECT_FALSE(WriteEnabled());
}

// Key changes not written yet are never dropped without a word: a new profile, closing the window and
// exiting ask first (write, discard, or stay), and the editor then shows the key as it now is.
TEST_F(KeyAssignment, UnwrittenKeyChangesAreAskedAboutBeforeTheyCouldBeLost) {
    MessageAnswerer messages;
    const auto makePending = [&] {
        PickTheKey();
        ChooseCategory(key_category::kMedia);
        Choose("keyset_media_combo", 1);
        ASSERT_TRUE(WriteEnabled());
    };
    const auto* bar = qobject_cast<CDevicePageUI*>(page)->ProfileControl();
    ASSERT_NE(bar, nullptr);
    makePending();

    // Stay: nothing happens, the change still waits.
    messages.confirm = false;
    Click(QStringLiteral("profile_fun_spread_btn"));
    Click(QStringLiteral("device_add_btn"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, QStringLiteral("key_pending_question_text"));
    EXPECT_EQ(bar->GetProfileCount(), 1);
    window->FindControl<QAbstractButton>(QStringLiteral("closebtn"))->click();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(window->isVisible()) << "stayed";
    EXPECT_TRUE(WriteEnabled());
    EXPECT_EQ(KeyboardEntry(), kKeyA);

    // Write: the change reaches the keyboard, then the new profile is shown, with the key as it holds it.
    messages.confirm = true;
    Click(QStringLiteral("device_add_btn"));
    EXPECT_EQ(KeyboardEntry(), kPlay);
    EXPECT_EQ(bar->GetProfileCount(), 2);
    const std::string added = bar->List().Entries().back().id;
    ASSERT_TRUE(WaitUntil([&] { return keyboard->ProfileName() == added; }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kKeyA);
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("keyset_function_combo"))->currentData().toInt(),
              key_category::kKeyboardKey)
        << "the editor shows the key of the profile now shown";
    EXPECT_FALSE(WriteEnabled());

    // Discard on exit: the keyboard and the profile keep what they had, and the program ends.
    makePending();
    messages.discard = true;
    QSignalSpy exited(window.get(), &CMainWnd::ExitRequested);
    MenuItemRecord exit{QStringLiteral("exit"), {}, {}, false};
    window->SendMessage(msg::kMenuClick, reinterpret_cast<WParam>(&exit), 0);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(keyboard->Assignments()[static_cast<size_t>(position)].code, kKeyA);
    EXPECT_EQ(SavedAssignment().asInt(), Packed(kKeyA));
    EXPECT_EQ(messages.shown.size(), 4u);
}

TEST_F(KeyAssignment, LeavingTheKeyboardForAnotherDeviceAsksToo) {
    MessageAnswerer messages;
    auto mouseUsb = emulator_.Plug(emu::EmuKind::Mouse, "ms");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kMouseEntry); }, 3000));
    ASSERT_EQ(window->CurrentDevice(), keyboard);
    PickTheKey();
    ChooseCategory(key_category::kMedia);
    Choose("keyset_media_combo", 1);
    auto* mouse = FindSubControl<QAbstractButton>(Entry(*window, kMouseEntry),
                                                  QString::fromLatin1(CDeviceOptionUI::kSelectName));
    ASSERT_NE(mouse, nullptr);

    messages.confirm = false;
    mouse->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(window->CurrentDevice(), keyboard) << "stayed on the keyboard";
    EXPECT_TRUE(WriteEnabled());

    messages.confirm = true;
    mouse->click();
    EXPECT_EQ(window->CurrentDevice(), DeviceOf(*window, kMouseEntry));
    EXPECT_EQ(KeyboardEntry(), kPlay) << "written before leaving";
}

} // namespace
} // namespace talonyx::test
