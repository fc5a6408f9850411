// The device objects on a private bus over the main window and emulated devices: what they list, what
// their calls change on the device, in the profile files and on the pages, and what they refuse.
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>
#include <json/json.h>

#include "app/device_api_host.h"
#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/light_control.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/function_code.h"
#include "devices/keyboard_device.h"
#include "devices/lighting_block_device.h"
#include "platform/dbus_devices.h"
#include "support/private_bus.h"

namespace talonyx::test {
namespace {

// Wraps TestDevices and points keyboard and lighting-block devices at the source tree's
// DefaultData folder; other kinds come back unchanged, and a device of both types gets the folder
// twice.
std::unique_ptr<CTirevaleUSBDevice> SourceDataDevices(int kind, HidBackends& backends) {
    auto device = TestDevices(kind, backends);
    const auto data = SourceFolder("DefaultData");
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(device.get()))
        keyboard->SetDefaultDataFolder(data);
    if (auto* block = dynamic_cast<CTirevaleLightingBlockDevice*>(device.get()))
        block->SetDefaultDataFolder(data);
    return device;
}

// What a bus client hears: device objects coming and going, property changes.
class Listener : public QObject {
    Q_OBJECT
public:
    // Paths from DeviceAdded and DeviceRemoved in arrival order; changes keeps one entry per
    // PropertiesChanged signal.
    QStringList added, removed;
    std::vector<std::pair<QString, QVariantMap>> changes; // object path, changed properties
    // The first argument of both signals is the object path; anything else gives an empty string.
    static QString PathIn(const QDBusMessage& message) {
        return message.arguments().value(0).value<QDBusObjectPath>().path();
    }
public slots:
    void Added(const QDBusMessage& message) { added << PathIn(message); }
    void Removed(const QDBusMessage& message) { removed << PathIn(message); }
    void Changed(const QDBusMessage& message) {
        // Argument 1 of PropertiesChanged is the map of changed properties; argument 0 names the
        // interface and argument 2 lists invalidated names, both ignored here.
        changes.emplace_back(message.path(), qdbus_cast<QVariantMap>(message.arguments().value(1)));
    }
};

// A missing file reads as an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A member of the lighting state in a profile document.
Json::Value LightMember(const Json::Value& document, const char* key) {
    // A missing member anywhere along the way gives a null value, which reads as 0 through asInt.
    return document["Device"][0]["LightInfo"][key];
}

Json::Value ReadJson(const std::filesystem::path& path) {
    Json::Value document;
    std::istringstream in(FileText(path));
    Json::CharReaderBuilder builder;
    std::string errors;
    // Parse errors are not reported: a bad or missing file gives a null or partial document, and
    // the checks reading it fail instead.
    Json::parseFromStream(builder, in, &document, &errors);
    return document;
}

class DeviceObjects : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        // The factory is swapped before MakeShown, since Make copies it into the window's setup.
        deviceFactory_ = &SourceDataDevices;
        window = MakeShown();
        // The keyboard's entry exists from the start; the device is plugged only after the window
        // is shown, and the wait of up to 8 s for its keys and running lighting means later calls
        // meet a device that has been read.
        keyboardUsb = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(
            WaitUntil([&] { return keyboard->DeviceKeyCount() > 0 && keyboard->LightingRunning(); }, 8000));
        // The API host sits over the window and the bus objects over the host, on server_; the
        // listener subscribes on client_, a second connection, so signals arrive as an outside
        // client would hear them.
        api = std::make_unique<DeviceApiHost>(*window);
        objects = std::make_unique<DBusDevices>(*api, server_.bus());
        ASSERT_TRUE(objects->Register());
        const QString service = server_.bus().baseService();
        auto& bus = client_.bus();
        bus.connect(service, QString::fromLatin1(kDBusDevicesPath),
                    QString::fromLatin1(kDBusDevicesInterface), QStringLiteral("DeviceAdded"), &listener,
                    SLOT(Added(QDBusMessage)));
        bus.connect(service, QString::fromLatin1(kDBusDevicesPath),
                    QString::fromLatin1(kDBusDevicesInterface), QStringLiteral("DeviceRemoved"), &listener,
                    SLOT(Removed(QDBusMessage)));
        // An empty path matches PropertiesChanged from any object of the service.
        bus.connect(service, {}, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), &listener, SLOT(Changed(QDBusMessage)));
    }
    void TearDown() override {
        // Torn down in reverse of creation: the bus objects are built over the host, and the host
        // over the window.
        objects.reset();
        api.reset();
        window.reset();
    }

    // A call from another connection; the event loop runs meanwhile, as the program's would.
    QDBusMessage Call(const QString& path, const char* interface, const char* method,
                      const QVariantList& args = {}) {
        auto call = QDBusMessage::createMethodCall(
            server_.bus().baseService(), path, QString::fromLatin1(interface), QString::fromLatin1(method));
        call.setArguments(args);
        // Both connections live in this process: a blocking call would stall the event loop that
        // must dispatch the server's answer, so the call is asynchronous and WaitUntil processes
        // events until it finishes.
        QDBusPendingCall pending = client_.bus().asyncCall(call, 10000);
        WaitUntil([&] { return pending.isFinished(); }, 15000);
        return pending.reply();
    }
    QDBusMessage CallDevice(const char* id, const char* method, const QVariantList& args) {
        return Call(DBusDeviceObject::PathOf(id), kDBusDeviceInterface, method, args);
    }
    QVariant Property(const char* id, const char* name) {
        const auto reply = Call(DBusDeviceObject::PathOf(id), "org.freedesktop.DBus.Properties", "Get",
                                {QString::fromLatin1(kDBusDeviceInterface), QString::fromLatin1(name)});
        // Get wraps the value in a QDBusVariant; it is unwrapped here, giving an invalid QVariant
        // on an error reply.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QStringList Listed() {
        QStringList paths;
        const auto reply = Call(QString::fromLatin1(kDBusDevicesPath), kDBusDevicesInterface, "List");
        for (const auto& path : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0)))
            paths << path.path();
        return paths;
    }
    CLightControlUI* LightPage(CTirevaleUSBDevice& device) {
        CDevicePageUI* page = window->Connections()->PageOf(device);
        return page ? page->LightControl() : nullptr;
    }
    CDeviceProfileUI* ProfilePage(CTirevaleUSBDevice& device) {
        CDevicePageUI* page = window->Connections()->PageOf(device);
        return page ? page->ProfileControl() : nullptr;
    }
    static QVariantMap Lighting(std::initializer_list<std::pair<const char*, QVariant>> settings) {
        QVariantMap map;
        for (const auto& [key, value] : settings)
            map.insert(QString::fromLatin1(key), value);
        return map;
    }
    // Effect, brightness, speed and colour in the keyboard's settings memory.
    std::vector<uint8_t> KeyboardLighting() {
        const auto memory = keyboardUsb->Firmware()->Memory();
        // Vector index 0 is the effect, 1 brightness, 2 speed, and 3 to 5 the red, green and blue
        // bytes; later checks index it so.
        return {memory[1], memory[2], memory[3], memory[6], memory[7], memory[8]};
    }

    PrivateBus bus_;
    // Two connections on the private bus: server_ carries the objects, client_ calls them and
    // hears their signals as another peer.
    BusClient server_{bus_.address()};
    BusClient client_{bus_.address()};
    Listener listener;
    std::unique_ptr<CMainWnd> window;
    std::unique_ptr<DeviceApiHost> api;
    std::unique_ptr<DBusDevices> objects;
    std::shared_ptr<emu::UsbDevice> keyboardUsb;
    CTirevaleKeyboardDevice* keyboard = nullptr;
};

