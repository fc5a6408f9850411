/*
 * Routes the shooting area's notifications on a mouse page to CShootControlUI. It turns each
 * failed file or device result into a message for the user. Selection changes pick the gun, the
 * bullet or the direction text, and a lost focus stores the bullet. Clicks step through bullets,
 * reset, import, export or write to the mouse.
 */
#include "app/shoot_page_actions.h"

#include <QPointer>

#include "app/control_names.h"
#include "app/device_page.h"
#include "app/file_dialogs.h"
#include "app/page_event_routing.h"
#include "app/shoot_control.h"
#include "devices/mouse_device.h"
#include "ui/controls.h"

namespace talonyx {

namespace {

std::filesystem::path ToPath(const QString& path) {
    // Going through UTF-16 keeps file names with non-ASCII characters intact.
    return std::filesystem::path(path.toStdU16String());
}

// One request serves both the open and the save dialog for .shoot files.
const FileDialogRequest kShootFiles{"Shoot Files(*.shoot)", "shoot", "shoot_import_title",
                                    "shoot_export_title"};

// The text that tells the user why a file operation did nothing; null when it was done.
const char* FailureText(ShootingFileResult result, bool exporting) {
    // The same result reads differently by direction: NotAPattern on import means the chosen file
    // was refused, while on export it gets the unreadable-file text.
    switch (result) {
    case ShootingFileResult::Done:
        return nullptr;
    case ShootingFileResult::Unreadable:
        return exporting ? "shoot_file_unreadable_text" : "shoot_import_unreadable_text";
    case ShootingFileResult::NotAPattern:
        return exporting ? "shoot_file_unreadable_text" : "shoot_import_refused_text";
    case ShootingFileResult::OwnFile:
        return "shoot_export_own_file_text";
    case ShootingFileResult::WriteFailed:
        return exporting ? "shoot_export_failed_text" : "shoot_file_write_failed_text";
    }
    // Reached only for a value outside the enum's cases.
    return nullptr;
}

void Tell(RoutingHost& host, ShootingFileResult result, bool exporting = false) {
    if (const char* text = FailureText(result, exporting))
        host.ShowMessage(QString::fromLatin1(text), true, 0);
}

void WriteToMouse(RoutingHost& host, CTirevaleMouseDevice& mouse) {
    // A lost link and an invalid request get their own texts; any other failing code gets the
    // generic write failure.
    const int r = mouse.WriteShootImage();
    if (r == result::kSuccess) return;
    host.ShowMessage(QString::fromLatin1(r == result::kLinkLost         ? "shoot_link_lost_text"
                                         : r == result::kInvalidRequest ? "shoot_image_too_large_text"
                                                                        : "shoot_write_failed_text"),
                     true, 0);
}

} // namespace

void HandleShootPageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, int index) {
    // Devices that are not mice, and pages without a shooting area, are ignored.
    auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(&device);
    // Held as a QPointer, so the checks after each file dialog see a destroyed control as null.
    QPointer<CShootControlUI> shoot = page.ShootControl();
    if (!mouse || !shoot) return;
    const QString& name = msg.sender;

    if (msg.Is(notify::kSelectChanged)) {
        if (HasPrefix(name, "shoot_gun_op_")) {
            if (!msg.wParam) return; // the option left behind
            shoot->SelectGun(index);
            // SelectGun only marks the option and switches the page, so the current bullet of the
            // new gun is read here.
            shoot->ShowBullet(shoot->CurrentGun(), shoot->CurrentBullet());
        } else if (HasPrefix(name, "bullet_op_")) {
            if (msg.wParam) shoot->SelectBullet(index);
        } else if (IsControl(name, "bullet_x_check") || IsControl(name, "bullet_y_check")) {
            // Only the label follows the check here; its state reaches the file with the next
            // SaveBullet.
            shoot->ShowDirectionText(FindSubControl(shoot, name));
        }
        return;
    }
    if (msg.Is(notify::kKillFocus)) {
        // Any edit losing focus saves the whole current bullet, direction checks included.
        Tell(host, shoot->SaveBullet(shoot->CurrentGun(), shoot->CurrentBullet()));
        return;
    }
    if (!msg.Is(notify::kClick)) return;
    if (IsControl(name, "bullet_selected_prev")) {
        // SelectBullet clamps the index, so "prev" at bullet 0 stays at 0 and "next" at the last
        // bullet stays there.
        shoot->SelectBullet(shoot->CurrentBullet() - 1);
    } else if (IsControl(name, "bullet_selected_next")) {
        shoot->SelectBullet(shoot->CurrentBullet() + 1);
    } else if (IsControl(name, "shootdate_save_btn")) {
        WriteToMouse(host, *mouse);
    } else if (IsControl(name, "shootdate_reset_btn")) {
        // Every failed reset gets the same text, whatever the result.
        if (const ShootingFileResult r = shoot->ResetGun(shoot->CurrentGun()); r != ShootingFileResult::Done)
            host.ShowMessage(QStringLiteral("shoot_reset_failed_text"), true, 0);
    } else if (IsControl(name, "shootdate_import_btn")) {
        const QString path = CurrentFileDialogs().openPath(page.window(), kShootFiles);
        // The dialog ran an event loop: the page may be gone.
        if (!shoot || path.isEmpty()) return;
        Tell(host, shoot->ImportGun(ToPath(path)));
    } else if (IsControl(name, "shootdate_export_btn")) {
        const QString path = CurrentFileDialogs().savePath(page.window(), kShootFiles);
        if (!shoot || path.isEmpty()) return;
        // Passing true maps the results to the export texts.
        Tell(host, shoot->ExportGun(ToPath(path)), true);
    }
}

} // namespace talonyx
