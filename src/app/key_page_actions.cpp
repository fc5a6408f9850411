#include "app/key_page_actions.h"

#include <QPointer>

#include "app/app_log.h"
#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app/page_event_routing.h"
#include "devices/command_report.h"
#include "devices/usb_device.h"

namespace talonyx {

namespace {

bool Is(const QString& name, const char* control) {
    return name.compare(QLatin1String(control), Qt::CaseInsensitive) == 0;
}

// The editor's choice becomes the key's assignment in the device's list and its profile document.
void Store(CKeySetControlUI& editor, CTirevaleUSBDevice& device) {
    device.StoreKeyAssignment(editor.Encode());
    editor.SetPending(true);
}

// Macros first: a key table naming macro slots the keyboard does not hold would play garbage.
void WriteToDevice(RoutingHost& host, CKeySetControlUI& editor, CTirevaleUSBDevice& device) {
    const int overflow = device.WriteMacroImage(device.CollectUsedMacros());
    if (overflow > 0) {
        // Nothing reached the device: the changes still wait, and the button stays to try again.
        host.ShowMessage(FormatTextId(host, QStringLiteral("message_text_16"), overflow), false, 0);
        return;
    }
    if (overflow == -1) {
        QPointer<CKeySetControlUI> guard(&editor);
        host.ShowMessage(QStringLiteral("message_text_7"), true, 0);
        // The message ran an event loop: the device may have gone, or another may be shown now.
        if (!guard || host.CurrentDevice() != &device) return;
    }
    const int written = device.WriteCurrentKeyTable(0);
    device.SaveProfile();
    if (written != result::kSuccess) {
        qCWarning(lcApp) << "the key table did not reach the device:" << written;
        return;
    }
    editor.SetPending(false);
}

void HandleClick(RoutingHost& host, CKeySetControlUI& editor, CTirevaleUSBDevice& device,
                 const QString& name) {
    if (Is(name, CKeySetControlUI::kSaveButton)) {
        Store(editor, device);
    } else if (Is(name, CKeySetControlUI::kDefaultButton)) {
        editor.ShowDefault();
        editor.SetPending(true);
    } else if (Is(name, CKeySetControlUI::kCancelButton)) {
        editor.ShowStored();
        editor.SetPending(false);
    } else if (Is(name, CKeySetControlUI::kWriteButton)) {
        WriteToDevice(host, editor, device);
    }
}

} // namespace

void HandleKeyPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg, int index) {
    CKeySetControlUI* editor = page.KeySetControl();
    if (!editor) return;
    if (msg.Is(notify::kClick)) {
        HandleClick(host, *editor, device, msg.sender);
    } else if (msg.Is(notify::kItemSelect)) {
        if (Is(msg.sender, CKeySetControlUI::kCategoryCombo))
            editor->ShowSelectedCategory();
        else if (Is(msg.sender, CKeySetControlUI::kMacroModeCombo))
            editor->ShowMacroRepeat();
        Store(*editor, device);
    } else if (msg.Is(notify::kKillFocus)) {
        Store(*editor, device);
    } else if (msg.Is(notify::kSelectChanged)) {
        // Only the option that became selected reports; leaving one is not a choice.
        if (msg.wParam == 0 || index < 0 || index >= CKeySetControlUI::kModifierOptions) return;
        editor->SelectModifier(index);
        Store(*editor, device);
    }
}

} // namespace talonyx
