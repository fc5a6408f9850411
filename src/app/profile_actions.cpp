#include "app/profile_actions.h"

#include <QPointer>

#include "app/app_log.h"
#include "app/device_page.h"
#include "app/device_profile_apply.h"
#include "app/device_profile_ui.h"
#include "app/file_dialogs.h"
#include "app/key_page_actions.h"
#include "app/page_event_routing.h"
#include "devices/usb_device.h"

namespace talonyx {

namespace {

struct Context {
    RoutingHost& host;
    CTirevaleUSBDevice& device;
    CDevicePageUI& page;
    CDeviceProfileUI& profiles;
};

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

void ShowText(RoutingHost& host, const char* id) {
    host.ShowMessage(QString::fromLatin1(id), true, 0);
}

// An empty name gets the same message as a name of spaces.
void Rename(Context& c) {
    const QString name = c.profiles.GetNameEditText();
    const std::string_view message = RenameMessageId(c.profiles.RenameProfile(name.toStdString()));
    if (!message.empty())
        c.host.ShowMessage(QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size())), true,
                           0);
}

const char* ImportRefusalTextId(ImportRefusal refusal) {
    switch (refusal) {
    case ImportRefusal::TooLarge:
        return "profile_import_too_large_text";
    case ImportRefusal::NotJson:
        return "profile_import_not_json_text";
    case ImportRefusal::NoProfileNames:
        return "profile_import_no_names_text";
    case ImportRefusal::BadSettings:
        return "profile_import_bad_settings_text";
    default:
        return "profile_import_unreadable_text";
    }
}

void Import(Context& c) {
    if (c.profiles.GetComboSelection() < 0) return;
    QPointer<CDeviceProfileUI> profiles(&c.profiles);
    const QString path = CurrentFileDialogs().openPath(c.page.window(), kProfileFiles);
    // The dialog ran an event loop: the page may be gone.
    if (path.isEmpty() || !profiles) return;
    const ProfileResult result = profiles->ImportProfile(ToPath(path));
    if (result == ProfileResult::WriteFailed) ShowText(c.host, "profile_import_failed_text");
    // The user picked the file: say why it was not taken.
    if (result == ProfileResult::NotAProfile) {
        const QString reason =
            TextOfId(c.host, QLatin1String(ImportRefusalTextId(profiles->List().LastImportRefusal())));
        c.host.ShowMessage(TextOfId(c.host, QStringLiteral("profile_import_refused_text")).arg(reason), false,
                           0);
    }
}

void Export(Context& c) {
    if (c.profiles.GetComboSelection() < 0) return;
    QPointer<CDeviceProfileUI> profiles(&c.profiles);
    const QString path = CurrentFileDialogs().savePath(c.page.window(), kProfileFiles);
    if (path.isEmpty() || !profiles) return;
    const ProfileResult result = profiles->ExportProfile(ToPath(path));
    // A user who picked a place must learn that nothing is there.
    if (result == ProfileResult::WriteFailed || result == ProfileResult::Refused)
        ShowText(c.host, "profile_export_failed_text");
}

void Reset(Context& c) {
    QPointer<CDevicePageUI> page(&c.page);
    QPointer<CDeviceProfileUI> profiles(&c.profiles);
    CTirevaleUSBDevice* const device = &c.device;
    if (c.host.ShowMessage(QStringLiteral("message_text_22"), true, 1) != 1) return;
    // The question runs a local event loop: the device may have gone, or another may be shown now.
    if (c.host.CurrentDevice() != device || !page || !profiles || page->ProfileControl() != profiles) return;
    if (profiles->ResetProfile() != ProfileResult::Done) {
        ShowText(c.host, "profile_reset_failed_text");
        return;
    }
    ApplyProfileAndTell(c.host, *device);
    if (page) ShowKeyPageAfresh(*device, *page);
}

// "New" switches to the new profile, as the user expects; key changes of the profile shown are
// settled first, so the stored selection and the page never disagree.
void New(Context& c) {
    if (!c.host.SettleCurrentKeyChanges()) return;
    if (c.profiles.NewProfile() != ProfileResult::Done) return;
    c.profiles.SelectProfile(c.profiles.GetProfileCount() - 1, true);
}

// Asks first, naming the profile; there is no undo.
void Delete(Context& c) {
    if (c.profiles.GetProfileCount() <= 1) return;
    const int32_t selection = c.profiles.GetComboSelection();
    if (selection < 0) return;
    const QString name =
        QString::fromStdString(c.profiles.List().Entries()[static_cast<size_t>(selection)].name);
    QPointer<CDevicePageUI> page(&c.page);
    QPointer<CDeviceProfileUI> profiles(&c.profiles);
    CTirevaleUSBDevice* const device = &c.device;
    const QString question = TextOfId(c.host, QStringLiteral("profile_delete_question_text")).arg(name);
    if (c.host.ShowMessage(question, false, 1) != 1) return;
    // The question runs a local event loop: the device may have gone, or another may be shown now.
    if (c.host.CurrentDevice() != device || !page || !profiles || page->ProfileControl() != profiles) return;
    // Key changes of a profile that is gone have nothing left to belong to.
    DiscardKeyChanges(*device, *page);
    profiles->DeleteProfile();
}

void ToggleMenu(Context& c) {
    c.profiles.ShowProfileMenu(!c.profiles.IsProfileMenuVisible());
}

struct ProfileButton {
    const char* name;
    void (*run)(Context&);
};

const ProfileButton kButtons[] = {
    {"device_add_btn", New},
    {"device_sub_btn", Delete},
    {"device_copy_btn", [](Context& c) { c.profiles.CopyProfile(); }},
    {"device_profile_edit_save_btn", Rename},
    {"device_import_btn", Import},
    {"device_export_btn", Export},
    {"device_reset_btn", Reset},
    // The router matches this one with its case.
    {"profile_fun_spread_btn", ToggleMenu},
};

} // namespace

void HandleProfileEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                        const TNotifyUI& msg) {
    if (!msg.Is(notify::kClick)) return;
    CDeviceProfileUI* profiles = page.ProfileControl();
    if (!profiles) return;
    for (const ProfileButton& button : kButtons) {
        if (msg.sender.compare(QLatin1String(button.name), Qt::CaseInsensitive) != 0) continue;
        Context context{host, device, page, *profiles};
        button.run(context);
        return;
    }
    qCDebug(lcApp) << "profile event" << msg.type << msg.sender << "has no action";
}

QString TakeSelectedProfileId(CDevicePageUI& page) {
    CDeviceProfileUI* control = page.ProfileControl();
    if (!control) return {};
    const int32_t selection = control->GetComboSelection();
    if (selection < 0) return {};
    control->SelectProfile(selection, false);
    return QString::fromStdString(control->GetSelectedId());
}

} // namespace talonyx
