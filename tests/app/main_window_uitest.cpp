/*
 * Tests the main window through its messages and public methods. Each check uses a freshly made
 * window over HID backends the test chooses, and the fixture records each lighting announcement
 * and each call to the lighting target for later checks. Covered are the first show after
 * discovery's first pass and hidden starts with and without a tray. Also covered are the message
 * handlers, worker threads that send to the window and shutdown releasing them, the lighting
 * switch, the close button, suspend and resume, and the program's font files.
 */
#include <atomic>
#include <future>
#include <thread>

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>

#include "app/main_controls.h"
#include "app/main_messages.h"
#include "app/program_fonts.h"
#include "app/startup.h"
#include "main_window_test_support.h"
#include "ui/control_factory.h"
#include "ui/control_timers.h"
#include "ui/fonts.h"
#include "ui/popup_menu.h"

namespace talonyx::test {
namespace {

using MainWindowTest = MainWindowFixture;

// Looks a control up by its layout name; the checks below treat a missing name as null.
QWidget* Control(CMainWnd& window, const char* name) {
    return window.FindControl(QString::fromLatin1(name));
}

TEST_F(MainWindowTest, EveryControlTheWindowLooksUpExistsInTheLayout) {
    auto window = Make(noInterfaces_);
    // Every name in ctl::kAll must exist in the loaded layout, and both page holders must be
    // stacked widgets. Every control class name must also be registered, which the fixture's
    // SetUpTestSuite does.
    for (const char* name : ctl::kAll)
        EXPECT_NE(Control(*window, name), nullptr) << name;
    EXPECT_NE(qobject_cast<QStackedWidget*>(Control(*window, ctl::kDevicePages)), nullptr);
    EXPECT_NE(qobject_cast<QStackedWidget*>(Control(*window, ctl::kPowerPages)), nullptr);
    for (const char* name : kControlClassNames)
        EXPECT_TRUE(CControlFactory::Instance().IsRegistered(QString::fromLatin1(name))) << name;
}

TEST_F(MainWindowTest, StaysHiddenUntilDiscoveryHasLookedOnceThenShowsTheNoDevicePicture) {
    auto window = Make(noInterfaces_);
    QSignalSpy shown(window.get(), &CMainWnd::FirstShown);
    // FirstShown is emitted only after discovery's first pass; with no backends that happens
    // within 3 s here.
    window->show();
    ASSERT_TRUE(shown.wait(3000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(announced_, std::vector<bool>{true}); // this program drives the lighting from the start
    // With no interfaces, the no-device picture is up and the progress mark is not.
    EXPECT_TRUE(Control(*window, ctl::kNoDevice)->isVisibleTo(window.get()));
    EXPECT_FALSE(Control(*window, ctl::kSettingProgress)->isVisibleTo(window.get()));
}

// A keyboard interface that is listed but this user may not open until the test grants it.
struct DeniedBackend : HidBackend {
    // Starts denied; atomic so the test can grant access while the window keeps checking.
    std::atomic<bool> denied{true};
    std::string_view Scheme() const override { return "denied"; }
    bool Enumerate(std::vector<std::string>& paths) override {
        // One fixed keyboard path; the notice checked below is expected to name its ids and device
        // node.
        paths.push_back("denied:/dev/hidraw7?vid_320F&pid_5055&mi_01&col04");
        return true;
    }
    // Open always fails and Exists always finds the path, so AccessDenied alone decides whether
    // the notice shows.
    std::shared_ptr<HidDevice> Open(const std::string&, const HidOpenMode&) override { return nullptr; }
    bool Exists(const std::string&) override { return true; }
    bool AccessDenied(const std::string&) override { return denied; }
};

TEST_F(MainWindowTest, ADeviceThisUserMayNotOpenIsShownWithTheFixUntilAccessIsGranted) {
    auto backend = std::make_shared<DeniedBackend>();
    HidBackends backends;
    backends.Add(backend);
    auto window = MakeShown(backends);
    auto* notice = qobject_cast<QLabel*>(Control(*window, ctl::kNoAccess));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(WaitFor([&] { return notice->isVisibleTo(window.get()); }, 10000));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("keyboard 320F:5055 at /dev/hidraw7")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("udevadm trigger")));
    // Once AccessDenied returns false, the notice goes away in the same window.
    backend->denied = false;
    EXPECT_TRUE(WaitFor([&] { return !notice->isVisibleTo(window.get()); }, 10000));
}

TEST_F(MainWindowTest, ShowsItselfWhenDiscoveryCannotListTheInterfaces) {
    HidBackends broken;
    broken.Add(std::make_shared<UnlistableBackend>());
    // A backend whose Enumerate fails still lets the first pass end, so the window shows as usual.
    auto window = Make(broken);
    QSignalSpy shown(window.get(), &CMainWnd::FirstShown);
    window->show();
    ASSERT_TRUE(shown.wait(3000));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, StartedHiddenStaysInTheTrayUntilBroughtToFront) {
    auto window = Make(noInterfaces_);
    window->SetStartHidden(true);
    QSignalSpy shown(window.get(), &CMainWnd::FirstShown);
    window->show();
    // Discovery's first pass and the grace time (300 ms here) go by without showing the window.
    EXPECT_FALSE(shown.wait(1000));
    EXPECT_FALSE(window->isVisible());
    window->BringToFront(); // a second start, or the tray
    EXPECT_TRUE(shown.count() == 1 || shown.wait(3000));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, StartedHiddenWithoutATrayIsMinimised) {
    // Without a tray, a hidden start ends with the window minimised rather than invisible.
    trayAvailable_ = false;
    auto window = Make(noInterfaces_);
    window->SetStartHidden(true);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 3000));
}

