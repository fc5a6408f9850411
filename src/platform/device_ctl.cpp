#include "platform/device_ctl.h"

#include <charconv>
#include <optional>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <json/json.h>

#include "platform/dbus_device_object.h"
#include "platform/dbus_names.h"
#include "platform/device_api.h"

namespace talonyx {

const char* const kDeviceCtlUsage =
    "usage: talonyx ctl COMMAND ...   (talks to the running program)\n"
    "  list [--json]                       the devices, one line each (or a JSON array)\n"
    "  profile DEVICE NAME                 switch DEVICE to its profile NAME\n"
    "  lighting DEVICE [--effect NAME] [--brightness 0-4] [--speed 0-4] [--colour RRGGBB]\n"
    "                                      change DEVICE's lighting; what is not given stays\n"
    "  battery DEVICE                      DEVICE's battery level and whether it charges\n"
    "DEVICE is an id from 'list' (keyboard0, mouse0, ...), a kind when only one device is of it,\n"
    "or a model name.\n";

namespace {

constexpr int kCallTimeoutMs = 5000;

enum Exit { kOk = 0, kFailed = 1, kUsage = 2 };

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

struct Device {
    QString path;
    QVariantMap properties;
    QString Text(const char* name) const { return properties.value(QLatin1String(name)).toString(); }
};

class Client {
public:
    Client(std::ostream& out, std::ostream& err)
        : out_(out), err_(err), bus_(QDBusConnection::sessionBus()) {}

    // A call to the program; nothing (after telling why on err) when it failed.
    std::optional<QDBusMessage> Call(const QString& path, const char* interface, const char* method,
                                     const QVariantList& args = {}) {
        if (!bus_.isConnected()) {
            err_ << "talonyx ctl: no session bus (" << bus_.lastError().message().toStdString()
                 << "); the program cannot be reached\n";
            return std::nullopt;
        }
        auto call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kDBusServiceName), path,
                                           QString::fromLatin1(interface), QString::fromLatin1(method));
        call.setArguments(args);
        QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) return reply;
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            err_ << "talonyx ctl: TALONYX is not running (start it first; nothing owns " << kDBusServiceName
                 << " on the session bus)\n";
        else if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            err_ << "talonyx ctl: the program did not answer within " << kCallTimeoutMs / 1000 << " s\n";
        else
            err_ << "talonyx ctl: " << reply.errorMessage().toStdString() << '\n';
        return std::nullopt;
    }

    std::optional<std::vector<Device>> Devices() {
        const auto listed = Call(QString::fromLatin1(kDBusDevicesPath), kDBusDevicesInterface, "List");
        if (!listed) return std::nullopt;
        std::vector<Device> devices;
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(listed->arguments().value(0))) {
            const auto all = Call(path.path(), "org.freedesktop.DBus.Properties", "GetAll",
                                  {QString::fromLatin1(kDBusDeviceInterface)});
            if (!all) continue; // it left meanwhile
            devices.push_back({path.path(), qdbus_cast<QVariantMap>(all->arguments().value(0))});
        }
        return devices;
    }

    // The device `name` stands for: an id, a kind with one device, or a model name with one device.
    std::optional<Device> Find(const std::string& name) {
        const auto devices = Devices();
        if (!devices) return std::nullopt;
        const QString wanted = Q(name);
        for (const char* property : {"Id", "Kind", "Model"}) {
            std::vector<const Device*> matches;
            for (const Device& d : *devices)
                if (d.Text(property).compare(wanted, Qt::CaseInsensitive) == 0) matches.push_back(&d);
            if (matches.size() == 1) return *matches.front();
            if (matches.size() > 1) {
                err_ << "talonyx ctl: " << QuoteForMessage(name) << " names " << matches.size()
                     << " devices; use an id:";
                for (const Device* d : matches)
                    err_ << ' ' << d->Text("Id").toStdString();
                err_ << '\n';
                return std::nullopt;
            }
        }
        err_ << "talonyx ctl: no device " << QuoteForMessage(name) << " is listed";
        if (devices->empty())
            err_ << " (no device is listed)";
        else {
            err_ << "; listed:";
            for (const Device& d : *devices)
                err_ << ' ' << d.Text("Id").toStdString();
        }
        err_ << '\n';
        return std::nullopt;
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    QDBusConnection bus_;
};

Json::Value ToJson(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toUInt();
    case QMetaType::QStringList: {
        Json::Value list(Json::arrayValue);
        for (const QString& text : value.toStringList())
            list.append(text.toStdString());
        return list;
    }
    default:
        if (value.canConvert<QDBusArgument>()) return ToJson(QVariant(qdbus_cast<QStringList>(value)));
        return value.toString().toStdString();
    }
}

std::string Battery(const Device& d) {
    const int battery = d.properties.value(QStringLiteral("Battery")).toInt();
    if (battery < 0) return "not reported";
    return std::to_string(battery) + "%" +
           (d.properties.value(QStringLiteral("Charging")).toBool() ? " charging" : "");
}

