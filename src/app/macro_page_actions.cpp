/*
 * Routes the macro page's notifications, matched by sender name, to the page's macro editor, and
 * handles what reaches beyond it: saving, turning results into message ids, refreshing device data
 * and the key page after list changes, and deleting a macro from every profile. Nearly every row
 * change is followed by a save, so the macro file tracks the list at once. Recording runs through
 * the context's hook: StartRecording installs a callback that feeds inputs to the editor, and
 * StopMacroRecording removes it, unlocks the device choice and saves. The context's recording and
 * recordingPage name the one editor recording at a time. The same hook also serves the key page's
 * key capture, which SetKeyCapture installs and removes.
 */
#include "app/macro_page_actions.h"

#include <algorithm>

#include <QLineEdit>

#include "app/app_log.h"
#include "app/device_hook.h"
#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/key_page_actions.h"
#include "app/key_set_control.h"
#include "app/macro_control.h"
#include "app/profile_actions.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "macros/macro_deletion.h"
#include "ui/controls.h"

namespace talonyx {
namespace {

// Sender names are compared without regard to case, so "Macro_Btn_Save" also matches.
bool Is(const QString& name, const char* control) {
    return name.compare(QLatin1String(control), Qt::CaseInsensitive) == 0;
}

// The recording commands of the page and the row menu. Mode 0: the fixed delay when its option is
// selected, else the recorded pauses.
struct RecordCommand {
    const char* name;
    int mode;
    RecordPlace place;
};
// Mode 2 records with the fixed delay and mode 3 with no delay; mode 0 chooses from the
// fixed-delay option when recording starts.
constexpr RecordCommand kRecordCommands[] = {
    {"macro_btn_starredio", 0, RecordPlace::Append},
    {"redio_previous_record_time", 0, RecordPlace::InsertBefore},
    {"redio_previous_constant_time", 2, RecordPlace::InsertBefore},
    {"redio_previous_ignore_time", 3, RecordPlace::InsertBefore},
    {"redio_later_record_time", 0, RecordPlace::InsertAfter},
    {"redio_later_constant_time", 2, RecordPlace::InsertAfter},
    {"redio_later_ignore_time", 3, RecordPlace::InsertAfter},
    {"macro_action_edit", 3, RecordPlace::Replace},
};

// The row menu's mouse items: "<button>_down", "_up" and "_click".
struct MouseItem {
    const char* button;
    int bit;
};
// The bit values are the button codes that InsertMouseAction records.
constexpr MouseItem kMouseItems[] = {
    {"left", 0x01}, {"right", 0x02}, {"middle", 0x04}, {"forward", 0x10}, {"back", 0x08},
};

// The text id of what went wrong; empty when nothing is to be said.
const char* MessageOf(MacroResult result) {
    switch (result) {
    case MacroResult::NameTaken:
        return "message_text_5";
    case MacroResult::ListFull:
        return "macro_full_text";
    case MacroResult::WriteFailed:
        return "macro_write_failed_text";
    case MacroResult::FileLeft:
        return "macro_file_left_text";
    case MacroResult::NotAMacro:
        return "macro_import_refused_text";
    case MacroResult::Refused:
        return "macro_export_refused_text";
    // Done, NothingToDo and any other result give the empty id, which Report skips.
    default:
        return "";
    }
}

void Report(MacroPageContext& context, MacroResult result) {
    const char* id = MessageOf(result);
    // An empty id, whose first character is zero, shows nothing.
    if (*id) context.host.ShowMessage(QString::fromLatin1(id), true, 0);
}

CBasicProfiledata* ProfileDataOf(CTirevaleUSBDevice& device) {
    // Only keyboards and mice have profile data here; any other device gives nullptr, and
    // DeleteMacro then does nothing.
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(&device)) return &keyboard->Profile();
    if (auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(&device)) return &mouse->Profile();
    return nullptr;
}

// The macro list changed: the key page's macro choices and the key captions follow it.
void MacroListChanged(CTirevaleUSBDevice& device, CDevicePageUI& page, CMacroControlUI& editor) {
    // Device data is reloaded first, so the key page's macro names and the page refresh see the
    // new list.
    device.ReloadDataFiles();
    if (CKeySetControlUI* keys = page.KeySetControl()) keys->UpdateMacroNames(editor.GetMacroNames());
    device.RefreshPage();
}

void Save(MacroPageContext& context, CMacroControlUI& editor) {
    // Every save reports its result; a save with no macro selected returns NothingToDo, which
    // shows nothing.
    Report(context, editor.SaveSelectedMacro());
}

// Removes the selected macro, and with it its key assignments in every profile of the device; the
// device then gets the new macro image and key table.
void DeleteMacro(MacroPageContext& context, CTirevaleUSBDevice& device, CDevicePageUI& page,
                 CMacroControlUI& editor) {
    // The guard is checked after each message, so nothing below runs on an editor destroyed while
    // the message was up.
    QPointer<CMacroControlUI> guard(&editor);
    // Continues only when the message returns 1.
    if (context.host.ShowMessage(QStringLiteral("message_text_4"), true, 1) != 1 || !guard) return;
    const int macro = editor.GetSelectedMacroIndex();
    CBasicProfiledata* data = ProfileDataOf(device);
    if (macro < 0 || !data) return;
    // A second confirmation is asked only when the device's profiles use this macro.
    const std::vector<int> used = device.CollectUsedMacros();
    if (std::ranges::find(used, macro) != used.end() &&
        (context.host.ShowMessage(QStringLiteral("message_text_2"), true, 1) != 1 || !guard))
        return;
    // The profile shown takes part like the others, from its file: what the key page holds unwritten
    // goes into it first, and reaches the device below with the rest.
    device.SaveProfile();
    // Collects every profile in the profile list, plus the current profile's file when the list
    // lacks it, so the current profile is always included.
    std::vector<std::filesystem::path> profiles;
    if (CDeviceProfileUI* control = page.ProfileControl()) {
        for (int32_t i = 0; i < control->List().GetProfileCount(); ++i)
            profiles.push_back(control->List().GetProfilePathAt(i));
    }
    const std::filesystem::path current = device.GetProfilePath();
    if (!current.empty() && std::ranges::find(profiles, current) == profiles.end())
        profiles.push_back(current);
    const MacroDeletion deletion =
        DeleteMacroEverywhere(editor.Store(), static_cast<size_t>(macro), *data, profiles);
    // FileLeft counts as a deletion: the editor and device are updated, and the message is
    // reported at the end.
    if (deletion.result != MacroResult::Done && deletion.result != MacroResult::FileLeft) {
        qCWarning(lcApp) << "the macro was not deleted; profile" << deletion.failedProfile.string().c_str();
        Report(context, deletion.result);
        return;
    }
    editor.MacroRemoved();
    // The current profile is read back from its file, which the deletion may have rewritten.
    device.LoadProfile();
    MacroListChanged(device, page, editor);
    ShowKeyPageAfresh(device, page);
    // The macro image and key table are written to the device only when the current profile's file
    // was among those changed.
    if (std::ranges::find(deletion.changedProfiles, current) != deletion.changedProfiles.end()) {
        device.WriteMacroImage(device.CollectUsedMacros());
        device.WriteCurrentKeyTable(0);
    }
    Report(context, deletion.result);
}

void StartRecording(MacroPageContext& context, CTirevaleUSBDevice& device, CDevicePageUI& page,
                    CMacroControlUI& editor, const RecordCommand& command) {
    // Ignored when no macro is selected or when this editor is already recording.
    if (editor.GetSelectedMacroIndex() < 0 || editor.Recording()) return;
    // Ends any recording still running, on this page or another, before the hook is installed
    // again.
    StopMacroRecording(context);
    // Example: "redio_later_constant_time" has mode 2 and records Fixed; "macro_btn_starredio" has
    // mode 0 and records Fixed if the option is checked, otherwise Recorded.
    const TimeMode mode = command.mode == 2              ? TimeMode::Fixed
                          : command.mode == 3            ? TimeMode::None
                          : editor.IsFixedDelayChecked() ? TimeMode::Fixed
                                                         : TimeMode::Recorded;
    QPointer<CMacroControlUI> target(&editor);
    const CaptureStart started =
        context.hook.Install(static_cast<int>(command.place), [&context, target](const CapturedInput& input) {
            if (!target) return;
            // Both a held Escape and a lost capture end the recording; only a held Escape first
            // removes its recorded press.
            if (input.kind == CapturedInput::Kind::EscapeHeld || input.kind == CapturedInput::Kind::Lost) {
                if (input.kind == CapturedInput::Kind::EscapeHeld) target->DropCapturedEscape();
                StopMacroRecording(context);
                return;
            }
            target->Capture(input);
        });
    if (started == CaptureStart::GrabRefused) {
        context.host.ShowMessage(QStringLiteral("macro_grab_refused_text"), true, 0);
        return;
    }
    // Any other failure to install returns silently and leaves the editor untouched.
    if (!context.hook.Installed()) return;
    editor.BeginRecord(mode, command.place);
    editor.ShowCaptureNote(context.hook.WindowOnly());
    // Stored so StopMacroRecording can find this editor and unlock this page later.
    context.recording = &editor;
    context.recordingPage = &page;
    if (context.lockDeviceChoice) context.lockDeviceChoice(page, true);
    qCDebug(lcApp) << "recording into macro" << editor.GetSelectedMacroIndex() << "of"
                   << device.ModelName().c_str();
}

bool MouseCommand(CMacroControlUI& editor, const QString& name) {
    for (const MouseItem& item : kMouseItems) {
        // Example: "left_click" has the prefix "left_" and the action "click".
        const QString prefix = QString::fromLatin1(item.button) + u'_';
        if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString action = name.mid(prefix.size());
        if (action.compare(u"down", Qt::CaseInsensitive) == 0) {
            editor.InsertMouseAction(item.bit, true);
        } else if (action.compare(u"up", Qt::CaseInsensitive) == 0) {
            editor.InsertMouseAction(item.bit, false);
        } else if (action.compare(u"click", Qt::CaseInsensitive) == 0) {
            // Down, then up: each insert selects its new row, so the up lands directly below the
            // down.
            editor.InsertMouseAction(item.bit, true);
            editor.InsertMouseAction(item.bit, false);
        } else {
            // A known prefix with an unknown action ends the search with false.
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

void StopMacroRecording(MacroPageContext& context) {
    // A key-capture hook belongs to the key page and stays installed.
    if (context.hook.Mode() != CDeviceHook::kKeyCapture) context.hook.Uninstall();
    CMacroControlUI* editor = context.recording;
    CDevicePageUI* page = context.recordingPage;
    // The context is cleared before anything else, so a second call finds nothing to stop.
    context.recording = nullptr;
    context.recordingPage = nullptr;
    if (page && context.lockDeviceChoice) context.lockDeviceChoice(*page, false);
    // If the editor is missing or no longer recording, there is nothing to end or save.
    if (!editor || !editor->Recording()) return;
    editor->EndRecord();
    Save(context, *editor);
}

void HandleMacroPageEvent(MacroPageContext& context, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, PageFeature feature, int argument) {
    CMacroControlUI* editor = page.MacroControl();
    if (!editor) return;
    const QString& name = msg.sender;
    // Move inserts arrive as a page feature carrying the direction in argument, not as a sender
    // name.
    if (feature == PageFeature::MacroInsertMove) {
        editor->InsertMoveAction(argument);
        Save(context, *editor);
        return;
    }
    if (Is(name, "macro_btn_stopredio")) {
        StopMacroRecording(context);
        return;
    }
    // Recording commands are matched before the recording check below; StartRecording makes that
    // check itself.
    for (const RecordCommand& command : kRecordCommands) {
        if (Is(name, command.name)) {
            StartRecording(context, device, page, *editor, command);
            return;
        }
    }
    // Nothing below while a recording runs: the page is locked, and the row menu has only recording.
    if (editor->Recording()) return;
    if (Is(name, CMacroControlUI::kNameList)) {
        // Selecting a name loads that macro's events from the store.
        editor->LoadSelectedMacro();
    } else if (Is(name, CMacroControlUI::kActionList) || Is(name, "macro_action")) {
        // The row menu opens only when a macro is selected and the context supplies a menu.
        if (context.showRowMenu && editor->GetSelectedMacroIndex() >= 0) context.showRowMenu();
    } else if (Is(name, "macro_btn_name_add")) {
        const MacroResult result = editor->AddMacro();
        if (result == MacroResult::Done) MacroListChanged(device, page, *editor);
        Report(context, result);
    } else if (Is(name, "macro_btn_name_edit")) {
        const MacroResult result = editor->RenameMacro();
        if (result == MacroResult::Done) MacroListChanged(device, page, *editor);
        Report(context, result);
    } else if (Is(name, "macro_btn_name_sub")) {
        DeleteMacro(context, device, page, *editor);
    } else if (Is(name, "macro_btn_import")) {
        const auto path = context.chooseFile ? context.chooseFile(false) : std::filesystem::path();
        // A cancelled choice gives an empty path and does nothing.
        if (path.empty()) return;
        const MacroResult result = editor->ImportMacro(path);
        if (result == MacroResult::Done) MacroListChanged(device, page, *editor);
        Report(context, result);
    } else if (Is(name, "macro_btn_export")) {
        if (editor->GetSelectedMacroIndex() < 0) return;
        // What the list shows is what goes out.
        Save(context, *editor);
        const auto path = context.chooseFile ? context.chooseFile(true) : std::filesystem::path();
        if (!path.empty()) Report(context, editor->ExportMacro(path));
    } else if (Is(name, "macro_btn_save") || Is(name, "macro_delay")) {
        Save(context, *editor);
    } else if (Is(name, "macro_btn_cancel")) {
        // Cancel reloads from the store and drops any rows not yet saved.
        editor->LoadSelectedMacro();
    } else if (Is(name, "macro_btn_up")) {
        editor->MoveRowUp();
        Save(context, *editor);
    } else if (Is(name, "macro_btn_down")) {
        editor->MoveRowDown();
        Save(context, *editor);
    } else if (Is(name, "macro_btn_uptop")) {
        editor->MoveRowToTop();
        Save(context, *editor);
    } else if (Is(name, "macro_btn_downbottom")) {
        editor->MoveRowToBottom();
        Save(context, *editor);
    } else if (Is(name, "macro_btn_delete")) {
        editor->DeleteRow();
        Save(context, *editor);
    } else if (Is(name, "macro_btn_deleteall")) {
        editor->DeleteAllRows();
        Save(context, *editor);
    } else if (MouseCommand(*editor, name)) {
        Save(context, *editor);
    }
}

void SetKeyCapture(MacroPageContext& context, CDevicePageUI* page, bool on) {
    if (!on) {
        // Only the key page's own hook is removed; a recording hook stays installed.
        if (context.hook.Mode() == CDeviceHook::kKeyCapture) context.hook.Uninstall();
        return;
    }
    // A recording keeps the capture; the key page cannot be reached while it runs anyway.
    if (context.recording) return;
    // Held by QPointer so the callback does nothing once the key control is gone.
    QPointer<CKeySetControlUI> keys(page ? page->KeySetControl() : nullptr);
    if (!keys) return;
    context.hook.Install(CDeviceHook::kKeyCapture, [keys](const CapturedInput& input) {
        if (!keys) return;
        if (input.kind == CapturedInput::Kind::Key && input.down) {
            keys->CapturedKeyPress(input.code);
        } else if (input.kind == CapturedInput::Kind::EscapeHeld || input.kind == CapturedInput::Kind::Lost) {
            // A held Escape or a lost capture ends the key capture on the key page.
            keys->EndKeyCapture();
        }
    });
    // Without the desktop capture the edit takes the keys that reach the window, as before.
    if (context.hook.WindowOnly()) context.hook.Uninstall();
}

} // namespace talonyx
