#include "app/startup.h"

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <utility>

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include "app/app_log.h"
#include "app/control_classes.h"
#include "app/device_api_host.h"
#include "app/device_list.h"
#include "app/main_messages.h"
#include "app/main_window.h"
#include "app/program_fonts.h"
#include "app/quit_on_signal.h"
#include "app/screenshots.h"
#include "platform/dbus_devices.h"
#include "platform/dbus_service.h"
#include "platform/folders.h"
#include "platform/power_events.h"
#include "platform/single_instance.h"
#include "ui/first_paint.h"
#include "ui/fonts.h"
#include "ui/page_controls.h"
#include "ui/program_palette.h"
#include "ui/resources.h"

namespace talonyx {

namespace {

// Screenshots wait for the window to settle after its first show (the fit to the monitor runs 100 ms
// after the initialisation); the program gives up waiting for the first show after a while.
constexpr int kScreenshotSettleMs = 600;
constexpr int kScreenshotGiveUpMs = 15000;

// Not quit(): on Qt 6 that first asks every window to close, and the main window only hides then.
void EndMessageLoop() {
    QCoreApplication::exit(0);
}

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void ApplyStyleSheet(QApplication& app) {
    ApplyProgramPalette(app);
    QFile sheet(ResolveResource(QStringLiteral("style.qss")));
    if (!sheet.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "no style sheet" << sheet.fileName() << "- the program shows the plain Qt look";
        return;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// Under TALONYX_TRACE_STARTUP the end of the window's first paint is written to stderr with the
// wall-clock time and the processor time used so far, so a script or benchmark that noted when it
// started the process can tell the start-up time. Under TALONYX_EXIT_AFTER_FIRST_PAINT the program then
// ends, so a timer of the whole process measures start to first paint.
void ReportFirstPaint() {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                            usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    std::fprintf(stderr, "talonyx: first window painted at %lld ns, cpu %lld us\n",
                 static_cast<long long>(now.count()), cpuUs);
    std::fflush(stderr);
    if (qEnvironmentVariableIsSet("TALONYX_EXIT_AFTER_FIRST_PAINT")) EndMessageLoop();
}

void TraceFirstPaint(CMainWnd& window) {
    if (qEnvironmentVariableIsSet("TALONYX_TRACE_STARTUP") ||
        qEnvironmentVariableIsSet("TALONYX_EXIT_AFTER_FIRST_PAINT"))
        AfterFirstPaint(&window, &ReportFirstPaint);
}

void TakeScreenshotsAndQuit(CMainWnd& window, const std::filesystem::path& folder) {
    // Once: the give-up timer may fire while the shots run their own event loops.
    auto shoot = [folder, started = std::make_shared<bool>(false)] {
        if (std::exchange(*started, true)) return;
        const int written = WriteScreenshots(ToQString(folder));
        std::fprintf(stdout, "talonyx: %d screenshots in %s\n", written, folder.string().c_str());
        EndMessageLoop();
    };
    // The emulated devices arrive one after another: the shots wait until the list has kept its
    // length for a settling time.
    QObject::connect(&window, &CMainWnd::FirstShown, &window, [&window, shoot] {
        auto* settle = new QTimer(&window);
        settle->start(kScreenshotSettleMs);
        QObject::connect(settle, &QTimer::timeout, settle, [&window, shoot, settle, listed = -1]() mutable {
            const int now = window.Devices() ? window.Devices()->CountVisible().count : 0;
            if (std::exchange(listed, now) != now) return;
            settle->stop();
            shoot();
        });
    });
    QTimer::singleShot(kScreenshotGiveUpMs, qApp, [shoot] {
        qCWarning(lcApp) << "the window did not come up in time; taking the screenshots as things are";
        shoot();
    });
}

} // namespace

int RunProgram(int& argc, char** argv, const StartupOptions& options) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TALONYX"));
    // Closing the window sends it to the tray; only "exit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::filesystem::path programFolder = ProgramFolder();
    // The fonts of other scripts come with the language that needs them (the language choice).
    LoadProgramFonts(programFolder, FontScript::Latin);

    // Screenshots are a developer's tool: they never meet a running instance or the user's bus.
    const bool screenshots = options.screenshotFolder.has_value();
    std::optional<QDBusConnection> session;
    std::unique_ptr<SingleInstance> instance;
    bool busUsable = false;
    if (!screenshots) {
        session = QDBusConnection::sessionBus();
        instance = std::make_unique<SingleInstance>(*session);
        const ClaimResult claim = instance->Claim();
        if (claim == ClaimResult::AnotherInstance) {
            instance.reset();
            RemoveFontFiles();
            return 0;
        }
        busUsable = claim == ClaimResult::Owner;
    }

    SetResourceFolder(ToQString(programFolder / "skin"));
    ApplyStyleSheet(app);
    // The page controls first: the placeholders only stand in for classes nobody has claimed.
    RegisterPageControls();
    RegisterControlClasses();

    auto window = std::make_unique<CMainWnd>();
    if (!window->Create(nullptr, QStringLiteral("TALONYX"), Qt::Window | Qt::FramelessWindowHint)) {
        qCCritical(lcApp) << "the main window cannot be built from"
                          << ResolveResource(QStringLiteral("main.ui"));
        window.reset();
        instance.reset();
        RemoveFontFiles();
        return 0;
    }
    window->CenterWindow();
    // Screenshots need the window up.
    window->SetStartHidden(options.hidden && !screenshots);

    std::unique_ptr<DBusService> service;
    std::unique_ptr<DeviceApiHost> deviceApi;
    std::unique_ptr<DBusDevices> deviceObjects;
    if (busUsable) {
        service = std::make_unique<DBusService>(*window, *session);
        if (service->Register())
            window->SetLightingAnnouncer(
                [s = service.get()](bool driving) { s->AnnounceLightingControl(driving); });
        deviceApi = std::make_unique<DeviceApiHost>(*window);
        deviceObjects = std::make_unique<DBusDevices>(*deviceApi, *session);
        deviceObjects->Register();
    }
    std::unique_ptr<PowerEvents> power;
    if (!screenshots) {
        power = std::make_unique<PowerEvents>(QDBusConnection::systemBus());
        CMainWnd* target = window.get();
        // Direct: the system may go to sleep as soon as these return.
        QObject::connect(
            power.get(), &PowerEvents::Suspending, target,
            [target] { target->SendMessage(msg::kPowerBroadcast, msg::kPowerSuspend); },
            Qt::DirectConnection);
        QObject::connect(
            power.get(), &PowerEvents::Resumed, target,
            [target] { target->SendMessage(msg::kPowerBroadcast, msg::kPowerResumeAutomatic); },
            Qt::DirectConnection);
        power->Start();
    }

    QObject::connect(window.get(), &CMainWnd::ExitRequested, &app, &EndMessageLoop, Qt::QueuedConnection);
    QuitOnTerminationSignals(&app, &EndMessageLoop);
    if (!options.hidden && !screenshots) window->ShowBeforeDiscovery();
    TraceFirstPaint(*window);
    if (screenshots) TakeScreenshotsAndQuit(*window, *options.screenshotFolder);

    window->show();
    app.exec();

    // Teardown: the workers stop before anything they call goes away; the bus object goes before the
    // window it calls; the bus name (our single-instance lock) is given back before the fonts.
    window->Shutdown();
    power.reset();
    deviceObjects.reset();
    deviceApi.reset();
    service.reset();
    window.reset();
    instance.reset();
    RemoveFontFiles();
    return 0;
}

} // namespace talonyx