// One message for a fresh window, with the check run right after SendMessage returns.
struct MessageCase {
    const char* what;
    unsigned msg;
    WParam wParam;
    LParam lParam;
    std::function<void(CMainWnd&)> check;
};

TEST_F(MainWindowTest, EachMessageReachesItsHandler) {
    int settingsOpened = 0;
    // wParam 1 releases lighting control, while 2 is ignored and leaves the window in control. A
    // tray right click only starts a timer, so no menu is open when its check runs.
    const std::vector<MessageCase> cases = {
        {"progress mark", msg::kShowProgressMark, 0, 0,
         [](CMainWnd& w) { EXPECT_TRUE(Control(w, ctl::kSettingProgress)->isVisibleTo(&w)); }},
        {"lighting released", msg::kLightingControlRequest, 1, 0,
         [](CMainWnd& w) { EXPECT_FALSE(w.LightingControl()); }},
        {"lighting request with wParam 2 is ignored", msg::kLightingControlRequest, 2, 0,
         [](CMainWnd& w) { EXPECT_TRUE(w.LightingControl()); }},
        {"game event", msg::kGameKill, 2, 7,
         [](CMainWnd& w) {
             // wParam becomes the event's variant and lParam its effect, and the game-lighting
             // timer is started.
             ASSERT_TRUE(w.PendingGameEvent().has_value());
             EXPECT_EQ(w.PendingGameEvent()->kind, GameEventKind::Kill);
             EXPECT_EQ(w.PendingGameEvent()->variant, 2);
             EXPECT_EQ(w.PendingGameEvent()->effect, 7);
             EXPECT_TRUE(HasTimer(w.Root(), timer::kGameLighting));
         }},
        {"interface arrived", msg::kInterfaceArrived, 4, 0,
         [](CMainWnd& w) { EXPECT_EQ(w.AttachedSlots(), std::vector<int>{4}); }},
        {"tray left click hides a shown window", msg::kTrayIcon, 0, kMouseLButtonUp,
         [](CMainWnd& w) { EXPECT_FALSE(w.isVisible()); }},
        {"tray right click opens the menu shortly", msg::kTrayIcon, 0, kMouseRButtonUp,
         [](CMainWnd& w) { EXPECT_TRUE(HasTimer(w.Root(), timer::kTrayMenu)); }},
        {"suspend", msg::kPowerBroadcast, msg::kPowerSuspend, 0,
         [this](CMainWnd& w) {
             // Suspend marks the system asleep and switches the target's software lighting off
             // exactly once.
             EXPECT_FALSE(w.SystemAwake());
             EXPECT_EQ(target_.calls, std::vector<bool>{false});
         }},
        {"open settings", msg::kOpenSettings, 0, 0, [&](CMainWnd&) { EXPECT_EQ(settingsOpened, 1); }},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        settingsOpened = 0;
        target_.calls.clear();
        auto window = MakeShown();
        // Cleared again because showing the window itself calls the lighting target, so each case
        // sees only its own message's calls.
        target_.calls.clear();
        // The settings factory only counts calls and returns null, so no settings window is made.
        window->Children().SetFactory(ChildWindow::Settings, [&](QWidget*) {
            ++settingsOpened;
            return nullptr;
        });
        window->SendMessage(c.msg, c.wParam, c.lParam);
        c.check(*window);
    }
}

