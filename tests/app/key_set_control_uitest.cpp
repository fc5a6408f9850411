// The key editor as a user meets it: function codes shown in its controls and read back from them, the
// categories a keyboard offers, keys captured in the key text edit, and the captions of the key picture.
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "app/control_classes.h"
#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app_test_support.h"
#include "devices/function_code.h"
#include "hid/supported_devices.h"
#include "page_skin_support.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/language.h"
#include "ui/page_controls.h"
#include "ui/resources.h"
#include "ui/text_ids.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// kKeyA is the default function of every record that Record builds unless another is passed, and
// the key edit shows it as "A" when the default is displayed.
constexpr FunctionCode kKeyA = KeyCode(0x04);
constexpr FunctionCode kKeyB = KeyCode(0x05);

// The row and the default row differ (7 against 9), so a test can tell which id Encode used. With
// the default category chosen, the record takes row 9.
KeyAssignmentRecord Record(FunctionCode code, FunctionCode defaultCode = kKeyA) {
    KeyAssignmentRecord record;
    record.row = 7;
    record.code = code;
    record.defaultRow = 9;
    record.defaultCode = defaultCode;
    return record;
}

// Each test gets a fresh editor. The skin folder and the English language file are loaded once for
// the whole suite, before any editor builds its controls.
class KeyEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetResourceFolder(test::ProgramSkinFolder());
        CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
    }

    // A missing name adds a failure that carries the name, and then returns the null pointer to
    // the caller.
    template <class T = QWidget> T* Find(const char* name) const {
        auto* control = FindSubControl<T>(&editor, QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    bool EditorShown() const { return !Find("keyset_layout")->isHidden(); }
    // Tab reads the stacked widget's page index, while Category reads the combo's item data rather
    // than its row. Comparing both with one number checks that page index and category value
    // agree.
    int Tab() const { return Find<QStackedWidget>("function_switch_tablayout")->currentIndex(); }
    int Category() const { return Find<QComboBox>("keyset_function_combo")->currentData().toInt(); }
    QString Text(const char* edit) const { return Find<QLineEdit>(edit)->text(); }
    // A user's choice of category: the combo, then what the page does with it.
    void ChooseCategory(int category) {
        auto* combo = Find<QComboBox>("keyset_function_combo");
        // findData turns the category value into a combo row, because the rows need not be in
        // category order.
        SelectItem(combo, combo->findData(category), false);
        editor.ShowSelectedCategory();
    }

    CKeySetControlUI editor;
    // Index 0 is "Reload" and index 1 is "Burst", so macro number 1 shows as "Burst".
    const std::vector<std::string> macros{"Reload", "Burst"};
};

// Every case is shown and then encoded with the controls untouched. The output differs from the
// input only where the editor normalises: right Alt's 0x40 becomes Alt's 0x04, a key with no name
// becomes empty, and the default category encodes the record's default kKeyA.
TEST_F(KeyEditor, CodesGoThroughTheControlsAndBack) {
    struct Case {
        FunctionCode in;
        FunctionCode out; // what the untouched controls encode
        int tab;          // -1: the editor only says why the key keeps its function
    };
    const Case cases[] = {
        {{0x10, 0x04, 0}, {0x10, 0x04, 0}, 1},         // middle button
        {{0x11, 0x53, 0x85}, {0x11, 0x53, 0x85}, 2},   // swing left, delay 5, speed 3, count 5
        {{0x12, 0x21, 0xFF}, {0x12, 0x21, 0xFF}, 3},   // wheel down by 1
        {{0x12, 0x00, 0x05}, {0x12, 0x00, 0x05}, 3},   // wheel up by 5
        {{0x13, 0x03, 0}, {0x13, 0x03, 0}, 4},         // sensitivity cycle
        {{0x14, 0x0A, 0x03}, {0x14, 0x0A, 0x03}, 5},   // fire
        {kKeyB, kKeyB, 6},                             // a key
        {KeyCode(0x06, 0x40), KeyCode(0x06, 0x04), 6}, // right Alt + C: Alt + C
        {KeyCode(0x12, 0x01), KeyCode(0x12, 0x01), 6}, // Ctrl + O is a key with Ctrl, not a combination
        {KeyCode(0x00, 0x00), KeyCode(0x00, 0x00), 6}, // the empty key
        {KeyCode(0xE0, 0x00), KeyCode(0x00, 0x00), 6}, // a key without a name becomes empty
        {{0x30, 0xCD, 0x00}, {0x30, 0xCD, 0x00}, 7},   // play
        {{0x40, 0x02, 0x00}, {0x40, 0x02, 0x00}, 8},   // sleep
        {{0x70, 0x01, 0x02}, {0x70, 0x01, 0x02}, 9},   // macro 1, mode 2
        {{0x71, 0x00, 0x03}, {0x71, 0x00, 0x03}, 9},   // macro 0 three times
        {{0x70, 0x05, 0x00}, {0x70, 0x05, 0x00}, 9},   // no such macro: nothing chosen, kept
        {{0x72, 0x02, 0x00}, {0x72, 0x02, 0x00}, 10},  // gun key 3
        {{0x00, 0x00, 0x00}, kKeyA, 0},                // default
        {{0x22, 0x01, 0x00}, kKeyA, -1}, // a function the editor cannot show: encoded, the default
    };
    // A mouse is set up, so every category is offered and no case lands on a hidden row.
    editor.SetUp(kKindMouse, macros);
    for (const Case& c : cases) {
        // The three bytes are traced in hex, so a failure names its case.
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]));
        editor.ShowRecord(Record(c.in), macros);
        EXPECT_TRUE(EditorShown());
        // With tab -1 the reason label replaces the tab pages, and the default button is disabled.
        EXPECT_EQ(!Find("keyset_fixed_reason_label")->isHidden(), c.tab < 0);
        EXPECT_EQ(Find("function_switch_tablayout")->isHidden(), c.tab < 0);
        EXPECT_EQ(Find("key_butt_keydefalut")->isEnabled(), c.tab >= 0);
        if (c.tab >= 0) {
            EXPECT_EQ(Tab(), c.tab);
            EXPECT_EQ(Category(), c.tab);
        }
        // Encode builds a new record from the current state of the controls, not from the record
        // that was shown.
        const KeyAssignmentRecord out = editor.Encode();
        EXPECT_EQ(out.code, c.out);
        EXPECT_EQ(out.defaultCode, kKeyA) << "the default half never changes";
    }

    // What the user reads for two of them.
    editor.ShowRecord(Record({0x12, 0x21, 0xFF}), macros);
    EXPECT_EQ(Text("keyset_mousewheel_num_edit"), QStringLiteral("1"));
    EXPECT_EQ(SelectedItem(Find("keyset_mousewheel_combo")), 1);
    EXPECT_EQ(Text("keyset_mousewheel_delay_edit"), QStringLiteral("2"));
    editor.ShowRecord(Record({0x71, 0x01, 0x03}), macros);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->currentText(), QStringLiteral("Burst"));
    EXPECT_FALSE(Find("keyset_macro_cycle_layout")->isHidden());
    EXPECT_EQ(Text("keyset_macro_cycle_edit"), QStringLiteral("3"));
    editor.ShowRecord(Record({0x70, 0x01, 0x02}), macros);
    EXPECT_TRUE(Find("keyset_macro_cycle_layout")->isHidden());
}