TEST_F(DeviceObjects, ObjectsFollowTheDeviceListWithTheirIdentity) {
    const QString keyboardPath = DBusDeviceObject::PathOf("keyboard0");
    EXPECT_EQ(Listed(), QStringList{keyboardPath}) << "the mouse is made at start but not listed";
    EXPECT_EQ(Property("keyboard0", "Kind").toString(), QStringLiteral("keyboard"));
    EXPECT_EQ(Property("keyboard0", "VendorId").value<ushort>(), keyboard->Identity().vendorId);
    EXPECT_EQ(Property("keyboard0", "ProductId").value<ushort>(), keyboard->Identity().productId);
    EXPECT_EQ(Property("keyboard0", "Model").toString().toStdString(), keyboard->ModelName());
    EXPECT_EQ(Property("keyboard0", "Connection").toString(), QStringLiteral("cable"));
    EXPECT_EQ(Property("keyboard0", "ActiveProfile").toString(), QStringLiteral("profile1"));
    EXPECT_GT(Property("keyboard0", "Effects").toStringList().size(), 20);

    emulator_.Plug(emu::EmuKind::MousePad, "pad");
    const QString padPath = DBusDeviceObject::PathOf("mousepad0");
    // Plugging the pad must add an object with no call from the client, announced by DeviceAdded
    // within 8 s.
    ASSERT_TRUE(WaitUntil([&] { return listener.added.contains(padPath); }, 8000));
    EXPECT_EQ(Listed(), (QStringList{keyboardPath, padPath}));
    EXPECT_EQ(Property("mousepad0", "Kind").toString(), QStringLiteral("mousepad"));

    emulator_.Unplug("pad");
    ASSERT_TRUE(WaitUntil([&] { return listener.removed.contains(padPath); }, 8000));
    EXPECT_EQ(Listed(), QStringList{keyboardPath});
    const auto gone = CallDevice("mousepad0", "SetLighting", {Lighting({{"brightness", 1}})});
    EXPECT_EQ(gone.type(), QDBusMessage::ErrorMessage) << "a device that left has no object";
}

