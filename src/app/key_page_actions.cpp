#include "app/key_page_actions.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>

#include "app/app_log.h"
#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app/message_window.h"
#include "app/page_event_routing.h"
#include "devices/command_report.h"
#include "devices/keyboard_device.h"
#include "devices/usb_device.h"
#include "ui/device_key_button.h"

namespace talonyx {

namespace {

bool Is(const QString& name, const char* control) {
    return name.compare(QLatin1String(control), Qt::CaseInsensitive) == 0;
}

// The key's assignment as the device holds it now.
std::optional<KeyAssignmentRecord> RecordOf(CTirevaleUSBDevice& device, int key) {
    const auto* keyboard = dynamic_cast<const CTirevaleKeyboardDevice*>(&device);
    if (!keyboard || key < 0 || static_cast<size_t>(key) >= keyboard->Assignments().size())
        return std::nullopt;
    return keyboard->Assignments()[static_cast<size_t>(key)];
}

// Puts `record` into the device's key list as key `key`'s assignment. Only the device's key selection
// moves for it (the base class's SelectKey): the editor keeps showing what the user is choosing.
void Put(CTirevaleUSBDevice& device, int key, const KeyAssignmentRecord& record) {
    const int primary = device.SelectedKey();
    if (key != primary) device.CTirevaleUSBDevice::SelectKey(key);
    device.StoreKeyAssignment(record);
    if (key != primary) device.CTirevaleUSBDevice::SelectKey(primary);
}

// Writes down what a key held before its first change since the last write; a key changed back to
// that is no longer waiting.
void Remember(CKeySetControlUI& editor, int key, const KeyAssignmentRecord& before,
              const KeyAssignmentRecord& after) {
    auto& unwritten = editor.Unwritten();
    auto it = unwritten.find(key);
    if (it == unwritten.end()) it = unwritten.emplace(key, before).first;
    if (it->second.code == after.code) unwritten.erase(it);
}

using Change = std::function<KeyAssignmentRecord(const KeyAssignmentRecord& before, bool primary)>;

// Applies `change` to the key picked last and every other key marked with it, except keys whose
// function the editor cannot stand for.
void ChangeEditedKeys(CKeySetControlUI& editor, CTirevaleUSBDevice& device, CDevicePageUI& page,
                      const Change& change) {
    const int primary = device.SelectedKey();
    if (primary < 0 || editor.ShowsFixedKey()) return;
    for (const int key : EditedKeys(device, page)) {
        const std::optional<KeyAssignmentRecord> before =
            key == primary ? std::optional<KeyAssignmentRecord>(editor.Record()) : RecordOf(device, key);
        if (!before || editor.IsFixed(*before)) continue;
        const KeyAssignmentRecord after = change(*before, key == primary);
        Remember(editor, key, *before, after);
        Put(device, key, after);
    }
    editor.UpdatePending();
}

// The editor's choice becomes the assignment of the edited keys in the device's list and its profile
// document.
void Store(CKeySetControlUI& editor, CTirevaleUSBDevice& device, CDevicePageUI& page) {
    ChangeEditedKeys(editor, device, page, [&editor](const KeyAssignmentRecord& before, bool primary) {
        return primary ? editor.Encode() : editor.EncodeFor(before);
    });
}

// Every edited key gets its own default function, in the list and the document, ready to be written.
void Default(CKeySetControlUI& editor, CTirevaleUSBDevice& device, CDevicePageUI& page) {
    if (editor.ShowsFixedKey()) return;
    editor.ShowDefault();
    ChangeEditedKeys(editor, device, page, [&editor](const KeyAssignmentRecord& before, bool primary) {
        if (primary) return editor.Encode();
        KeyAssignmentRecord reset = before;
        reset.row = before.defaultRow;
        reset.code = before.defaultCode;
        return reset;
    });
}

// Puts back what `keys` held before their unwritten changes, and shows the key picked last again.
void Undo(CKeySetControlUI& editor, CTirevaleUSBDevice& device, const std::vector<int>& keys) {
    auto& unwritten = editor.Unwritten();
    for (const int key : keys) {
        const auto it = unwritten.find(key);
        if (it == unwritten.end()) continue;
        Put(device, key, it->second);
        unwritten.erase(it);
    }
    if (device.SelectedKey() >= 0) device.SelectKey(device.SelectedKey());
    editor.UpdatePending();
}

std::vector<int> AllUnwritten(CKeySetControlUI& editor) {
    std::vector<int> keys;
    for (const auto& [key, record] : editor.Unwritten())
        keys.push_back(key);
    return keys;
}

// Macros first: a key table naming macro slots the keyboard does not hold would play garbage. True
// when the key list reached the keyboard.
bool WriteToDevice(RoutingHost& host, CKeySetControlUI& editor, CTirevaleUSBDevice& device) {
    const int overflow = device.WriteMacroImage(device.CollectUsedMacros());
    if (overflow > 0) {
        // Nothing reached the device: the changes still wait, and the button stays to try again.
        host.ShowMessage(FormatTextId(host, QStringLiteral("message_text_16"), overflow), false, 0);
        return false;
    }
    if (overflow == -1) {
        QPointer<CKeySetControlUI> guard(&editor);
        host.ShowMessage(QStringLiteral("message_text_7"), true, 0);
        // The message ran an event loop: the device may have gone, or another may be shown now.
        if (!guard || host.CurrentDevice() != &device) return false;
    }
    const int written = device.WriteCurrentKeyTable(0);
    device.SaveProfile();
    if (written != result::kSuccess) {
        qCWarning(lcApp) << "the key table did not reach the device:" << written;
        return false;
    }
    editor.Unwritten().clear();
    editor.UpdatePending();
    return true;
}

void HandleClick(RoutingHost& host, CKeySetControlUI& editor, CTirevaleUSBDevice& device, CDevicePageUI& page,
                 const QString& name) {
    if (Is(name, CKeySetControlUI::kSaveButton)) {
        Store(editor, device, page);
    } else if (Is(name, CKeySetControlUI::kDefaultButton)) {
        Default(editor, device, page);
    } else if (Is(name, CKeySetControlUI::kCancelButton)) {
        Undo(editor, device, EditedKeys(device, page));
    } else if (Is(name, CKeySetControlUI::kWriteButton)) {
        WriteToDevice(host, editor, device);
    }
}

CDeviceKeyButtonUI* ButtonOfKey(CTirevaleUSBDevice& device, const std::vector<CDeviceKeyButtonUI*>& buttons,
                                int key) {
    const auto& keyButtons = device.KeyButtons();
    if (key < 0 || static_cast<size_t>(key) >= keyButtons.size() || !keyButtons[static_cast<size_t>(key)])
        return nullptr;
    const size_t button = *keyButtons[static_cast<size_t>(key)];
    return button < buttons.size() ? buttons[button] : nullptr;
}

} // namespace

std::vector<int> EditedKeys(CTirevaleUSBDevice& device, CDevicePageUI& page) {
    std::vector<int> keys;
    const int primary = device.SelectedKey();
    if (primary < 0) return keys;
    keys.push_back(primary);
    const std::vector<CDeviceKeyButtonUI*> buttons = page.Buttons();
    for (int key = 0; static_cast<size_t>(key) < device.KeyButtons().size(); ++key) {
        const CDeviceKeyButtonUI* button = ButtonOfKey(device, buttons, key);
        if (key != primary && button && button->IsKeySelected()) keys.push_back(key);
    }
    return keys;
}

void MarkPickedKey(CTirevaleUSBDevice& device, CDevicePageUI& page, int key) {
    const std::vector<CDeviceKeyButtonUI*> buttons = page.Buttons();
    const CDeviceKeyButtonUI* picked = ButtonOfKey(device, buttons, key);
    for (CDeviceKeyButtonUI* button : buttons)
        button->SetKeySelected(button == picked);
}

void KeysMarkedByDrag(CTirevaleUSBDevice& device, CDevicePageUI& page) {
    if (device.GetFunctionTab() != 2) return;
    const std::vector<CDeviceKeyButtonUI*> buttons = page.Buttons();
    const CDeviceKeyButtonUI* picked = ButtonOfKey(device, buttons, device.SelectedKey());
    if (picked && picked->IsKeySelected()) return;
    // The editor shows one of the marked keys, so what it shows is what the edit applies to.
    for (int key = 0; static_cast<size_t>(key) < device.KeyButtons().size(); ++key) {
        const CDeviceKeyButtonUI* button = ButtonOfKey(device, buttons, key);
        if (button && button->IsKeySelected()) {
            device.SelectKey(key);
            return;
        }
    }
}

void ShowKeyPageAfresh(CTirevaleUSBDevice& device, CDevicePageUI& page) {
    CKeySetControlUI* editor = page.KeySetControl();
    if (!editor) return;
    editor->Unwritten().clear();
    editor->UpdatePending();
    if (device.SelectedKey() >= 0) device.SelectKey(device.SelectedKey());
}

bool SettleKeyChanges(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page) {
    QPointer<CKeySetControlUI> editor(page.KeySetControl());
    if (!editor || !editor->Pending()) return true;
    QPointer<CDevicePageUI> guard(&page);
    const int answer =
        host.ShowMessage(QStringLiteral("key_pending_question_text"), true, CMsgWnd::kWriteDiscardCancel);
    // The question ran an event loop: the page may be gone with its device.
    if (!editor || !guard) return true;
    switch (answer) {
    case 1:
        return WriteToDevice(host, *editor, device);
    case 2:
        Undo(*editor, device, AllUnwritten(*editor));
        return true;
    default:
        return false;
    }
}

void DiscardKeyChanges(CTirevaleUSBDevice& device, CDevicePageUI& page) {
    if (CKeySetControlUI* editor = page.KeySetControl(); editor && editor->Pending())
        Undo(*editor, device, AllUnwritten(*editor));
}

bool HasKeyChanges(CDevicePageUI& page) {
    const CKeySetControlUI* editor = page.KeySetControl();
    return editor && editor->Pending();
}

void HandleKeyPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg, int index) {
    CKeySetControlUI* editor = page.KeySetControl();
    if (!editor) return;
    if (msg.Is(notify::kClick)) {
        HandleClick(host, *editor, device, page, msg.sender);
    } else if (msg.Is(notify::kItemSelect)) {
        if (Is(msg.sender, CKeySetControlUI::kCategoryCombo))
            editor->ShowSelectedCategory();
        else if (Is(msg.sender, CKeySetControlUI::kMacroModeCombo))
            editor->ShowMacroRepeat();
        Store(*editor, device, page);
    } else if (msg.Is(notify::kKillFocus)) {
        Store(*editor, device, page);
    } else if (msg.Is(notify::kSelectChanged)) {
        // Only the option that became selected reports; leaving one is not a choice.
        if (msg.wParam == 0 || index < 0 || index >= CKeySetControlUI::kModifierOptions) return;
        editor->SelectModifier(index);
        Store(*editor, device, page);
    }
}

} // namespace talonyx