// The stored key is B and the default is A, so encoding the default category shows A rather than
// the stored B.
TEST_F(KeyEditor, ChangesInTheControlsMakeTheirCodes) {
    editor.SetUp(kKindMouse, macros);
    editor.ShowRecord(Record(kKeyB, kKeyA), macros);

    ChooseCategory(key_category::kDefault);
    KeyAssignmentRecord out = editor.Encode();
    EXPECT_EQ(out.code, kKeyA) << "the default category stores the key's default function, not 00 00 00";
    EXPECT_EQ(out.row, 9) << "with the default's id";

    ChooseCategory(key_category::kWheel);
    SelectItem(Find("keyset_mousewheel_combo"), 1, false);
    Find<QLineEdit>("keyset_mousewheel_num_edit")->setText(QStringLiteral("1"));
    // The delay edit is left empty, which encodes as 0 in the high half of the middle byte.
    Find<QLineEdit>("keyset_mousewheel_delay_edit")->setText(QString());
    Find<QLineEdit>("keyset_mousewheel_speed_edit")->setText(QStringLiteral("4"));
    EXPECT_EQ(editor.Encode().code, (FunctionCode{0x12, 0x04, 0xFF})) << "an empty edit reads as 0";

    // The swing count is the one typed on the swing tab.
    ChooseCategory(key_category::kSwing);
    SelectItem(Find("keyset_mouseswing_combo"), 0, false);
    Find<QLineEdit>("keyset_mouseswing_num_edit")->setText(QStringLiteral("9"));
    Find<QLineEdit>("keyset_mousefire_num_edit")->setText(QStringLiteral("2"));
    // The fire count edit also holds a number (2), so only the swing tab's own edit can have given
    // this 9.
    EXPECT_EQ(editor.Encode().code[2], 9);

    ChooseCategory(key_category::kMacro);
    SelectItem(Find("keyset_macro_combo"), 1, false);
    // kMacroModeRepeat is passed as a row index, so the mode combo's rows must line up with the
    // mode values.
    SelectItem(Find("keyset_macro_over_combo"), kMacroModeRepeat, false);
    editor.ShowMacroRepeat();
    EXPECT_FALSE(Find("keyset_macro_cycle_layout")->isHidden());
    Find<QLineEdit>("keyset_macro_cycle_edit")->setText(QStringLiteral("12"));
    EXPECT_EQ(editor.Encode().code, (FunctionCode{0x71, 1, 12}));

    // Choosing the key category starts from no key at all.
    editor.ShowRecord(Record(KeyCode(0x06, 0x01)), macros);
    ChooseCategory(key_category::kKeyboardKey);
    EXPECT_TRUE(Text("keyset_keyboard_text_edit").isEmpty());
    EXPECT_EQ(editor.ReadState().modifierOption, modifier_option::kNone);
    EXPECT_EQ(editor.Encode().code, kEmptyKeyCode);

    // Edits take digits only.
    auto* count = Find<QLineEdit>("keyset_mousefire_num_edit");
    count->clear();
    // keyClicks types each character as its own key event, so the rejected "x" drops out between
    // the digits.
    QTest::keyClicks(count, QStringLiteral("1x2"));
    EXPECT_EQ(count->text(), QStringLiteral("12"));
}

