// The program as a user meets it: a real X server (Xvfb), a private session bus, real clicks.
#include <chrono>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <thread>
#include <vector>

#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QRect>
#include <QSize>

#include "platform/dbus_names.h"
#include "platform/dbus_test_support.h"

namespace talonyx::test {
namespace {

using namespace std::chrono_literals;

void DieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// An X server of our own; its display number comes back on stdout once it accepts clients.
class XServer {
public:
    explicit XServer(const QString& screen = QStringLiteral("1280x1024x24")) {
        DieWithParent(server_);
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return;
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QString number = QString::fromUtf8(server_.readLine()).trimmed();
        if (!number.isEmpty()) display_ = ":" + number;
    }
    ~XServer() { Stop(server_); }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// What the programs started by a test see: the X server, the private bus and folders of their own.
class Session {
public:
    Session(const XServer& x, const PrivateBus& bus, const QString& scale = {}) {
        env_ = QProcessEnvironment::systemEnvironment();
        if (!scale.isEmpty()) env_.insert("QT_SCALE_FACTOR", scale);
        env_.remove("WAYLAND_DISPLAY");
        env_.insert("DISPLAY", x.display());
        env_.insert("QT_QPA_PLATFORM", "xcb");
        env_.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // logind is not on it; the program logs that and never hears of a suspend.
        env_.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = dir_ / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            env_.insert(name, QString::fromStdString(folder.string()));
        }
    }
    void Start(QProcess& process, const QString& program, const QStringList& args) const {
        DieWithParent(process);
        process.setProcessEnvironment(env_);
        process.start(program, args);
    }
    // Runs a tool to its end (at most 10 s) and gives its output.
    QString Run(const QString& program, const QStringList& args) const {
        QProcess tool;
        Start(tool, program, args);
        if (!tool.waitForFinished(10000)) Stop(tool);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    std::filesystem::path Folder(const char* name) const { return dir_ / name; }

private:
    TempDir dir_;
    QProcessEnvironment env_;
};

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The program's main window as X sees it while it is mapped (the tray icon's window is small).
std::optional<QRect> MainWindowOnScreen(const Session& session) {
    const QStringList ids = session.Run("xdotool", {"search", "--onlyvisible", "--name", "^TALONYX$"})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        QRect rect;
        for (const QString& line : session.Run("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X=")) rect.moveLeft(value.toInt());
            if (line.startsWith("Y=")) rect.moveTop(value.toInt());
            if (line.startsWith("WIDTH=")) rect.setWidth(value.toInt());
            if (line.startsWith("HEIGHT=")) rect.setHeight(value.toInt());
        }
        if (rect.width() >= 500) return rect;
    }
    return std::nullopt;
}