TEST_F(DeviceObjects, LightingReachesTheDeviceTheProfileFileAndThePage) {
    const QStringList effects = Property("keyboard0", "Effects").toStringList();
    const QString breathing = QStringLiteral("light_effect_5"); // index 5: the hidden effect 0 comes first
    ASSERT_TRUE(effects.contains(breathing));
    const auto reply = CallDevice("keyboard0", "SetLighting",
                                  {Lighting({{"effect", breathing},
                                             {"brightness", 2},
                                             {"speed", 3},
                                             {"colour", QVariant::fromValue<uint>(0x11AA33)}})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The write reaches the emulated firmware asynchronously, so the effect byte is polled before
    // the whole block is compared.
    ASSERT_TRUE(WaitUntil([&] { return KeyboardLighting()[0] == 5; }, 5000));
    // Speed is stored counted down from 4: speed 3 on the bus becomes 4 - 3 = 1 in memory; colour
    // 0x11AA33 splits into 0x11, 0xAA, 0x33.
    EXPECT_EQ(KeyboardLighting(), (std::vector<uint8_t>{5, 2, 4 - 3, 0x11, 0xAA, 0x33}));

    const Json::Value saved = ReadJson(keyboard->GetProfilePath());
    EXPECT_EQ(LightMember(saved, "SelectItem").asInt(), 5);
    EXPECT_EQ(LightMember(saved, "Light").asInt(), 2);
    EXPECT_EQ(LightMember(saved, "Green").asInt(), 0xAA);

    CLightControlUI* page = LightPage(*keyboard);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->SelectedEffect(), 5);
    EXPECT_EQ(qobject_cast<QSlider*>(page->Child(CLightControlUI::kBrightness))->value(), 2);
    // The edits show decimal: 0x11 is 17, 0xAA is 170, 0x33 is 51.
    for (const auto& [edit, value] :
         {std::pair{"deng_edit_R", "17"}, {"deng_edit_G", "170"}, {"deng_edit_B", "51"}})
        EXPECT_EQ(qobject_cast<QLineEdit*>(page->Child(edit))->text(), QString::fromLatin1(value)) << edit;

    // Watchers hear of it, with only what changed.
    ASSERT_TRUE(WaitUntil([&] { return !listener.changes.empty(); }, 3000));
    // The last signal must carry the changed Effect and Colour and leave out the unchanged Model.
    const auto& [path, changed] = listener.changes.back();
    EXPECT_EQ(path, DBusDeviceObject::PathOf("keyboard0"));
    EXPECT_EQ(changed.value(QStringLiteral("Effect")).toString(), breathing);
    EXPECT_EQ(changed.value(QStringLiteral("Colour")).toUInt(), 0x11AA33u);
    EXPECT_FALSE(changed.contains(QStringLiteral("Model")));

    // A change on the page reaches the property as well.
    listener.changes.clear();
    auto* slider = qobject_cast<QSlider*>(page->Child(CLightControlUI::kBrightness));
    // Pressing, moving and releasing the slider stands for a user's drag; position 4 must then
    // appear in a PropertiesChanged signal and in the property.
    slider->setSliderDown(true);
    slider->setSliderPosition(4);
    slider->setSliderDown(false);
    ASSERT_TRUE(WaitUntil([&] { return !listener.changes.empty(); }, 3000));
    EXPECT_EQ(listener.changes.back().second.value(QStringLiteral("Brightness")).toInt(), 4);
    EXPECT_EQ(Property("keyboard0", "Brightness").toInt(), 4);
}

TEST_F(DeviceObjects, ProfileSwitchLoadsTheProfileOntoTheDevice) {
    CDeviceProfileUI* profiles = ProfilePage(*keyboard);
    ASSERT_NE(profiles, nullptr);
    // The second profile comes from the page, not the bus; Profiles is polled until the bus side
    // lists it as the second of two.
    ASSERT_EQ(profiles->NewProfile(), ProfileResult::Done);
    api->Poke();
    ASSERT_TRUE(
        WaitUntil([&] { return Property("keyboard0", "Profiles").toStringList().size() == 2; }, 3000));
    const QString second = Property("keyboard0", "Profiles").toStringList().at(1);

    // Checked straight after the reply with no wait: the active profile, the page's combo and the
    // stored selection must already point at index 1.
    auto reply = CallDevice("keyboard0", "SwitchProfile", {second});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(Property("keyboard0", "ActiveProfile").toString(), second);
    EXPECT_EQ(profiles->GetComboSelection(), 1) << "the page shows it";
    EXPECT_EQ(profiles->List().GetStoredSelection(), 1) << "kept for the next start";
    // Blue 0xFF goes to the second profile, so switching back can show profile1's own colour being
    // written again.
    reply = CallDevice("keyboard0", "SetLighting", {Lighting({{"colour", 0x0000FF}})});
    ASSERT_TRUE(WaitUntil([&] { return KeyboardLighting()[5] == 0xFF; }, 5000));

    // Back to the first: its own colour is written again, the second keeps blue in its file.
    reply = CallDevice("keyboard0", "SwitchProfile", {QStringLiteral("profile1")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_NE(KeyboardLighting()[5], 0xFF);
    EXPECT_EQ(LightMember(ReadJson(profiles->GetProfilePathAt(1)), "Blue").asInt(), 0xFF);
    EXPECT_EQ(Property("keyboard0", "ActiveProfile").toString(), QStringLiteral("profile1"));
}

TEST_F(DeviceObjects, BadCallsNameTheProblemAndChangeNothing) {
    const auto memoryBefore = keyboardUsb->Firmware()->Memory();
    // Device memory and the profile file are captured first, to show afterwards that none of the
    // bad calls changed them.
    const std::string fileBefore = FileText(keyboard->GetProfilePath());
    // 600 copies of é: the error must cut the name, ending in "...", and stay under 300
    // characters.
    const QString longName(600, QChar(u'\u00E9'));
    struct Case {
        const char* what;
        const char* method;
        QVariantList args;
        const char* error;
        const char* mentions;
    };
    // The valid-then-invalid case shows a valid brightness is not applied when speed in the same
    // call is refused; wrong argument types or counts match no method signature, so the bus gives
    // the standard UnknownMethod error, and an empty mention is found in any message.
    const std::vector<Case> cases{
        {"unknown profile", "SwitchProfile", {QStringLiteral("nope")}, "UnknownProfile", "nope"},
        {"unicode profile", "SwitchProfile", {QStringLiteral("профиль ✓")}, "UnknownProfile", "профиль ✓"},
        {"long profile", "SwitchProfile", {longName}, "UnknownProfile", "..."},
        {"unknown effect",
         "SetLighting",
         {Lighting({{"effect", QStringLiteral("disco")}})},
         "UnknownEffect",
         "disco"},
        {"brightness too high",
         "SetLighting",
         {Lighting({{"brightness", 5}})},
         "InvalidArgs",
         "brightness 5"},
        {"negative speed", "SetLighting", {Lighting({{"speed", -1}})}, "InvalidArgs", "speed -1"},
        {"colour too large", "SetLighting", {Lighting({{"colour", 0x1000000}})}, "InvalidArgs", "colour"},
        {"text for a number",
         "SetLighting",
         {Lighting({{"brightness", QStringLiteral("2")}})},
         "InvalidArgs",
         "brightness"},
        {"unknown setting", "SetLighting", {Lighting({{"sparkle", 1}})}, "InvalidArgs", "sparkle"},
        {"nothing to set", "SetLighting", {QVariantMap{}}, "InvalidArgs", "no setting"},
        {"valid then invalid",
         "SetLighting",
         {Lighting({{"brightness", 1}, {"speed", 9}})},
         "InvalidArgs",
         "speed 9"},
        {"wrong argument type", "SwitchProfile", {42}, "org.freedesktop.DBus.Error.UnknownMethod", ""},
        {"too many arguments",
         "SwitchProfile",
         {QStringLiteral("a"), QStringLiteral("b")},
         "org.freedesktop.DBus.Error.UnknownMethod",
         ""},
    };
    for (const Case& c : cases) {
        const auto reply = CallDevice("keyboard0", c.method, c.args);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        const std::string name = reply.errorName().toStdString();
        // A name without a dot is a suffix under kDBusErrorPrefix; a name with a dot is a full
        // error name compared as is.
        if (std::string(c.error).find('.') == std::string::npos)
            EXPECT_EQ(name, std::string(kDBusErrorPrefix) + c.error) << c.what;
        else
            EXPECT_EQ(name, c.error) << c.what;
        EXPECT_TRUE(reply.errorMessage().contains(QString::fromUtf8(c.mentions)))
            << c.what << ": " << reply.errorMessage().toStdString();
        EXPECT_LT(reply.errorMessage().size(), 300) << c.what;
    }
    QTest::qWait(100); // anything wrongly queued would be applied by now
    EXPECT_EQ(keyboardUsb->Firmware()->Memory(), memoryBefore);
    EXPECT_EQ(FileText(keyboard->GetProfilePath()), fileBefore);
    EXPECT_EQ(api->PendingLightingCount(), 0u);
    EXPECT_EQ(Property("keyboard0", "ActiveProfile").toString(), QStringLiteral("profile1"));
}

TEST_F(DeviceObjects, LightingFloodLeavesTheLastValueAndNoQueue) {
    constexpr int kCalls = 1000;
    // Committed transfers are counted from here, so only the flood's writes are compared at the
    // end.
    const size_t writesBefore = keyboardUsb->Firmware()->TransferState().committed;
    std::vector<QDBusPendingCall> calls;
    const QString path = DBusDeviceObject::PathOf("keyboard0");
    // 1000 calls are queued without waiting for any reply; brightness cycles through n % 5, 0 to
    // 4, and colour is n, so only the last call's values may remain.
    for (int n = 0; n < kCalls; ++n) {
        auto call = QDBusMessage::createMethodCall(server_.bus().baseService(), path,
                                                   QString::fromLatin1(kDBusDeviceInterface), "SetLighting");
        call << Lighting({{"brightness", n % 5}, {"colour", n}});
        calls.push_back(client_.bus().asyncCall(call, 30000));
    }
    size_t mostWaiting = 0;
    const bool answered = WaitUntil(
        [&] {
            // Sampled at each poll: the largest number of lighting requests waiting at once.
            mostWaiting = std::max(mostWaiting, api->PendingLightingCount());
            return std::all_of(calls.begin(), calls.end(),
                               [](const QDBusPendingCall& c) { return c.isFinished(); });
        },
        30000);
    ASSERT_TRUE(answered);
    for (const auto& call : calls)
        ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
    // Replies and writes are checked separately: the queue is waited on until empty before memory
    // is read.
    ASSERT_TRUE(WaitUntil([&] { return api->PendingLightingCount() == 0; }, 3000));
    EXPECT_LE(mostWaiting, 1u) << "one waiting request per device at most";
    // last is 999: brightness 999 % 5 = 4, and colour 999 is 0x0003E7, so green is 0x03 and blue
    // 0xE7.
    const int last = kCalls - 1;
    EXPECT_EQ(KeyboardLighting()[1], last % 5);
    EXPECT_EQ(KeyboardLighting()[4], (last >> 8) & 0xFF);
    EXPECT_EQ(KeyboardLighting()[5], last & 0xFF);
    EXPECT_LT(keyboardUsb->Firmware()->TransferState().committed - writesBefore, size_t{kCalls})
        << "requests that waited together were written once";
    // Still answering, and the page still takes the user's changes.
    EXPECT_EQ(Property("keyboard0", "Colour").toUInt(), static_cast<uint>(last));
    // The page's slider shows the same last brightness, 4.
    EXPECT_EQ(qobject_cast<QSlider*>(LightPage(*keyboard)->Child(CLightControlUI::kBrightness))->value(),
              last % 5);
}

TEST_F(DeviceObjects, KeyAssignmentIsReadAndWrittenByPosition) {
    constexpr FunctionCode kKeyA = KeyCode(0x04);
    constexpr FunctionCode kPlay{0x30, 0xCD, 0x00};
    const auto& defaults = KeyboardPositionDefaults();
    // The position of kKeyA among the keyboard's defaults; if it is absent, find returns end,
    // position equals size and the assert refuses it.
    const auto position =
        static_cast<uint>(std::find(defaults.begin(), defaults.end(), kKeyA) - defaults.begin());
    ASSERT_LT(position, defaults.size());
    // Maps().keys turns the position into the device's key number; the firmware table holds three
    // bytes per key, so key k starts at byte 3k.
    const size_t deviceKey = keyboard->Maps().keys[position];
    const auto tableEntry = [&] {
        const auto table = keyboardUsb->Firmware()->KeyTable();
        return FunctionCode{table[3 * deviceKey], table[3 * deviceKey + 1], table[3 * deviceKey + 2]};
    };
    const auto bytes = [](const FunctionCode& code) {
        return QByteArray(reinterpret_cast<const char*>(code.data()), 3);
    };

    // GetKeyAssignment answers with the current code first and the default second; before any
    // change both are kKeyA.
    auto reply = CallDevice("keyboard0", "GetKeyAssignment", {position});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toByteArray(), bytes(kKeyA));
    EXPECT_EQ(reply.arguments().value(1).toByteArray(), bytes(kKeyA)) << "the default";

    // The set must reach the firmware table, the profile's KeyList entry at the same position, and
    // read back through Get.
    reply = CallDevice("keyboard0", "SetKeyAssignment", {position, bytes(kPlay)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(tableEntry(), kPlay);
    const Json::Value saved =
        ReadJson(keyboard->GetProfilePath())["Device"][0]["KeyList"][position]["Assignment"];
    EXPECT_FALSE(saved.isNull());
    EXPECT_EQ(CallDevice("keyboard0", "GetKeyAssignment", {position}).arguments().value(0).toByteArray(),
              bytes(kPlay));

    const auto tableBefore = keyboardUsb->Firmware()->KeyTable();
    const std::string fileBefore = FileText(keyboard->GetProfilePath());
    struct Case {
        const char* what;
        QVariantList args;
        const char* mentions;
    };
    // Each bad value is refused with a message naming the problem; the unknown type is named by
    // its three bytes in upper-case hex.
    const std::vector<Case> cases{
        {"position past the keys", {99999u, bytes(kKeyA)}, "outside"},
        {"two bytes", {position, QByteArray("\x20\x04", 2)}, "3 bytes"},
        {"macro", {position, QByteArray("\x70\x00\x00", 3)}, "macros"},
        {"unknown type", {position, QByteArray("\xEE\x01\x02", 3)}, "EE0102"},
    };
    for (const Case& c : cases) {
        reply = CallDevice("keyboard0", "SetKeyAssignment", c.args);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_TRUE(reply.errorMessage().contains(QString::fromLatin1(c.mentions)))
            << c.what << ": " << reply.errorMessage().toStdString();
    }
    // Refused sets leave the key table and the profile file as they were.
    EXPECT_EQ(keyboardUsb->Firmware()->KeyTable(), tableBefore);
    EXPECT_EQ(FileText(keyboard->GetProfilePath()), fileBefore);
    // Get checks the position as Set does, answering InvalidArgs under kDBusErrorPrefix.
    const auto pad = CallDevice("keyboard0", "GetKeyAssignment", {99999u});
    EXPECT_EQ(pad.errorName().toStdString(), std::string(kDBusErrorPrefix) + "InvalidArgs");
}

} // namespace
} // namespace talonyx::test

#include "device_api_systest.moc"