// The rows are hidden in the combo's list view, not removed. A stored record of a hidden category
// still opens its tab and encodes unchanged.
TEST_F(KeyEditor, AKeyboardOffersNoMouseOnlyCategoriesButStillShowsThem) {
    auto* combo = Find<QComboBox>("keyset_function_combo");
    // The list view is taken before SetUp, so the same combo object must persist across SetUp
    // calls.
    auto* rows = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(rows, nullptr);
    editor.SetUp(kKindKeyboard, macros);
    EXPECT_FALSE(EditorShown()) << "hidden until a key is picked";
    for (int i = 0; i < combo->count(); ++i) {
        const int category = combo->itemData(i).toInt();
        EXPECT_EQ(rows->isRowHidden(i),
                  category == key_category::kSensitivity || category == key_category::kGunKey)
            << "category " << category;
    }
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->count(), 2);
    // After SetUp the macro combo holds both names with nothing selected; a record chooses the
    // row.
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->currentIndex(), -1);

    for (const FunctionCode code : {FunctionCode{0x13, 0x01, 0}, FunctionCode{0x72, 0x01, 0}}) {
        editor.ShowRecord(Record(code), macros);
        EXPECT_TRUE(EditorShown());
        EXPECT_EQ(Tab(), code[0] == 0x13 ? key_category::kSensitivity : key_category::kGunKey);
        EXPECT_EQ(editor.Encode().code, code);
    }

    // SetUp with a mouse shows every row again, so each SetUp sets the hidden state of every row
    // anew.
    editor.SetUp(kKindMouse, macros);
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_FALSE(rows->isRowHidden(i)) << "a mouse offers every category";
}

