#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

#include "platform/dbus_names.h"
#include "platform/program_control.h"

namespace talonyx {

// The object other programs talk to: /org/talonyx/Talonyx, interface org.talonyx.Talonyx (docs/dbus.md).
// Calls are delivered on the thread this object lives in and passed to the ProgramControl there; bad
// arguments get an org.talonyx.Talonyx.Error.InvalidArgs reply and never reach it.
class DBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.talonyx.Talonyx")
    Q_PROPERTY(bool LightingControl READ LightingControl)

public:
    // `control` must outlive this object.
    DBusService(ProgramControl& control, QDBusConnection bus, QObject* parent = nullptr);
    ~DBusService() override;
    DBusService(const DBusService&) = delete;
    DBusService& operator=(const DBusService&) = delete;

    // Exports the object on the bus; false (with a log line) when there is no bus or the path is taken.
    bool Register();
    // Tells every listener whether this program drives the device lighting from now on (the signal and
    // the property's change notice).
    void AnnounceLightingControl(bool driving);
    bool LightingControl() const;

public slots:
    Q_SCRIPTABLE void BringToFront();
    Q_SCRIPTABLE void RequestLightingControl(bool take);
    Q_SCRIPTABLE void UpdateRelay(int w, int l);
    Q_SCRIPTABLE QList<uint> Identify();
    Q_SCRIPTABLE void GameEvent(const QString& name, int variant, int effect);
    Q_SCRIPTABLE void ShowProgressMark();
    Q_SCRIPTABLE void OpenSettings();

signals:
    Q_SCRIPTABLE void LightingControlAnnounced(bool driving);

private:
    void RejectCall(const QString& why);
    void NotifyLightingControlChanged(bool driving);

    ProgramControl& control_;
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace talonyx
