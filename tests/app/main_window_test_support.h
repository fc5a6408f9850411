#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/control_classes.h"
#include "app/main_window.h"
#include "support/temp_dir.h"
#include "ui/resources.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {

// A device that only writes down what the main window tells it about its lighting.
struct RecordingLightingTarget : SoftwareLightingTarget {
    std::vector<bool> calls;
    void SetSoftwareLighting(bool on) override { calls.push_back(on); }
};

// HID interfaces that cannot be listed at all.
struct UnlistableBackend : HidBackend {
    std::string_view Scheme() const override { return "broken"; }
    bool Enumerate(std::vector<std::string>&) override { return false; }
    std::shared_ptr<HidDevice> Open(const std::string&, const HidOpenMode&) override { return nullptr; }
    bool Exists(const std::string&) override { return false; }
};

// Lines of the talonyx.app log with the thread that wrote each, while it lives.
class AppLogCapture {
public:
    struct Line {
        QString text;
        QThread* thread;
    };
    AppLogCapture() {
        std::lock_guard lock(Mutex());
        Lines().clear();
        previous_ = qInstallMessageHandler(&AppLogCapture::Handler);
    }
    ~AppLogCapture() { qInstallMessageHandler(previous_); }
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    static std::vector<Line> Snapshot() {
        std::lock_guard lock(Mutex());
        return Lines();
    }
    static std::optional<Line> Find(const QString& part) {
        for (const Line& line : Snapshot())
            if (line.text.contains(part)) return line;
        return std::nullopt;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (!context.category || QLatin1String(context.category) != QLatin1String("talonyx.app")) return;
        std::lock_guard lock(Mutex());
        Lines().push_back({text, QThread::currentThread()});
    }
    QtMessageHandler previous_ = nullptr;
};

// A main window over the program's skin, on interfaces of the test's choice, with its own settings
// file and a tray the test switches on and off.
class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetResourceFolder(QStringLiteral(TALONYX_SKIN_DIR));
        RegisterControlClasses();
    }

    std::unique_ptr<CMainWnd> Make(HidBackends& backends) {
        MainWndSetup setup;
        setup.backends = &backends;
        setup.settings = &store_;
        setup.languageConfig = dir_ / "Language.config";
        setup.trayAvailable = [this] { return trayAvailable_; };
        setup.firstPassGrace = std::chrono::milliseconds(300);
        auto window = std::make_unique<CMainWnd>(std::move(setup));
        EXPECT_TRUE(window->Create(nullptr, QStringLiteral("TALONYX"), Qt::Window | Qt::FramelessWindowHint));
        window->SetLightingAnnouncer([this](bool driving) { announced_.push_back(driving); });
        window->AddLightingTarget(&target_);
        return window;
    }

    // Shows it as the program does and waits for discovery's first pass to bring it to the front.
    std::unique_ptr<CMainWnd> MakeShown(HidBackends& backends) {
        auto window = Make(backends);
        QSignalSpy shown(window.get(), &CMainWnd::FirstShown);
        window->show();
        EXPECT_TRUE(shown.count() == 1 || shown.wait(3000));
        return window;
    }
    std::unique_ptr<CMainWnd> MakeShown() { return MakeShown(noInterfaces_); }

    TempDir dir_;
    SettingsStore store_{dir_ / "settings.ini"};
    HidBackends noInterfaces_;
    bool trayAvailable_ = true;
    std::vector<bool> announced_;
    RecordingLightingTarget target_;
};

inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    return QTest::qWaitFor(condition, ms);
}

} // namespace talonyx::test