TEST_F(KeyEditor, KeysPressedInTheKeyEditAreCapturedNotTyped) {
    editor.SetUp(kKindKeyboard, macros);
    editor.ShowRecord(Record(kKeyB), macros);
    // WA_DontShowOnScreen lets show() and focus work without a visible window. Focus only takes
    // inside the active window, hence setActiveWindow before setFocus.
    editor.setAttribute(Qt::WA_DontShowOnScreen);
    editor.show();
    auto* edit = Find<QLineEdit>("keyset_keyboard_text_edit");
    QApplication::setActiveWindow(&editor);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    const auto press = [edit](int linuxKey, Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, static_cast<quint32>(linuxKey + 8), 0, 0,
                        text);
        QApplication::sendEvent(edit, &event);
        return event.isAccepted();
    };

    press(KEY_RIGHTALT, Qt::Key_AltGr, {});
    EXPECT_EQ(editor.ReadState().modifierOption, modifier_option::kAlt) << "right Alt is the Alt option";
    EXPECT_TRUE(edit->text().isEmpty());
    // A modifier alone encodes key 0 with the byte 0x04, the same byte right Alt became in the
    // round-trip case.
    EXPECT_EQ(editor.Encode().code, KeyCode(0x00, 0x04));

    press(KEY_C, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(edit->text(), QStringLiteral("C")) << "the key's name, not the typed letter";
    EXPECT_EQ(editor.ReadState().modifierOption, modifier_option::kAlt);
    // C plus Alt gives KeyCode(0x06, 0x04), matching "right Alt + C" in the first test.
    EXPECT_EQ(editor.Encode().code, KeyCode(0x06, 0x04));

    // A key no key function names changes nothing.
    press(KEY_VOLUMEUP, Qt::Key_VolumeUp, {});
    EXPECT_EQ(editor.Encode().code, KeyCode(0x06, 0x04));

    // The edit claims every key before the window's shortcuts see it.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier, 31 + 8, 0, 0);
    // The event starts ignored, so its acceptance afterwards can only come from the edit. An
    // accepted ShortcutOverride goes on as a key press instead of reaching a shortcut.
    shortcut.ignore();
    QApplication::sendEvent(edit, &shortcut);
    EXPECT_TRUE(shortcut.isAccepted());
}

// Capture lasts only while the key edit has the focus: Escape ends it, Tab moves on, and a click
// anywhere else ends it too, though most of the window takes no focus.
TEST_F(KeyEditor, CaptureLastsOnlyWhileTheKeyEditHasTheFocus) {
    editor.SetUp(kKindKeyboard, macros);
    editor.ShowRecord(Record(kKeyB), macros);
    editor.setAttribute(Qt::WA_DontShowOnScreen);
    editor.show();
    QApplication::setActiveWindow(&editor);
    auto* edit = Find<QLineEdit>("keyset_keyboard_text_edit");
    // The click both focuses the edit and reports whether it took the focus, so each ASSERT guards
    // the step that follows.
    const auto focusEdit = [edit] {
        QTest::mouseClick(edit, Qt::LeftButton);
        return edit->hasFocus();
    };
    const auto pressSpace = [edit] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, KEY_SPACE + 8, 0, 0,
                        QStringLiteral(" "));
        QApplication::sendEvent(edit, &event);
    };

    ASSERT_TRUE(focusEdit());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->hasFocus()) << "Escape ends the capture";
    EXPECT_EQ(editor.Encode().code, kKeyB) << "and changes nothing";

    ASSERT_TRUE(focusEdit());
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), edit) << "Tab moves on";

    ASSERT_TRUE(focusEdit());
    QTest::mouseClick(Find("function_switch_tablayout"), Qt::LeftButton);
    EXPECT_FALSE(edit->hasFocus()) << "a click beside the edit ends the capture";
    pressSpace();
    EXPECT_EQ(editor.Encode().code, kKeyB);

    ASSERT_TRUE(focusEdit());
    pressSpace();
    // KeyCode(0x2C) is what capture stores for Space.
    EXPECT_EQ(editor.Encode().code, KeyCode(0x2C)) << "Space is a key like any other while capturing";
}

TEST_F(KeyEditor, DefaultAndStoredAreShownOnRequestAndPendingEnablesTheButtons) {
    editor.SetUp(kKindKeyboard, macros);
    // The stored function is in a different category from the default, so the two Show calls must
    // switch tabs.
    editor.ShowRecord(Record({0x30, 0xCD, 0x00}, kKeyA), macros);
    editor.ShowDefault();
    EXPECT_EQ(Tab(), key_category::kKeyboardKey);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), QStringLiteral("A"));
    editor.ShowStored();
    EXPECT_EQ(Tab(), key_category::kMedia);
    // ShowDefault and ShowStored only change the controls; the record keeps the stored media code.
    EXPECT_EQ(editor.Record().code, (FunctionCode{0x30, 0xCD, 0x00})) << "showing changes no record";

    for (const bool pending : {true, false}) {
        // Unwritten maps a row to its record. The buttons follow it only when UpdatePending runs
        // after the map has changed.
        editor.Unwritten().clear();
        if (pending) editor.Unwritten().emplace(7, Record(kKeyA));
        editor.UpdatePending();
        for (const char* name : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
            EXPECT_EQ(Find(name)->isEnabled(), pending) << name;
        // The default button stays enabled whether or not anything is pending.
        EXPECT_TRUE(Find("key_butt_keydefalut")->isEnabled());
    }
}

