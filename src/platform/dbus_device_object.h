#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/device_api.h"

namespace talonyx {

inline constexpr char kDBusDevicesPath[] = "/org/talonyx/Talonyx/Devices";
inline constexpr char kDBusDevicesInterface[] = "org.talonyx.Talonyx.Devices";
inline constexpr char kDBusDeviceInterface[] = "org.talonyx.Talonyx.Device";
inline constexpr char kDBusErrorPrefix[] = "org.talonyx.Talonyx.Error.";

// The properties of a device object by their bus names, with the bus types (q for the ids, u for the
// colour, as for lists).
QVariantMap DevicePropertiesOf(const DeviceSnapshot& device);
// A lighting request from the bus: keys "effect" (s), "brightness", "speed", "colour" (integers).
// An unknown key or a value of the wrong type gives an InvalidArgs error naming it.
std::optional<ApiError> LightingRequestFrom(const QVariantMap& settings, LightingRequest& request);

// One listed device on the bus: /org/talonyx/Talonyx/Devices/<id>, interface org.talonyx.Talonyx.Device
// (docs/dbus.md). Calls go to the DeviceApi on the thread this object lives in.
class DBusDeviceObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.talonyx.Talonyx.Device")
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Kind READ Kind)
    Q_PROPERTY(QString Model READ Model)
    Q_PROPERTY(ushort VendorId READ VendorId)
    Q_PROPERTY(ushort ProductId READ ProductId)
    Q_PROPERTY(QString Connection READ Connection)
    Q_PROPERTY(bool WirelessLink READ WirelessLink)
    Q_PROPERTY(int Battery READ Battery)
    Q_PROPERTY(bool Charging READ Charging)
    Q_PROPERTY(QString ActiveProfile READ ActiveProfile)
    Q_PROPERTY(QStringList Profiles READ Profiles)
    Q_PROPERTY(QString Effect READ Effect)
    Q_PROPERTY(int Brightness READ Brightness)
    Q_PROPERTY(int Speed READ Speed)
    Q_PROPERTY(uint Colour READ Colour)
    Q_PROPERTY(QStringList Effects READ Effects)

public:
    DBusDeviceObject(DeviceApi& api, QDBusConnection bus, DeviceSnapshot device, QObject* parent = nullptr);
    ~DBusDeviceObject() override;
    DBusDeviceObject(const DBusDeviceObject&) = delete;
    DBusDeviceObject& operator=(const DBusDeviceObject&) = delete;

    static QString PathOf(const std::string& id);
    QString Path() const { return PathOf(device_.id); }
    bool Register();
    // Takes the device's state; the properties that changed are announced in one PropertiesChanged.
    void Update(const DeviceSnapshot& device);

    QString Id() const { return Get("Id").toString(); }
    QString Kind() const { return Get("Kind").toString(); }
    QString Model() const { return Get("Model").toString(); }
    ushort VendorId() const { return device_.vendorId; }
    ushort ProductId() const { return device_.productId; }
    QString Connection() const { return Get("Connection").toString(); }
    bool WirelessLink() const { return device_.wirelessLink; }
    int Battery() const { return device_.battery; }
    bool Charging() const { return device_.charging; }
    QString ActiveProfile() const { return Get("ActiveProfile").toString(); }
    QStringList Profiles() const { return Get("Profiles").toStringList(); }
    QString Effect() const { return Get("Effect").toString(); }
    int Brightness() const { return device_.brightness; }
    int Speed() const { return device_.speed; }
    uint Colour() const { return device_.colour; }
    QStringList Effects() const { return Get("Effects").toStringList(); }

public slots:
    Q_SCRIPTABLE void SwitchProfile(const QString& name);
    Q_SCRIPTABLE void SetLighting(const QVariantMap& settings);
    // The function of the key at `position` and its default (three bytes each).
    Q_SCRIPTABLE QByteArray GetKeyAssignment(uint position, QByteArray& defaultCode);
    Q_SCRIPTABLE void SetKeyAssignment(uint position, const QByteArray& code);

private:
    QVariant Get(const char* name) const { return properties_.value(QLatin1String(name)); }
    void Reply(const std::optional<ApiError>& error);

    DeviceApi& api_;
    QDBusConnection bus_;
    DeviceSnapshot device_;
    QVariantMap properties_;
    bool registered_ = false;
};

} // namespace talonyx