TEST_F(MainWindowTest, ExitFromTheMenuStopsTheWorkersAndAsksTheProgramToEnd) {
    auto window = MakeShown();
    QSignalSpy exit(window.get(), &CMainWnd::ExitRequested);
    const MenuItemRecord item{QStringLiteral("exit"), {}, QStringLiteral("Exit"), false};
    window->SendMessage(msg::kMenuClick, reinterpret_cast<WParam>(&item), 0);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_FALSE(window->isVisible());
    // Discovery is gone: a late arrival from a stopped worker changes nothing.
    window->OnInterfaceArrived(1);
    EXPECT_TRUE(window->AttachedSlots().empty());
}

TEST_F(MainWindowTest, DiscoveryMessagesRunOnTheUiThreadBeforeTheSenderGoesOn) {
    // Installed before the window is made, so every talonyx.app line is kept with the thread that
    // wrote it.
    AppLogCapture log;
    auto window = MakeShown();
    std::optional<AppLogCapture::Line> seenWhenReturned;
    std::atomic<bool> done{false};
    // The worker reads the log right after OnInterfaceArrived returns. Finding the line there,
    // written by the window's thread, shows the call waited for the UI thread to handle it.
    std::thread worker([&] {
        window->OnInterfaceArrived(3);
        seenWhenReturned = AppLogCapture::Find(QStringLiteral("interface arrived in slot 3"));
        done = true;
    });
    // WaitFor keeps the main thread's event loop running, which lets the window handle the
    // worker's call.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(seenWhenReturned.has_value());
    EXPECT_EQ(seenWhenReturned->thread, window->thread());
    EXPECT_EQ(window->AttachedSlots(), std::vector<int>{3});
}

TEST_F(MainWindowTest, ShutdownReleasesAWorkerBlockedSendingToTheWindow) {
    auto window = MakeShown();
    // The UI thread is busy (it does not run its event loop), as when it stops the workers.
    auto sender = std::async(std::launch::async, [&] { window->OnInterfaceArrived(5); });
    // Up to 400 sleeps of 5 ms, 2 s in all, with no event processing, so the send stays queued
    // until PendingSends reports it.
    for (int i = 0; i < 400 && window->PendingSends() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(window->PendingSends(), 1u);
    window->Shutdown();
    EXPECT_EQ(sender.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // Events left from the released send are processed here, and slot 5 still does not attach.
    ProcessEvents();
    EXPECT_TRUE(window->AttachedSlots().empty());
}

TEST_F(MainWindowTest, LightingSwitchTogglesTheFlagTheTextAndTellsOtherPrograms) {
    auto window = MakeShown();
    auto* button = qobject_cast<QAbstractButton*>(Control(*window, ctl::kLightingStatus));
    ASSERT_NE(button, nullptr);
    // The textid property names the text shown; it starts on the on text because the window drives
    // the lighting from the start.
    EXPECT_EQ(button->property("textid").toString(), QLatin1String(textid::kLightingOn));

    button->click();
    EXPECT_FALSE(window->LightingControl());
    EXPECT_EQ(button->property("textid").toString(), QLatin1String(textid::kLightingOff));
    EXPECT_EQ(announced_, (std::vector<bool>{true, false}));
    // Only the last target call is checked, since showing the window made calls too.
    EXPECT_EQ(target_.calls.back(), false);

    // Another program hands the lighting back: no announcement, since it knows.
    window->RequestLightingControl(true);
    EXPECT_TRUE(window->LightingControl());
    EXPECT_EQ(button->property("textid").toString(), QLatin1String(textid::kLightingOn));
    EXPECT_EQ(announced_, (std::vector<bool>{true, false}));
    EXPECT_EQ(target_.calls.back(), true);
}

TEST_F(MainWindowTest, CloseButtonHidesToTheTrayOnlyWhenThereIsOne) {
    struct Case {
        bool tray;
        bool visibleAfter;
        bool minimisedAfter;
    };
    // With a tray, close hides the window without minimising it; without one, the window stays
    // visible but minimised.
    for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.tray ? "with a tray" : "without a tray");
        trayAvailable_ = c.tray;
        auto window = MakeShown();
        qobject_cast<QAbstractButton*>(Control(*window, ctl::kClose))->click();
        EXPECT_EQ(window->isVisible(), c.visibleAfter);
        EXPECT_EQ(window->isMinimized(), c.minimisedAfter);

        // The tray icon (or a second start) brings it back either way.
        window->SendMessage(msg::kTrayIcon, 0, kMouseLButtonUp);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }
}

