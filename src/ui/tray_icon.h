#pragma once
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "ui/ui_types.h"

namespace talonyx {

class CWindowBase;

// The notification-area icon of a window. Clicks reach the owner as message kMsgTrayIcon with the
// mouse message in lParam (kMouseLButtonUp, kMouseRButtonUp, ...).
class CTrayIcon : public QObject {
public:
    // Whether the desktop shows notification-area icons at all. Without one, a window that hides
    // itself "to the tray" can never be brought back, so the caller must not hide it.
    static bool IsSystemTrayAvailable();
    static LParam MouseMessage(QSystemTrayIcon::ActivationReason reason);

    explicit CTrayIcon(QObject* parent = nullptr) : QObject(parent) {}
    ~CTrayIcon() override;

    // True when the icon is shown now; without a tray it is kept and shows once one appears.
    bool Create(CWindowBase* owner, const QIcon& icon, const QString& toolTip);
    void Delete();
    bool IsCreated() const { return icon_ != nullptr; }
    QSystemTrayIcon* Icon() const { return icon_; }

private:
    QPointer<CWindowBase> owner_;
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace talonyx