int List(Client& client, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const bool json = args.size() == 2 && args[1] == "--json";
    if (args.size() > 2 || (args.size() == 2 && !json)) {
        err << "talonyx ctl: 'list' takes only --json\n" << kDeviceCtlUsage;
        return kUsage;
    }
    const auto devices = client.Devices();
    if (!devices) return kFailed;
    if (json) {
        Json::Value list(Json::arrayValue);
        for (const Device& d : *devices) {
            Json::Value object(Json::objectValue);
            object["Path"] = d.path.toStdString();
            for (auto it = d.properties.begin(); it != d.properties.end(); ++it)
                object[it.key().toStdString()] = ToJson(it.value());
            list.append(object);
        }
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "  ";
        out << Json::writeString(writer, list) << '\n';
        return kOk;
    }
    for (const Device& d : *devices) {
        const auto id = [&](const char* name) {
            return QStringLiteral("%1").arg(d.properties.value(QLatin1String(name)).toUInt(), 4, 16,
                                            QLatin1Char('0'));
        };
        out << d.Text("Id").toStdString() << "  " << d.Text("Kind").toStdString() << "  \""
            << d.Text("Model").toStdString() << "\"  " << id("VendorId").toStdString() << ':'
            << id("ProductId").toStdString() << "  " << d.Text("Connection").toStdString() << "  battery "
            << Battery(d) << "  profile \"" << d.Text("ActiveProfile").toStdString() << '"';
        if (!d.Text("Effect").isEmpty()) out << "  effect " << d.Text("Effect").toStdString();
        out << '\n';
    }
    if (devices->empty()) out << "no device is listed\n";
    return kOk;
}

std::optional<int> Number(const std::string& text, int base = 10) {
    std::string_view digits = text;
    if (base == 16 && digits.starts_with('#')) digits.remove_prefix(1);
    if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X"))) digits.remove_prefix(2);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

int Lighting(Client& client, const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() < 4 || args.size() % 2 != 0) {
        err << "talonyx ctl: 'lighting' takes a device and at least one setting with its value\n"
            << kDeviceCtlUsage;
        return kUsage;
    }
    QVariantMap settings;
    for (size_t n = 2; n + 1 < args.size(); n += 2) {
        const std::string& option = args[n];
        const std::string& value = args[n + 1];
        if (option == "--effect") {
            settings.insert(QStringLiteral("effect"), Q(value));
        } else if (option == "--brightness" || option == "--speed") {
            const auto number = Number(value);
            if (!number) {
                err << "talonyx ctl: " << option << " takes a number 0.." << kApiLevelMax << ", not "
                    << QuoteForMessage(value) << '\n';
                return kUsage;
            }
            settings.insert(Q(option.substr(2)), *number);
        } else if (option == "--colour" || option == "--color") {
            const auto number = value.size() <= 8 ? Number(value, 16) : std::nullopt;
            if (!number) {
                err << "talonyx ctl: " << option << " takes a colour as RRGGBB in hex, not "
                    << QuoteForMessage(value) << '\n';
                return kUsage;
            }
            settings.insert(QStringLiteral("colour"), *number);
        } else {
            err << "talonyx ctl: unknown lighting setting " << QuoteForMessage(option) << '\n'
                << kDeviceCtlUsage;
            return kUsage;
        }
    }
    const auto device = client.Find(args[1]);
    if (!device) return kFailed;
    return client.Call(device->path, kDBusDeviceInterface, "SetLighting", {settings}) ? kOk : kFailed;
}

} // namespace

int RunDeviceCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kDeviceCtlUsage;
        return kUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kDeviceCtlUsage;
        return kOk;
    }
    // QtDBus wants an application object; a plain one, so no window system is touched.
    static int argc = 1;
    static char name[] = "talonyx";
    static char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance()) app.emplace(argc, argv);
    Client client(out, err);

    const auto wrongCount = [&](const char* form) {
        err << "talonyx ctl: usage: talonyx ctl " << form << '\n';
        return kUsage;
    };
    if (command == "list") return List(client, args, out, err);
    if (command == "profile") {
        if (args.size() != 3) return wrongCount("profile DEVICE NAME");
        const auto device = client.Find(args[1]);
        if (!device) return kFailed;
        return client.Call(device->path, kDBusDeviceInterface, "SwitchProfile", {Q(args[2])}) ? kOk : kFailed;
    }
    if (command == "lighting") return Lighting(client, args, err);
    if (command == "battery") {
        if (args.size() != 2) return wrongCount("battery DEVICE");
        const auto device = client.Find(args[1]);
        if (!device) return kFailed;
        out << device->Text("Id").toStdString() << ": battery " << Battery(*device) << '\n';
        return kOk;
    }
    err << "talonyx ctl: unknown command " << QuoteForMessage(command) << '\n' << kDeviceCtlUsage;
    return kUsage;
}

} // namespace talonyx
