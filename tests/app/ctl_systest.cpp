// `talonyx ctl` against the running program on a private bus: what it lists matches the device
// objects, its calls reach the devices, and what it cannot do it says, with a non-zero status.
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <thread>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <json/json.h>

#include "platform/dbus_device_object.h"
#include "platform/dbus_names.h"
#include "platform/dbus_test_support.h"

namespace talonyx::test {
namespace {

using namespace std::chrono_literals;

// status stays -1 when ctl timed out or did not exit normally; after a timeout out and err stay
// empty too.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class CtlSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        env_ = QProcessEnvironment::systemEnvironment();
        // Session and system bus both point at the private bus, so the program and every ctl run
        // talk only to the bus daemon this fixture started.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        env_.insert("DBUS_SYSTEM_BUS_ADDRESS", bus_.address());
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // Each XDG folder is made inside the temporary folder with owner-only permissions; the XDG
        // base directory rules require XDG_RUNTIME_DIR to be owned by the user with mode 0700.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = dir_.path() / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            env_.insert(name, QString::fromStdString(folder.string()));
        }
    }
    void TearDown() override {
        // Tests that never started the program have nothing to stop. Terminate comes first, kill
        // only if it has not ended within 5 s, then up to 3 s more for it to end.
        if (program_.state() == QProcess::NotRunning) return;
        program_.terminate();
        if (!program_.waitForFinished(5000)) program_.kill();
        program_.waitForFinished(3000);
    }

    // The program with emulated devices, until both are listed on the bus and read (their effects known).
    void StartProgram() {
        // Runs in the child before exec: the program receives SIGTERM if the test process dies, so
        // a crashed test leaves no program running on the bus.
        program_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        program_.setProcessEnvironment(env_);
        program_.start(TALONYX_BINARY, {"--emulate", "keyboard,mousepad"});
        ASSERT_TRUE(program_.waitForStarted(5000));
        // Polls every 100 ms for up to 20 s; ready means exactly two objects, one per emulated
        // device, each with a non-empty Effects list. Until the program is on the bus, calls fail,
        // ListedPaths gives an empty list and polling simply continues.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        const auto ready = [&] {
            const QStringList paths = ListedPaths();
            return paths.size() == 2 && std::all_of(paths.begin(), paths.end(), [&](const QString& path) {
                       return !qdbus_cast<QStringList>(Properties(path)["Effects"]).isEmpty();
                   });
        };
        while (!ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        // Asked once more after the deadline, so a success that lands at the very end still
        // passes.
        ASSERT_TRUE(ready());
    }

    Result Ctl(const QStringList& args) {
        QProcess ctl;
        ctl.setProcessEnvironment(env_);
        ctl.start(TALONYX_BINARY, QStringList{"ctl"} + args);
        Result r;
        // A run taking over 15 s is killed and reported with the default Result, status -1.
        if (!ctl.waitForFinished(15000)) {
            ctl.kill();
            ctl.waitForFinished(3000);
            return r;
        }
        // A crash gives -1 rather than whatever exit code Qt reports for it.
        r.status = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
        r.out = ctl.readAllStandardOutput().toStdString();
        r.err = ctl.readAllStandardError().toStdString();
        return r;
    }

    QDBusMessage Call(const QString& path, const char* interface, const char* method,
                      const QVariantList& args = {}) {
        auto call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kDBusServiceName), path,
                                           QString::fromLatin1(interface), QString::fromLatin1(method));
        call.setArguments(args);
        // Blocks for up to 5 s; the program answers from its own process, so blocking here does
        // not hold up the reply. An error reply carries no arguments, so callers reading value(0)
        // get an invalid value.
        return client_.bus().call(call, QDBus::Block, 5000);
    }
    QStringList ListedPaths() {
        QStringList paths;
        const auto reply = Call(QString::fromLatin1(kDBusDevicesPath), kDBusDevicesInterface, "List");
        for (const auto& path : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0)))
            paths << path.path();
        return paths;
    }
    QVariantMap Properties(const QString& path) {
        const auto reply = Call(path, "org.freedesktop.DBus.Properties", "GetAll",
                                {QString::fromLatin1(kDBusDeviceInterface)});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    TempDir dir_;
    PrivateBus bus_;
    BusClient client_{bus_.address()};
    QProcessEnvironment env_;
    QProcess program_;
};

// StartProgram is not called, so both a listing and a device command must report that the program
// is not running and exit with 1.
TEST_F(CtlSystemTest, WithoutTheProgramItSaysSoAndFails) {
    for (const QStringList& args : {QStringList{"list"}, QStringList{"battery", "keyboard0"}}) {
        const Result r = Ctl(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("not running"), std::string::npos) << r.err;
    }
}

