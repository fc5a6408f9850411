/*
 * System tests for the D-Bus service on a private bus. One connection hosts the service in front
 * of a RecordingControl, and a second connection calls it through the first one's unique name. The
 * tests check that each method reaches the control with its arguments on the host's thread and
 * that the LightingControl property can be read and toggled. They also check that bad game events
 * and wrong argument types fail without reaching the control, what Identify returns, and which
 * signals follow a change.
 */
#include "platform/dbus_service.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "dbus_test_support.h"

namespace talonyx {
namespace {

// Its signals exist only as targets for bus connect, so QSignalSpy can count the D-Bus signals.
// The moc include at the end is needed for Q_OBJECT in a .cpp file.
class Receiver : public QObject {
    Q_OBJECT
signals:
    void Announced(bool driving);
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
};

class DBusServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops at once if the daemon or the registration failed, since every later call would
        // only time out.
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(host_.registered());
    }

    // Calls go to the service connection's unique name: owning the well-known name is SingleInstance's job.
    QDBusMessage CallService(const QString& method, const QVariantList& args = {}) {
        auto call =
            QDBusMessage::createMethodCall(server_.bus().baseService(), QString::fromLatin1(kDBusObjectPath),
                                           QString::fromLatin1(kDBusInterface), method);
        call.setArguments(args);
        // Blocks for up to 5000 ms waiting for the reply or an error.
        return client_.bus().call(call, QDBus::Block, 5000);
    }

    // Members are built in declaration order: the bus, both connections, and then the control
    // before the host that takes it.
    test::PrivateBus bus_;
    test::BusClient server_{bus_.address()};
    test::BusClient client_{bus_.address()};
    test::RecordingControl control_;
    test::ServiceHost host_{control_, server_.bus()};
};

TEST_F(DBusServiceTest, EachMethodReachesTheProgramOnTheServiceThread) {
    struct Case {
        const char* method;
        QVariantList args;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"BringToFront", {}, "BringToFront"},
        {"RequestLightingControl", {false}, "RequestLightingControl 0"},
        {"UpdateRelay", {7, -3}, "UpdateRelay 7 -3"},
        {"GameEvent", {QStringLiteral("Game_Start"), 0, 4}, "Game_Start 0 4"},
        {"GameEvent", {QStringLiteral("Game_End"), 1, 0}, "Game_End 1 0"},
        {"GameEvent", {QStringLiteral("Game_Kill"), 2, 255}, "Game_Kill 2 255"},
        {"GameEvent", {QStringLiteral("Game_Death"), 0, 20}, "Game_Death 0 20"},
        {"ShowProgressMark", {}, "ShowProgressMark"},
        {"OpenSettings", {}, "OpenSettings"},
    };
    std::vector<std::string> expected;
    // The calls must reach the control in the order sent, and each case is also checked for a real
    // reply.
    for (const auto& c : cases) {
        const auto reply = CallService(c.method, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << c.method << ": " << reply.errorMessage().toStdString();
        expected.push_back(c.expected);
    }
    EXPECT_EQ(control_.calls(), expected);
    // Every recorded call ran on the host's thread, not on the thread that asked.
    for (QThread* thread : control_.threads())
        EXPECT_EQ(thread, host_.thread());
}