// Each test builds the keyboard device page from its layout file and applies the text ids, so the
// captions come out in the loaded language.
class KeyboardPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::UseProgramSkin(); }
    void SetUp() override {
        // page takes ownership of the page built from the layout, and the next line checks that it
        // is not null.
        page.reset(CDevicePageUI::FromLayout(QStringLiteral("XML/DeviceXml/keyboarddevice.ui")));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->KeySetControl(), nullptr);
        ApplyTextIds(page.get());
    }
    std::unique_ptr<CDevicePageUI> page;
};

TEST_F(KeyboardPicture, CaptionsNameTheKeyAndItsFunctionAndMarkRemappedKeys) {
    const std::vector<CDeviceKeyButtonUI*> buttons = page->Buttons();
    ASSERT_GE(buttons.size(), 4u);
    // Each entry is {button index, default, current}. The last index is one past the last button,
    // passed alongside the valid ones.
    ShowKeyCaptions(*page,
                    {{0, kKeyA, kKeyA},
                     {1, kKeyA, {0x30, 0xCD, 0x00}},
                     {2, kKeyB, KeyCode(0x06, 0x01)},
                     {3, kKeyB, {0x70, 0x00, 0x00}},
                     {buttons.size(), kKeyA, kKeyB}},
                    {"Reload"});
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("A → A"));
    // A button is marked only when its current function differs from its default: A → A is not
    // marked.
    EXPECT_FALSE(buttons[0]->IsKeyHighlighted());
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("A → Play/Pause"));
    EXPECT_TRUE(buttons[1]->IsKeyHighlighted());
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("B → Left Ctrl+C"));
    // The macro's name is taken from the list passed here, where index 0 is "Reload".
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("B → Reload")) << "a macro by its own name";
    EXPECT_TRUE(buttons[3]->IsKeyHighlighted());
}

// Not a check: writes the key page with the editor on a few categories (build folder,
// screenshots/key_editor_*.png) to look at.
TEST_F(KeyboardPicture, WritesPicturesOfTheEditor) {
    // The folder sits beside the test binary; mkpath also succeeds when it already exists.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    // These select the pages of the device page that show the key editor.
    SelectTabPage(FindSubControl(page.get(), QStringLiteral("device_function_switch")), 0);
    SelectTabPage(FindSubControl(page.get(), QStringLiteral("device_key_function_switch")), 1);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    // A fixed size keeps the pictures the same size from run to run.
    page->resize(968, 560);
    page->show();
    CKeySetControlUI& editor = *page->KeySetControl();
    editor.SetUp(kKindKeyboard, {"Reload", "Burst fire"});
    // Two remapped keys, to see their mark.
    ShowKeyCaptions(*page, {{20, kKeyA, kKeyB}, {40, kKeyA, {0x30, 0xCD, 0x00}}}, {});
    const std::vector<std::string> macros{"Reload", "Burst fire"};
    const std::pair<const char*, FunctionCode> shots[] = {
        {"key", KeyCode(0x06, 0x01)}, {"wheel", {0x12, 0x21, 0xFF}}, {"macro", {0x71, 0x01, 0x03}}};
    for (const auto& [name, code] : shots) {
        editor.ShowRecord(Record(code), macros);
        editor.Unwritten().clear();
        // Only the wheel shot has a pending change, so that one picture shows the save buttons
        // enabled.
        if (code[0] == 0x12) editor.Unwritten().emplace(7, Record(code));
        editor.UpdatePending();
        EXPECT_TRUE(page->grab().save(folder + QStringLiteral("/key_editor_") + QLatin1String(name) +
                                      QStringLiteral(".png")));
    }
}

} // namespace
} // namespace talonyx::test
