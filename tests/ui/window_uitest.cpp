/*
 * Tests the base window: building its layout and finding controls, the init and size
 * notifications, resolution of relative layout names, failure on bad layouts, the order in which
 * control creators are asked, modal runs, sending and posting messages across threads, and DPI
 * scaling of sizes and fonts. Most tests build a RecordingWindow over the sample layout and read
 * back what its handlers recorded. The threaded tests use jthreads and poll the UI thread's event
 * loop, since a send from a worker waits for the UI thread to serve it.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

// Two empty marker types: dynamic_cast on the gauge tells whether the hook or the factory built
// it.
class GaugeFromHook : public QWidget {
public:
    using QWidget::QWidget;
};
class GaugeFromFactory : public QWidget {
public:
    using QWidget::QWidget;
};

TEST(WindowTest, BuildsItsLayoutAndFindsControlsByName) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create(nullptr, "Title"));
    EXPECT_EQ(window.windowTitle(), "Title");
    EXPECT_NE(window.FindControl<QPushButton>("ok_btn"), nullptr);
    EXPECT_EQ(window.FindControl("root"), window.Root());
    EXPECT_EQ(window.FindControl("no_such_control"), nullptr);
    // A name that exists but has another type yields null.
    EXPECT_EQ(window.FindControl<QLabel>("ok_btn"), nullptr); // wrong type
    EXPECT_NE(FindSubControl(window.FindControl("pages"), "page_1"), nullptr);
    // FindSubControl searches only below the given control.
    EXPECT_EQ(FindSubControl(window.FindControl("pages"), "ok_btn"), nullptr);
    EXPECT_EQ(OwnerWindow(window.FindControl("page_1")), &window);

    QWidget* ok = window.FindControl("ok_btn");
    // The user data comes from the layout as a string.
    EXPECT_EQ(UserData(ok), "7");
    SetUserData(ok, "8");
    EXPECT_EQ(UserData(ok), "8");
}

TEST(WindowTest, WindowInitArrivesOnceAfterTheFirstShow) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    ProcessEvents();
    // Create alone sends no init. Init arrives on the first show, and hiding and showing again
    // does not repeat it.
    EXPECT_TRUE(window.Of(notify::kWindowInit).empty());
    window.show();
    ProcessEvents();
    window.hide();
    window.show();
    ProcessEvents();
    const auto inits = window.Of(notify::kWindowInit);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].sender, "root");

    window.resize(420, 640);
    ASSERT_FALSE(window.Of(notify::kWindowSize).empty());
    // Size notes carry the width in wParam and the height in lParam.
    EXPECT_EQ(window.Of(notify::kWindowSize).back().wParam, 420u);
    EXPECT_EQ(window.Of(notify::kWindowSize).back().lParam, 640);
}

TEST(WindowTest, RelativeLayoutNamesAreFoundInTheResourceFolder) {
    SetResourceFolder(FixturePath(""));
    // Absolute names are returned unchanged.
    EXPECT_EQ(ResolveResource("/abs/x.ui"), "/abs/x.ui");
    RecordingWindow window("sample.ui");
    EXPECT_TRUE(window.Create());
    // With the folder cleared, the same relative name no longer resolves, and Create fails.
    SetResourceFolder(QString());
    RecordingWindow unresolved("sample.ui");
    EXPECT_FALSE(unresolved.Create());
}

TEST(WindowTest, MissingOrBrokenLayoutFailsWithALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case& c :
         {Case{"absent.ui", "cannot open layout"}, Case{"broken.ui", "cannot build layout"}}) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        RecordingWindow window(FixturePath(c.file));
        EXPECT_FALSE(window.Create());
        EXPECT_FALSE(window.IsCreated());
        // The log line carries both the reason and the file name.
        EXPECT_TRUE(log.Contains(c.logged)) << log.All().toStdString();
        EXPECT_TRUE(log.Contains(c.file));
        EXPECT_EQ(window.FindControl("ok_btn"), nullptr);
        // A window that failed to create returns -1 from a modal run.
        EXPECT_EQ(window.ShowModal(), -1);
    }
}

TEST(WindowTest, CreationHookComesBeforeTheFactory) {
    // The registration goes into the global factory and stays for the rest of the program.
    CControlFactory::Instance().Register("CSampleGaugeUI",
                                         [](QWidget* parent) { return new GaugeFromFactory(parent); });
    {
        RecordingWindow window;
        QStringList asked;
        window.onCreateControl = [&](const QString& className, QWidget* parent) -> QWidget* {
            asked << className;
            return className == "CSampleGaugeUI" ? new GaugeFromHook(parent) : nullptr;
        };
        ASSERT_TRUE(window.Create());
        EXPECT_NE(dynamic_cast<GaugeFromHook*>(window.FindControl("gauge")), nullptr);
        // The hook is asked for every class, including standard Qt ones.
        EXPECT_TRUE(asked.contains("QPushButton"));
    }
    {
        RecordingWindow window;
        ASSERT_TRUE(window.Create());
        EXPECT_NE(dynamic_cast<GaugeFromFactory*>(window.FindControl("gauge")), nullptr);
        // The factory's control is given a parent too.
        EXPECT_NE(window.FindControl("gauge")->parentWidget(), nullptr);
    }
}

// What a message box needs: a modal run that ends with the code of the button pressed.
TEST(WindowTest, ModalRunReturnsTheCloseCode) {
    struct Case {
        const char* button; // null: the system close
        int code;
    };
    // ok_btn closes with 1 through the notify handler; closebtn and the system close both end with
    // 0.
    for (const Case& c : {Case{"ok_btn", 1}, Case{"closebtn", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.button ? c.button : "system close");
        auto* window = new RecordingWindow;
        ASSERT_TRUE(window->Create());
        window->onNotify = [window](TNotifyUI& msg) {
            if (msg.Is(notify::kClick)) window->Close(msg.sender == "ok_btn" ? 1 : 0);
        };
        // A zero timeout runs inside the modal loop once ShowModal has started it; the window as
        // context drops the call if the window goes first.
        QTimer::singleShot(0, window, [window, c] {
            if (c.button)
                QTest::mouseClick(window->FindControl(c.button), Qt::LeftButton);
            else
                window->close();
        });
        EXPECT_EQ(window->ShowModal(), c.code);
        EXPECT_FALSE(window->isVisible());
        delete window;
    }
}

TEST(WindowTest, DeletingAModalWindowEndsItsRun) {
    auto* window = new RecordingWindow;
    ASSERT_TRUE(window->Create());
    // Deleted from inside its own run, and ShowModal still returns 0.
    QTimer::singleShot(0, [window] { delete window; });
    EXPECT_EQ(window->ShowModal(), 0);
}

TEST(WindowTest, SendIsDirectOnTheUiThreadAndPostIsQueued) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    window.onMessage = [](unsigned msg, WParam w, LParam) { return static_cast<LResult>(msg + w); };
    // A send on the UI thread calls the handler directly: 3090 + 4 = 3094.
    EXPECT_EQ(window.SendMessage(3090, 4, 0), 3094);
    window.PostMessage(3091, 2, 5);
    // A post is not handled until events are processed.
    ASSERT_EQ(window.messages.size(), 1u);
    ProcessEvents();
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.messages[1].msg, 3091u);
    EXPECT_EQ(window.messages[1].lParam, 5);
}

TEST(WindowTest, SendFromAWorkerWaitsForTheUiThread) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    Qt::HANDLE handlerThread = nullptr;
    window.onMessage = [&](unsigned, WParam w, LParam) {
        handlerThread = QThread::currentThreadId();
        return static_cast<LResult>(w * 2);
    };
    std::atomic<LResult> result{-1};
    // The worker blocks until the UI thread serves the send, and QTRY keeps the event loop running
    // meanwhile. 21 doubled gives 42.
    std::jthread worker([&] { result = window.SendMessage(3090, 21, 0); });
    QTRY_COMPARE_WITH_TIMEOUT(result.load(), LResult{42}, 5000);
    // The handler ran on the UI thread, not on the worker.
    EXPECT_EQ(handlerThread, QThread::currentThreadId());
}

// A worker being stopped must never hang in a send the UI thread will not serve (the UI thread
// is the one joining it).
TEST(WindowTest, StoppedOrOrphanedSendReturnsZeroAndIsNeverHandled) {
    auto* window = new RecordingWindow;
    ASSERT_TRUE(window->Create());
    std::atomic<LResult> stopped{-1};
    std::atomic<LResult> orphaned{-1};
    std::jthread first([&](std::stop_token stop) { stopped = window->SendMessage(3090, 1, 0, stop); });
    std::jthread second([&] { orphaned = window->SendMessage(3090, 2, 0); });
    // The UI thread serves nothing meanwhile.
    for (int i = 0; i < 500 && window->PendingSends() < 2; ++i)
        QTest::qSleep(10);
    // Both sends are still waiting, since the UI thread has not processed any events.
    ASSERT_EQ(window->PendingSends(), 2u);
    first.request_stop();
    first.join();
    // A stop request releases the waiting send with 0.
    EXPECT_EQ(stopped.load(), 0);
    delete window;
    second.join();
    // Deleting the window releases the other send with 0.
    EXPECT_EQ(orphaned.load(), 0);
    ProcessEvents();
}

TEST(WindowTest, StoppedSendIsNotHandledLater) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    std::jthread worker([&](std::stop_token stop) { window.SendMessage(3090, 1, 0, stop); });
    for (int i = 0; i < 500 && window.PendingSends() < 1; ++i)
        QTest::qSleep(10);
    worker.request_stop();
    worker.join();
    ProcessEvents();
    // A send released by its stop token is dropped, not handled on a later pass.
    EXPECT_TRUE(window.messages.empty());
}

TEST(WindowTest, DpiScalesValuesSizesAndFonts) {
    struct PercentCase {
        int percent, dpi;
    };
    for (const PercentCase& c :
         {PercentCase{100, 96}, PercentCase{125, 120}, PercentCase{150, 144}, PercentCase{200, 192}}) {
        // The DPI is 96 times the percent over 100, so 125 gives 120.
        EXPECT_EQ(DpiFromScalePercent(c.percent), c.dpi) << c.percent;
    }
    {
        LogCapture log;
        // 100 is not a supported DPI: it becomes 96, and the rejected value is logged.
        EXPECT_EQ(NormaliseDpi(100), 96);
        EXPECT_TRUE(log.Contains("100"));
    }
    EXPECT_EQ(NormaliseDpi(144), 144);

    // Font id 2 is 18 px bold; a control picks it up through its fontid property.
    CFontTable::Instance().AddFont(2, "Sans", 18, true);
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    auto* label = new QLabel(window.Root());
    label->setProperty("fontid", 2);
    // Attaching applies the fontid of a control added after creation.
    window.AttachControls(label);
    EXPECT_EQ(label->font().pixelSize(), 18);
    EXPECT_TRUE(label->font().bold());

    window.resize(400, 600);
    window.SetDpi(144);
    EXPECT_EQ(window.Dpi(), 144);
    // 144 is 1.5 times 96, so 10 scales to 15.
    EXPECT_EQ(window.ScaleValue(10), 15);
    // 400 by 600 becomes 600 by 900.
    EXPECT_EQ(window.size(), QSize(600, 900));
    // The layout's 100 by 20 minimum becomes 150 by 30, and the 18 px font becomes 27.
    EXPECT_EQ(window.FindControl("fixed_label")->minimumSize(), QSize(150, 30));
    EXPECT_EQ(label->font().pixelSize(), 27);

    CWindowBase::SetDpiAllWindows(101); // unsupported: back to 96
    EXPECT_EQ(window.Dpi(), 96);
    EXPECT_EQ(window.FindControl("fixed_label")->minimumSize(), QSize(100, 20));
    // Back at 96, sizes and fonts return to their unscaled values.
    EXPECT_EQ(label->font().pixelSize(), 18);
}

TEST(WindowTest, MissingFontFileIsNotAnError) {
    // Both a missing file and a file that is not a font give -1.
    EXPECT_EQ(AddFontFile(FixturePath("absent.ttf")), -1);
    EXPECT_EQ(AddFontFile(FixturePath("sample.ui")), -1);
    // Removes any font files added during the test.
    RemoveFontFiles();
}

} // namespace
} // namespace talonyx::test
