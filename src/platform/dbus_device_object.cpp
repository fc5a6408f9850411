/*
 * Exposes one device on D-Bus as an object with read-only properties and four methods. The
 * properties are held in a QVariantMap built by DevicePropertiesOf. Update compares a new snapshot
 * with that map and announces the entries that differ in one PropertiesChanged signal. The methods
 * turn their bus arguments into DeviceApi calls for device_.id, and any ApiError becomes a D-Bus
 * error reply through Reply. LightingRequestFrom checks the settings map key by key before
 * SetLighting passes it on.
 */
#include "platform/dbus_device_object.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaType>

#include <algorithm>
#include <climits>

#include "platform/platform_log.h"

namespace talonyx {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList QList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts)
        list << Q(text);
    return list;
}

// Doubles, booleans and strings fail this test, so a brightness sent as a D-Bus double is
// rejected.
bool IsInteger(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// For example, a string given for brightness yields: "brightness" must be an integer, not of type
// s. The type shows as "?" when it has no signature.
std::optional<ApiError> WrongType(const QString& key, const char* expected, const QVariant& value) {
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return ApiError{"InvalidArgs", "\"" + key.toStdString() + "\" must be " + expected + ", not of type " +
                                       (signature ? signature : "?")};
}

// Integers beyond int's range are clipped so that they still fail the range check.
int ClampToInt(const QVariant& value) {
    // An unsigned 64-bit value is capped at INT32_MAX+1 before conversion so it cannot wrap
    // negative; for example, 5000000000 becomes 2147483648 and is then clamped to 2147483647, and
    // -5000000000 becomes INT32_MIN.
    const qlonglong v =
        value.metaType().id() == QMetaType::ULongLong
            ? static_cast<qlonglong>(std::min<qulonglong>(value.toULongLong(), INT32_MAX + 1ull))
            : value.toLongLong();
    return static_cast<int>(std::clamp<qlonglong>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Wrapping the ids as ushort and the colour as uint gives them the D-Bus types q and u.
QVariantMap DevicePropertiesOf(const DeviceSnapshot& d) {
    return {
        {QStringLiteral("Id"), Q(d.id)},
        {QStringLiteral("Kind"), Q(d.kind)},
        {QStringLiteral("Model"), Q(d.model)},
        {QStringLiteral("VendorId"), QVariant::fromValue<ushort>(d.vendorId)},
        {QStringLiteral("ProductId"), QVariant::fromValue<ushort>(d.productId)},
        {QStringLiteral("Connection"), Q(d.connection)},
        {QStringLiteral("WirelessLink"), d.wirelessLink},
        {QStringLiteral("Battery"), d.battery},
        {QStringLiteral("Charging"), d.charging},
        {QStringLiteral("ActiveProfile"), Q(d.activeProfile)},
        {QStringLiteral("Profiles"), QList(d.profiles)},
        {QStringLiteral("Effect"), Q(d.effect)},
        {QStringLiteral("Brightness"), d.brightness},
        {QStringLiteral("Speed"), d.speed},
        {QStringLiteral("Colour"), QVariant::fromValue<uint>(d.colour)},
        {QStringLiteral("Effects"), QList(d.effects)},
    };
}

std::optional<ApiError> LightingRequestFrom(const QVariantMap& settings, LightingRequest& request) {
    // An empty map is an error, not a call that does nothing.
    if (settings.isEmpty())
        return ApiError{"InvalidArgs", "no setting given; expected effect, brightness, speed or colour"};
    // QVariantMap iterates in key order, and the first bad key returns; fields set from earlier
    // keys are still written into request.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        if (key == QLatin1String("effect")) {
            if (value.metaType().id() != QMetaType::QString) return WrongType(key, "a string", value);
            request.effect = value.toString().toStdString();
        } else if (key == QLatin1String("brightness") || key == QLatin1String("speed")) {
            if (!IsInteger(value)) return WrongType(key, "an integer", value);
            (key == QLatin1String("speed") ? request.speed : request.brightness) = ClampToInt(value);
        } else if (key == QLatin1String("colour") || key == QLatin1String("color")) {
            if (!IsInteger(value)) return WrongType(key, "an integer 0xRRGGBB", value);
            // The colour is not clamped to int; an unsigned value is capped at INT64_MAX, and no
            // range check is made here.
            request.colour = value.metaType().id() == QMetaType::ULongLong
                                 ? static_cast<int64_t>(std::min<qulonglong>(value.toULongLong(), INT64_MAX))
                                 : value.toLongLong();
        } else {
            return ApiError{"InvalidArgs", "unknown setting " + QuoteForMessage(key.toStdString()) +
                                               "; expected effect, brightness, speed or colour"};
        }
    }
    return std::nullopt;
}

// properties_ is filled here so that the first Update has something to compare against.
DBusDeviceObject::DBusDeviceObject(DeviceApi& api, QDBusConnection bus, DeviceSnapshot device,
                                   QObject* parent)
    : QObject(parent), api_(api), bus_(std::move(bus)), device_(std::move(device)),
      properties_(DevicePropertiesOf(device_)) {}

DBusDeviceObject::~DBusDeviceObject() {
    if (registered_) bus_.unregisterObject(Path());
}

// The id is appended as it is; for example, "kbd0" gives /org/talonyx/Talonyx/Devices/kbd0.
QString DBusDeviceObject::PathOf(const std::string& id) {
    return QString::fromLatin1(kDBusDevicesPath) + QLatin1Char('/') + Q(id);
}

// Only Q_SCRIPTABLE slots and properties are exported.
bool DBusDeviceObject::Register() {
    registered_ = bus_.registerObject(
        Path(), this, QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties);
    if (!registered_)
        qCWarning(lcPlatform) << "cannot export" << Path()
                              << "on the session bus:" << bus_.lastError().message();
    return registered_;
}

void DBusDeviceObject::Update(const DeviceSnapshot& device) {
    if (device == device_) return;
    QVariantMap now = DevicePropertiesOf(device);
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (properties_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    device_ = device;
    properties_ = std::move(now);
    // The new state is stored even when the object is not registered, so the getters stay current.
    if (!registered_ || changed.isEmpty()) return;
    auto signal = QDBusMessage::createSignal(Path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    // The arguments are the interface name, the changed values and an empty list of invalidated
    // properties.
    signal << QString::fromLatin1(kDBusDeviceInterface) << changed << QStringList{};
    bus_.send(signal);
}

void DBusDeviceObject::SwitchProfile(const QString& name) {
    Reply(api_.SwitchProfile(device_.id, name.toStdString()));
}

void DBusDeviceObject::SetLighting(const QVariantMap& settings) {
    LightingRequest request;
    // A validation error is replied to without calling the API.
    if (auto error = LightingRequestFrom(settings, request)) return Reply(error);
    Reply(api_.SetLighting(device_.id, request));
}

// Qt D-Bus exports the reference parameter as a second output. On an error the return is empty and
// defaultCode is left unchanged.
QByteArray DBusDeviceObject::GetKeyAssignment(uint position, QByteArray& defaultCode) {
    KeyAssignmentBytes assignment;
    if (auto error = api_.GetKeyAssignment(device_.id, position, assignment)) {
        Reply(error);
        return {};
    }
    const auto bytes = [](const std::vector<uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
    };
    defaultCode = bytes(assignment.defaultCode);
    return bytes(assignment.code);
}

void DBusDeviceObject::SetKeyAssignment(uint position, const QByteArray& code) {
    Reply(api_.SetKeyAssignment(device_.id, position, std::vector<uint8_t>(code.begin(), code.end())));
}

// Calls made from inside the program are only logged; bus callers get an error named with the
// prefix, for example org.talonyx.Talonyx.Error.InvalidArgs.
void DBusDeviceObject::Reply(const std::optional<ApiError>& error) {
    if (!error) return;
    qCDebug(lcPlatform) << "rejected a call on" << Path() << ":" << Q(error->message);
    if (calledFromDBus())
        sendErrorReply(QString::fromLatin1(kDBusErrorPrefix) + Q(error->name), Q(error->message));
}

} // namespace talonyx