TEST_F(MainWindowTest, WhileAsleepDeviceMessagesWaitForTheResumeAndGameEventsAreDropped) {
    auto window = MakeShown();
    target_.calls.clear();
    // Suspend comes first. The two arrivals and the removal are held for the resume, while the
    // game event is dropped at once, leaving no pending event or timer.
    window->SendMessage(msg::kPowerBroadcast, msg::kPowerSuspend);
    window->SendMessage(msg::kInterfaceArrived, 2);
    window->SendMessage(msg::kInterfaceArrived, 6);
    window->SendMessage(msg::kInterfaceRemoved, 2);
    window->GameEvent(GameEventKind::Start, 0, 3);
    EXPECT_TRUE(window->AttachedSlots().empty());
    EXPECT_FALSE(window->PendingGameEvent().has_value());
    EXPECT_FALSE(HasTimer(window->Root(), timer::kGameLighting));

    window->SendMessage(msg::kPowerBroadcast, msg::kPowerResumeAutomatic);
    EXPECT_TRUE(window->SystemAwake());
    // On resume the held messages run in order: slot 2 arrives and is removed, leaving only slot
    // 6. The target was switched off at suspend and back on at resume.
    EXPECT_EQ(window->AttachedSlots(), std::vector<int>{6});
    EXPECT_EQ(target_.calls, (std::vector<bool>{false, true}));
}

TEST_F(MainWindowTest, ProgramFontsAreLoadedByScriptOnceAndMissingOnesSkipped) {
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no font file to copy";
    std::filesystem::create_directories(dir_ / "Font");
    // Every font file but the last gets a real font copied in. The last gets only a file with .txt
    // added to its name, so its expected file is absent.
    for (size_t i = 0; i + 1 < kProgramFontFiles.size(); ++i) // the last one (Chinese) is missing
        std::filesystem::copy_file(font, dir_ / kProgramFontFiles[i].file);
    dir_.Write(kProgramFontFiles.back().file + std::string(".txt"), "not a font");

    // Each script call is expected to report one font loaded, the CJK call included although its
    // file is missing.
    EXPECT_EQ(LoadProgramFonts(dir_.path(), FontScript::Latin), 1);
    EXPECT_EQ(LoadProgramFonts(dir_.path(), FontScript::Thai), 1);
    EXPECT_EQ(LoadProgramFonts(dir_.path(), FontScript::Cjk), 1);
    // A file is loaded once: asking again gives the id it got.
    const QString latin = QString::fromStdString((dir_ / kProgramFontFiles[1].file).string());
    const int id = AddFontFile(latin);
    EXPECT_GE(id, 0);
    EXPECT_EQ(AddFontFile(latin), id);
    RemoveFontFiles();

    EXPECT_EQ(ScriptOfLanguage(2052), FontScript::Cjk); // Simplified Chinese
    EXPECT_EQ(ScriptOfLanguage(1028), FontScript::Cjk); // Traditional Chinese
    EXPECT_EQ(ScriptOfLanguage(1041), FontScript::Cjk); // Japanese
    EXPECT_EQ(ScriptOfLanguage(1054), FontScript::Thai);
    // 1033 and no id at all both give Latin.
    EXPECT_EQ(ScriptOfLanguage(1033), FontScript::Latin);
    EXPECT_EQ(ScriptOfLanguage(std::nullopt), FontScript::Latin);
}

} // namespace
} // namespace talonyx::test
