/*
 * Wraps one QSystemTrayIcon per object and turns its activations into kMsgTrayIcon messages sent
 * synchronously to the owner window, with the activation reason translated into a mouse message in
 * lParam.
 */
#include "ui/tray_icon.h"

#include "ui/resources.h"
#include "ui/window_base.h"

namespace talonyx {

bool CTrayIcon::IsSystemTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

LParam CTrayIcon::MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        return kMouseRButtonUp;
    case QSystemTrayIcon::DoubleClick:
        return kMouseLButtonDblClk;
    case QSystemTrayIcon::MiddleClick:
        return kMouseMButtonUp;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Unknown:
        break;
    }
    // A plain click (Trigger) and an unknown reason both arrive as a left-button release.
    return kMouseLButtonUp;
}

CTrayIcon::~CTrayIcon() {
    Delete();
}

bool CTrayIcon::Create(CWindowBase* owner, const QIcon& icon, const QString& toolTip) {
    // Create may run again: the previous icon is deleted first, so one object never holds two
    // icons.
    Delete();
    owner_ = owner;
    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setToolTip(toolTip);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // owner_ is a QPointer, so activations after the owner is destroyed are dropped.
        if (owner_) owner_->SendMessage(kMsgTrayIcon, 0, MouseMessage(reason));
    });
    const bool available = IsSystemTrayAvailable();
    if (!available) qCWarning(lcUi) << "the desktop has no notification area; the icon waits for one";
    icon_->show();
    return available;
}

void CTrayIcon::Delete() {
    delete icon_;
    icon_ = nullptr;
}

} // namespace talonyx