// The close button is the last of the title bar: 34 x 32, 10 pixels from the right edge, in a bar 52 high.
void ClickCloseButton(const Session& session, const QRect& window) {
    const QPoint at(window.right() - 10 - 17, window.top() + 26);
    session.Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

class ShellSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (x_.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
        ASSERT_FALSE(bus_.address().isEmpty());
    }
    void StartProgram() {
        session_.Start(program_, TALONYX_BINARY, {"--emulate", "all"});
        ASSERT_TRUE(program_.waitForStarted(5000));
        // Shown at once, fitted to the 1280 x 1024 screen at 96 DPI; the devices follow.
        ASSERT_TRUE(Eventually([&] {
            const auto window = MainWindowOnScreen(session_);
            return window && window->width() == 1000;
        })) << ProgramLog().toStdString();
    }
    QString ProgramLog() {
        // Without an event loop QProcess takes in output only while waiting for it.
        program_.waitForReadyRead(50);
        log_ += QString::fromUtf8(program_.readAllStandardError());
        return log_;
    }
    void EndProgram() {
        program_.terminate();
        ASSERT_TRUE(program_.waitForFinished(10000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
    }
    // A freshly mapped window on a loaded machine may miss the first click; a second click on the close
    // button does no harm (hidden stays hidden, minimised stays minimised).
    bool ClickCloseUntil(const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto window = MainWindowOnScreen(session_);
            if (window) ClickCloseButton(session_, *window);
            if (Eventually(done, 4s)) return true;
        }
        return false;
    }
    void TearDown() override {
        Stop(program_);
        Stop(tray_);
    }

    XServer x_;
    PrivateBus bus_;
    Session session_{x_, bus_};
    QProcess program_;
    QProcess tray_;
    QString log_;
};

TEST_F(ShellSystemTest, CloseHidesToTheTrayAndASecondStartBringsTheWindowBack) {
    session_.Start(tray_, "trayer", {});
    ASSERT_TRUE(tray_.waitForStarted(5000));
    ASSERT_TRUE(Eventually([&] {
        return !session_.Run("xdotool", {"search", "--class", "trayer"}).isEmpty();
    }));
    StartProgram();

    ASSERT_TRUE(ClickCloseUntil([&] { return !MainWindowOnScreen(session_); })) << ProgramLog().toStdString();
    EXPECT_TRUE(ProgramLog().contains("hidden to the tray"));
    EXPECT_TRUE(program_.state() == QProcess::Running);

    QProcess second;
    session_.Start(second, TALONYX_BINARY, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(Eventually([&] { return MainWindowOnScreen(session_).has_value(); }, 5s));
    EndProgram();
}

TEST_F(ShellSystemTest, WithoutATrayCloseMinimisesAndTheWindowStaysOnScreen) {
    StartProgram();
    ASSERT_TRUE(ClickCloseUntil([&] { return ProgramLog().contains("minimised"); })) << log_.toStdString();
    // Nothing could bring back a hidden window here, so it must still be mapped.
    EXPECT_TRUE(MainWindowOnScreen(session_).has_value());
    EndProgram();
}

TEST_F(ShellSystemTest, AnotherProgramTakesTheLightingOverDBus) {
    StartProgram();
    // Trying the emulated devices keeps away from the real devices' profiles, and the log says where.
    const auto data = session_.Folder("XDG_DATA_HOME") / "TALONYX";
    EXPECT_TRUE(Eventually(
        [&] { return std::filesystem::exists(data / "emulated" / "keyboard" / "ProfileList.ini"); }));
    EXPECT_FALSE(std::filesystem::exists(data / "keyboard"));
    EXPECT_EQ(ProgramLog().count("emulated devices: profiles and macros are kept in"), 1)
        << log_.toStdString();
    BusClient client(bus_.address());
    QDBusInterface talonyx(kDBusServiceName, kDBusObjectPath, kDBusInterface, client.bus());
    ASSERT_TRUE(talonyx.isValid()) << talonyx.lastError().message().toStdString();
    EXPECT_TRUE(talonyx.property("LightingControl").toBool());

    const QDBusMessage reply = talonyx.call("RequestLightingControl", false);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    EXPECT_FALSE(talonyx.property("LightingControl").toBool());
    talonyx.call("RequestLightingControl", true);
    EXPECT_TRUE(talonyx.property("LightingControl").toBool());
    EndProgram();
}

// A small screen, and a usual one at 150 % scaling: the window opens whole on it, title bar and close
// button included, and is mapped once at its final size and place.
TEST(ShellScreens, TheWindowOpensWholeOnSmallAndScaledScreens) {
    struct Case {
        const char* screen;
        const char* scale;
        QSize pixels; // the screen's size in pixels, which X reports windows in
    };
    const Case cases[] = {{"1024x600x24", "", {1024, 600}}, {"1280x900x24", "1.5", {1280, 900}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        XServer x(QString::fromLatin1(c.screen));
        if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
        PrivateBus bus;
        Session session(x, bus, QString::fromLatin1(c.scale));
        QProcess program;
        session.Start(program, TALONYX_BINARY, {"--emulate", "all"});
        ASSERT_TRUE(program.waitForStarted(5000));
        // Every geometry X shows while the window is mapped, from its first map on.
        std::vector<QRect> seen;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline && (seen.empty() || seen.size() < 8)) {
            if (const auto window = MainWindowOnScreen(session)) seen.push_back(*window);
            std::this_thread::sleep_for(seen.empty() ? 20ms : 100ms);
        }
        Stop(program);
        ASSERT_FALSE(seen.empty()) << "the window never came up";
        const QRect screen(QPoint(0, 0), c.pixels);
        for (const QRect& window : seen) {
            EXPECT_EQ(window, seen.front()) << "the window moved or changed size after it was mapped";
            EXPECT_TRUE(screen.contains(window))
                << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
        }
        EXPECT_GE(seen.front().width(), c.pixels.width() * 7 / 10) << "a sensible size, not a sliver";
    }
}

} // namespace
} // namespace talonyx::test
