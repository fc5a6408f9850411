#pragma once
#include <map>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>

#include "platform/dbus_device_object.h"
#include "platform/device_api.h"

namespace talonyx {

// The device objects on the bus and /org/talonyx/Talonyx/Devices, which lists them and signals
// their arrival and removal (docs/dbus.md). It follows the DeviceApi's change notices: a device that
// is listed gets an object, one that left loses it, and the others announce changed properties.
// Lives on the UI thread, with the DeviceApi.
class DBusDevices : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.talonyx.Talonyx.Devices")

public:
    // `api` must outlive this object; it stops hearing from it when this object goes.
    DBusDevices(DeviceApi& api, QDBusConnection bus, QObject* parent = nullptr);
    ~DBusDevices() override;
    DBusDevices(const DBusDevices&) = delete;
    DBusDevices& operator=(const DBusDevices&) = delete;

    bool Register();
    // Brings the objects in line with the devices listed now.
    void Sync();

public slots:
    Q_SCRIPTABLE QList<QDBusObjectPath> List() const;

signals:
    Q_SCRIPTABLE void DeviceAdded(const QDBusObjectPath& device);
    Q_SCRIPTABLE void DeviceRemoved(const QDBusObjectPath& device);

private:
    DeviceApi& api_;
    QDBusConnection bus_;
    bool registered_ = false;
    std::vector<std::string> order_; // ids in list order
    std::map<std::string, std::unique_ptr<DBusDeviceObject>> objects_;
};

} // namespace talonyx