TEST_F(DBusServiceTest, LightingRequestTogglesTheFlagOtherProgramsCanRead) {
    // Properties live on the standard interface.
    const auto get = [&] {
        auto call = QDBusMessage::createMethodCall(
            server_.bus().baseService(), QString::fromLatin1(kDBusObjectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QString::fromLatin1(kDBusInterface) << QStringLiteral("LightingControl");
        const auto reply = client_.bus().call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Get wraps the value in a variant, which is unwrapped before reading the flag.
        return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    };
    // The flag starts true.
    EXPECT_TRUE(get());
    CallService("RequestLightingControl", {false});
    EXPECT_FALSE(get());
    CallService("RequestLightingControl", {true});
    EXPECT_TRUE(get());
}

TEST_F(DBusServiceTest, BadGameEventsGetInvalidArgsAndNeverReachTheProgram) {
    struct Case {
        QString name;
        int variant;
        int effect;
    };
    // Unknown and lower-case names, an empty name, variants 3 and -1, and effects -1 and 256 are
    // rejected. The earlier cases show variants 0 to 2 and effects up to 255 accepted.
    const std::vector<Case> cases{
        {"Game_Pause", 0, 1},  {"game_start", 0, 1}, {"", 0, 1},           {"Game_Start", 3, 1},
        {"Game_Start", -1, 1}, {"Game_End", 0, -1},  {"Game_End", 0, 256},
    };
    for (const auto& c : cases) {
        const auto reply = CallService("GameEvent", {c.name, c.variant, c.effect});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage)
            << c.name.toStdString() << " " << c.variant << " " << c.effect;
        EXPECT_EQ(reply.errorName(), QString::fromLatin1(kDBusErrorInvalidArgs));
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
    EXPECT_TRUE(control_.calls().empty());
}

TEST_F(DBusServiceTest, WrongArgumentTypesAreRejectedByTheBusLayer) {
    const auto reply =
        CallService("GameEvent", {QStringLiteral("Game_Start"), QStringLiteral("0"), QStringLiteral("1")});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    EXPECT_TRUE(reply.errorMessage().contains("sss")) << reply.errorMessage().toStdString();

    // A missing argument is an error too.
    const auto missing = CallService("UpdateRelay", {1});
    EXPECT_EQ(missing.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(control_.calls().empty());
    // The service is still there afterwards.
    EXPECT_EQ(CallService("BringToFront").type(), QDBusMessage::ReplyMessage);
}

TEST_F(DBusServiceTest, IdentifyAnswersWithVersionAndDeviceKinds) {
    const auto reply = CallService("Identify");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply is one array of unsigned 32-bit values, compared whole against a fixed list.
    ASSERT_EQ(reply.signature(), QStringLiteral("au"));
    const auto values = qdbus_cast<QList<uint>>(reply.arguments().value(0));
    const QList<uint> expected{2,      3, 0,      2,      4, 0x320F, 0x221C, 2, 0x320F,
                               0x5055, 1, 0x320F, 0x6020, 3, 0x0C76, 0x1A10, 7};
    EXPECT_EQ(values, expected);
}

TEST_F(DBusServiceTest, ListenersHearOfEveryChangeOfTheLightingFlag) {
    Receiver receiver;
    QSignalSpy announced(&receiver, &Receiver::Announced);
    QSignalSpy changed(&receiver, &Receiver::PropertiesChanged);
    const auto path = QString::fromLatin1(kDBusObjectPath);
    ASSERT_TRUE(client_.bus().connect(server_.bus().baseService(), path, QString::fromLatin1(kDBusInterface),
                                      "LightingControlAnnounced", &receiver, SIGNAL(Announced(bool))));
    ASSERT_TRUE(client_.bus().connect(server_.bus().baseService(), path, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged", &receiver,
                                      SIGNAL(PropertiesChanged(QString, QVariantMap, QStringList))));
    // The program announces what it decided by itself; a request from the bus changes the property only.
    CallService("RequestLightingControl", {false});
    CallService("RequestLightingControl", {false}); // no change, no notice
    // The call is queued onto the service's own thread, where the announcement is sent as a signal
    // and the property changes back to true.
    QMetaObject::invokeMethod(&host_.service(), [&] { host_.service().AnnounceLightingControl(true); });
    // Waits until both changes have arrived, or until a wait times out.
    while (changed.count() < 2 && changed.wait(5000)) {
    }
    ASSERT_EQ(announced.count(), 1);
    EXPECT_TRUE(announced.at(0).at(0).toBool());
    ASSERT_EQ(changed.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(changed.at(i).at(0).toString(), QString::fromLatin1(kDBusInterface));
        // The first change carries false and the second true.
        EXPECT_EQ(changed.at(i).at(1).toMap().value("LightingControl").toBool(), i == 1);
    }
}

} // namespace
} // namespace talonyx

#include "dbus_service_systest.moc"
