#pragma once
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "devices/device_page_binding.h"
#include "devices/function_code_codec.h"
#include "profiles/profile_records.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace talonyx {

class CDevicePageUI;

// The key editor of a keyboard or mouse page ("KeySetControlItem"): the function of one key as a
// category and its parameters. Its children come from XML/CustomControlXML/KeySetControl.ui. It only
// moves values between its controls and a KeyPageState; the codec turns those into function codes, and
// the page's event handler (key_page_actions) stores them on the device.
class CKeySetControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/KeySetControl.ui";
    static constexpr char kEditorName[] = "keyset_layout";
    static constexpr char kCategoryCombo[] = "keyset_function_combo";
    static constexpr char kCategoryTabs[] = "function_switch_tablayout";
    static constexpr char kKeyEdit[] = "keyset_keyboard_text_edit";
    static constexpr char kModifierOption[] = "key_ComBox_check_";
    static constexpr char kMacroCombo[] = "keyset_macro_combo";
    static constexpr char kMacroModeCombo[] = "keyset_macro_over_combo";
    static constexpr char kMacroRepeatLayout[] = "keyset_macro_cycle_layout";
    static constexpr char kSaveButton[] = "key_butt_keysave";
    static constexpr char kDefaultButton[] = "key_butt_keydefalut";
    static constexpr char kCancelButton[] = "key_butt_keycancel";
    static constexpr char kWriteButton[] = "key_butt_prosave";
    static constexpr char kFixedReason[] = "keyset_fixed_reason_label";
    static constexpr int kModifierOptions = 5;

    explicit CKeySetControlUI(QWidget* parent = nullptr);

    // The page set-up: a keyboard (kind 1) offers no sensitivity and gun keys; the editor stays hidden
    // until a key is selected; the macro combo lists `macroNames` with none selected.
    void SetUp(int kind, const std::vector<std::string>& macroNames);
    // Remembers `record` and shows its current assignment. `macroNames` is the macro list now.
    void ShowRecord(const KeyAssignmentRecord& record, const std::vector<std::string>& macroNames);
    // The record's default (bytes 6-11), or its stored assignment (bytes 0-5), in the controls.
    void ShowDefault();
    void ShowStored();
    // The controls as the record's new current assignment; it becomes the stored one.
    KeyAssignmentRecord Encode();
    // The controls as the new current assignment of another key's record `base`.
    KeyAssignmentRecord EncodeFor(const KeyAssignmentRecord& base) const;
    const KeyAssignmentRecord& Record() const { return record_; }
    // Whether `record` holds a function no key editor choice stands for (the profile and mode keys):
    // such a key is shown with the reason and keeps its function.
    bool IsFixed(const KeyAssignmentRecord& record) const;
    bool ShowsFixedKey() const { return fixed_; }

    // The keys changed since the key list last reached the keyboard (or was loaded), each with its
    // assignment from before: what "undo" puts back, and what waits for "write".
    std::map<int, KeyAssignmentRecord>& Unwritten() { return unwritten_; }
    // The three buttons that only mean something while changes wait for the device follow Unwritten().
    void UpdatePending();
    bool Pending() const { return !unwritten_.empty(); }

    // The tab of the category selected in the category combo; a category-6 choice starts from an
    // empty key without modifier.
    void ShowSelectedCategory();
    // The repeat count shows only for the "play a number of times" mode.
    void ShowMacroRepeat();
    // Only `option` stays selected.
    void SelectModifier(int option);

    // What the controls hold, and putting a state into them (quietly: no notifications).
    KeyPageState ReadState() const;
    void ShowState(const KeyPageState& state);
    // A key pressed in the key text edit, as its Linux key code. False when the key is not one a key
    // function can be (nothing changes then).
    bool CaptureLinuxKey(uint32_t linuxKeyCode);
    // A key pressed while the desktop capture serves the key text edit: Escape ends the capture,
    // another key is stored like one typed into the edit.
    void CapturedKeyPress(uint32_t linuxKeyCode);
    // The capture ends: the key text edit gives up the focus.
    void EndKeyCapture();
    // The macro list changed: the macro choices follow it, the one chosen stays when it still exists.
    void UpdateMacroNames(const std::vector<std::string>& macroNames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Child(const char* name) const;
    QComboBox* Combo(const char* name) const;
    QLineEdit* Edit(const char* name) const;
    void FillRowCombos();
    void TranslateCombinationRows();
    void FillMacroCombo(const std::vector<std::string>& macroNames);
    void Decode(const FunctionCode& code);
    void ShowKeyText(uint8_t usage);
    void ShowEditor(bool on);
    void ShowFixed(bool on);
    bool FilterKeyEdit(QLineEdit* edit, QEvent* event);

    QPointer<QWidget> content_;
    QButtonGroup* modifiers_ = nullptr;
    KeyAssignmentRecord record_{};
    size_t macroCount_ = 0;
    uint8_t keyUsage_ = 0; // the key the key text edit shows
    bool fixed_ = false;
    std::map<int, KeyAssignmentRecord> unwritten_;
};

// Tool tips and highlights of the key buttons of `page` after their assignments.
void ShowKeyCaptions(CDevicePageUI& page, const std::vector<KeyFunctionView>& keys,
                     const std::vector<std::string>& macroNames);

} // namespace talonyx
