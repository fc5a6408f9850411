#include "platform/dbus_service.h"

#include <QDBusMessage>
#include <QVariantMap>

#include "platform/platform_log.h"

namespace talonyx {

DBusService::DBusService(ProgramControl& control, QDBusConnection bus, QObject* parent)
    : QObject(parent), control_(control), bus_(std::move(bus)) {}

DBusService::~DBusService() {
    if (registered_) bus_.unregisterObject(QString::fromLatin1(kDBusObjectPath));
}

bool DBusService::Register() {
    if (registered_) return true;
    if (!bus_.isConnected()) {
        qCWarning(lcPlatform) << "no session bus: the D-Bus interface" << kDBusInterface << "is off";
        return false;
    }
    registered_ = bus_.registerObject(QString::fromLatin1(kDBusObjectPath), this,
                                      QDBusConnection::ExportScriptableSlots |
                                          QDBusConnection::ExportScriptableSignals |
                                          QDBusConnection::ExportScriptableProperties);
    if (!registered_)
        qCWarning(lcPlatform) << "cannot export" << kDBusObjectPath
                              << "on the session bus:" << bus_.lastError().message();
    return registered_;
}

void DBusService::AnnounceLightingControl(bool driving) {
    emit LightingControlAnnounced(driving);
    NotifyLightingControlChanged(driving);
}

void DBusService::NotifyLightingControlChanged(bool driving) {
    if (!registered_) return;
    auto changed = QDBusMessage::createSignal(QString::fromLatin1(kDBusObjectPath),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("PropertiesChanged"));
    changed << QString::fromLatin1(kDBusInterface)
            << QVariantMap{{QStringLiteral("LightingControl"), driving}} << QStringList{};
    bus_.send(changed);
}

bool DBusService::LightingControl() const {
    return control_.LightingControl();
}

void DBusService::BringToFront() {
    control_.BringToFront();
}

// A request is not announced (the program that asked knows), but property watchers still hear of it.
void DBusService::RequestLightingControl(bool take) {
    const bool before = control_.LightingControl();
    control_.RequestLightingControl(take);
    const bool after = control_.LightingControl();
    if (after != before) NotifyLightingControlChanged(after);
}

void DBusService::UpdateRelay(int w, int l) {
    control_.UpdateRelay(w, l);
}

QList<uint> DBusService::Identify() {
    const auto record = control_.Identify();
    return QList<uint>(record.begin(), record.end());
}

void DBusService::GameEvent(const QString& name, int variant, int effect) {
    const auto kind = GameEventFromName(name.toStdString());
    if (!kind)
        return RejectCall(QStringLiteral("unknown game event \"%1\"; expected Game_Start, Game_End, "
                                         "Game_Kill or Game_Death")
                              .arg(name));
    if (variant < 0 || variant > kGameVariantMax)
        return RejectCall(
            QStringLiteral("game event variant %1 is outside 0..%2").arg(variant).arg(kGameVariantMax));
    if (effect < 0 || effect > kEffectIndexMax)
        return RejectCall(
            QStringLiteral("effect index %1 is outside 0..%2").arg(effect).arg(kEffectIndexMax));
    control_.GameEvent(*kind, variant, effect);
}

void DBusService::ShowProgressMark() {
    control_.ShowProgressMark();
}

void DBusService::OpenSettings() {
    control_.OpenSettings();
}

void DBusService::RejectCall(const QString& why) {
    qCDebug(lcPlatform) << "rejected a D-Bus call:" << why;
    if (calledFromDBus()) sendErrorReply(QString::fromLatin1(kDBusErrorInvalidArgs), why);
}

} // namespace talonyx