TEST_F(CtlSystemTest, ListJsonMatchesTheDeviceObjects) {
    StartProgram();
    const Result r = Ctl({"list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json::Value listed;
    std::string errors;
    std::istringstream in(r.out);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &listed, &errors)) << errors << r.out;
    ASSERT_TRUE(listed.isArray());
    const QStringList paths = ListedPaths();
    // The JSON array and List are compared element by element, so both must give the devices in
    // the same order.
    ASSERT_EQ(listed.size(), static_cast<Json::ArrayIndex>(paths.size()));
    for (Json::ArrayIndex n = 0; n < listed.size(); ++n) {
        const Json::Value& device = listed[n];
        EXPECT_EQ(device["Path"].asString(), paths[static_cast<int>(n)].toStdString());
        const QVariantMap properties = Properties(paths[static_cast<int>(n)]);
        EXPECT_EQ(device["Id"].asString(), properties["Id"].toString().toStdString());
        EXPECT_EQ(device["Kind"].asString(), properties["Kind"].toString().toStdString());
        EXPECT_EQ(device["VendorId"].asUInt(), properties["VendorId"].toUInt());
        EXPECT_EQ(device["ProductId"].asUInt(), properties["ProductId"].toUInt());
        EXPECT_EQ(device["Brightness"].asInt(), properties["Brightness"].toInt());
        EXPECT_EQ(device["Colour"].asUInt(), properties["Colour"].toUInt());
        EXPECT_EQ(device["ActiveProfile"].asString(), properties["ActiveProfile"].toString().toStdString());
        EXPECT_EQ(device["Profiles"].size(),
                  static_cast<Json::ArrayIndex>(qdbus_cast<QStringList>(properties["Profiles"]).size()));
    }
    // The plain list: one line per device.
    const Result lines = Ctl({"list"});
    EXPECT_EQ(lines.status, 0);
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 2) << lines.out;
}

TEST_F(CtlSystemTest, CommandsReachTheDevicesAndBadInputIsRefused) {
    StartProgram();
    const QString pad = DBusDeviceObject::PathOf("mousepad0");
    Result r = Ctl({"lighting", "mousepad", "--brightness", "1", "--colour", "#12AB34"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The colour is polled on the mousepad0 object for up to 5 s rather than assuming that ctl's
    // exit means the device was already written.
    while (Properties(pad)["Colour"].toUInt() != 0x12AB34 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Properties(pad)["Colour"].toUInt(), 0x12AB34u);
    EXPECT_EQ(Properties(pad)["Brightness"].toInt(), 1);

    r = Ctl({"profile", "keyboard0", "profile1"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Ctl({"battery", "keyboard0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("keyboard0: battery"), std::string::npos) << r.out;

    // 400 copies of ß, 800 bytes in UTF-8: the error must still end in ..." and standard error
    // must stay under 1000 bytes.
    const QString longName(400, QChar(u'ß'));
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    // Status 1 for well-formed commands whose value is refused (unknown device, profile or effect,
    // brightness out of range); status 2 for malformed command lines (a word where a number or
    // colour is expected, a missing argument, an unknown option or command, no arguments at all).
    const std::vector<Case> cases{
        {{"battery", "trackball"}, 1, "no device \"trackball\""},
        {{"battery", longName}, 1, "...\""},
        {{"profile", "keyboard0", "ψ-profile"}, 1, "no profile \"ψ-profile\""},
        {{"lighting", "keyboard0", "--effect", "disco"}, 1, "no effect \"disco\""},
        {{"lighting", "keyboard0", "--brightness", "9"}, 1, "outside 0..4"},
        {{"lighting", "keyboard0", "--speed", "fast"}, 2, "takes a number"},
        {{"lighting", "keyboard0", "--colour", "red"}, 2, "RRGGBB"},
        {{"lighting", "keyboard0", "--brightness"}, 2, "usage"},
        {{"profile", "keyboard0"}, 2, "usage"},
        {{"list", "--yaml"}, 2, "--json"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "usage"},
    };
    for (const Case& c : cases) {
        const Result bad = Ctl(c.args);
        EXPECT_EQ(bad.status, c.status) << c.args.join(' ').toStdString() << ": " << bad.err;
        EXPECT_NE(bad.err.find(c.says), std::string::npos)
            << c.args.join(' ').toStdString() << ": " << bad.err;
        EXPECT_LT(bad.err.size(), 1000u) << "long names are cut";
    }
    // After every refused command, the colour set earlier is unchanged and the program is still
    // running.
    EXPECT_EQ(Properties(pad)["Colour"].toUInt(), 0x12AB34u) << "nothing changed";
    EXPECT_EQ(program_.state(), QProcess::Running);
}

} // namespace
} // namespace talonyx::test
