/*
 * Keeps one D-Bus object per device listed by the DeviceApi and exports the list object. Register
 * exports that list object, installs Sync as the API's change listener and runs it once. Sync
 * removes objects for devices that left and emits DeviceRemoved, updates the ones that stay, and
 * creates new ones with DeviceAdded. List answers from order_, which holds the ids in the API's
 * order.
 */
#include "platform/dbus_devices.h"

#include "platform/platform_log.h"

namespace talonyx {

DBusDevices::DBusDevices(DeviceApi& api, QDBusConnection bus, QObject* parent)
    : QObject(parent), api_(api), bus_(std::move(bus)) {}

// The listener is cleared first so that no Sync reaches a half-destroyed object; device objects
// unregister themselves before the list path is unregistered.
DBusDevices::~DBusDevices() {
    api_.SetChangeListener({});
    objects_.clear();
    if (registered_) bus_.unregisterObject(QString::fromLatin1(kDBusDevicesPath));
}

bool DBusDevices::Register() {
    if (registered_) return true;
    if (!bus_.isConnected()) return false;
    registered_ = bus_.registerObject(QString::fromLatin1(kDBusDevicesPath), this,
                                      QDBusConnection::ExportScriptableSlots |
                                          QDBusConnection::ExportScriptableSignals);
    if (!registered_) {
        qCWarning(lcPlatform) << "cannot export" << kDBusDevicesPath
                              << "on the session bus:" << bus_.lastError().message();
        return false;
    }
    // Capturing this is valid because the destructor removes the listener.
    api_.SetChangeListener([this] { Sync(); });
    Sync();
    return true;
}

void DBusDevices::Sync() {
    const std::vector<DeviceSnapshot> listed = api_.ListedDevices();
    std::vector<std::string> order;
    for (const DeviceSnapshot& device : listed)
        order.push_back(device.id);
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (std::find(order.begin(), order.end(), it->first) != order.end()) {
            ++it;
            continue;
        }
        // The path is taken before erase, since erase destroys the object.
        const QDBusObjectPath path(it->second->Path());
        it = objects_.erase(it);
        emit DeviceRemoved(path);
    }
    order_ = std::move(order);
    for (const DeviceSnapshot& device : listed) {
        auto& object = objects_[device.id];
        if (object) {
            object->Update(device);
            continue;
        }
        object = std::make_unique<DBusDeviceObject>(api_, bus_, device);
        // DeviceAdded is emitted only when the new object's own export succeeds.
        if (registered_ && object->Register()) emit DeviceAdded(QDBusObjectPath(object->Path()));
    }
}

QList<QDBusObjectPath> DBusDevices::List() const {
    QList<QDBusObjectPath> paths;
    for (const std::string& id : order_)
        paths << QDBusObjectPath(DBusDeviceObject::PathOf(id));
    return paths;
}

} // namespace talonyx
