/*
 * Drives the modal box shown by ShowMessage through its buttons, the system close, Escape, a
 * language switch while open, odd DPI values, a parent deleted mid-question and a missing layout,
 * checking the integer answer. Each test queues an action with WhenShown before calling
 * ShowMessage: the zero-delay timer can only fire once an event loop runs, which is the box's
 * modal loop inside ShowMessage, so the action finds the visible box and ends it. A ten-second
 * watchdog, started in SetUp and stopped in TearDown, records a failure and closes every
 * CWindowBase with -1 if an action leaves the box open.
 */
#include <functional>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/message_window.h"
#include "app_test_support.h"
#include "support/temp_dir.h"
#include "ui/language.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Layouts come from the source tree's skin folder; MissingLayoutAnswersNoAndLogsTheMessage
        // replaces this with an empty folder.
        SetResourceFolder(QString::fromStdString(SourceFolder("skin").string()));
        // English texts are what the tests expect, such as "Notice" and "Delete this macro?".
        ASSERT_TRUE(CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json"));
        // A test whose action never closes the window must fail, not hang.
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the message window was still open";
            for (CWindowBase* window : CWindowBase::Windows())
                window->Close(-1);
        });
        // The ten seconds cover the whole test, not each box.
        watchdog_.start(10000);
    }
    void TearDown() override {
        watchdog_.stop();
        // Also undoes the Chinese file loaded mid-test, so the next SetUp starts from a clean
        // table.
        CLanguage::Instance().Clear();
    }

    // Runs `act` on the message window once its modal loop runs.
    static void WhenShown(std::function<void(CWindowBase&)> act) {
        // The lambda keeps its own copy of `act` because WhenShown returns long before the timer
        // fires.
        QTimer::singleShot(0, [act] {
            for (CWindowBase* window : CWindowBase::Windows()) {
                // Only the first visible window with the message box's object name gets the
                // action.
                if (window->objectName() == QLatin1String(CMsgWnd::kWindowName) && window->isVisible()) {
                    act(*window);
                    return;
                }
            }
            // With no box found the failure is recorded and the box, if it shows later, stays open
            // until the watchdog closes it.
            ADD_FAILURE() << "no message window is shown";
        });
    }
    static void Click(CWindowBase& window, const char* name) {
        auto* button = window.FindControl<QAbstractButton>(name);
        // ASSERT_NE in a helper only leaves Click, not the test.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static QString Text(CWindowBase& window, const char* name) {
        return window.FindControl<QLabel>(name)->text();
    }

    QTimer watchdog_;
};

TEST_F(MessageWindowTest, ButtonsGiveTheAnswer) {
    struct Case {
        int buttons;
        const char* click;
        int answer;
    };
    // Buttons 0 shows confirm alone, 1 adds cancel; the close button answers 0 either way, e.g.
    // Case{0, "closebtn", 0}.
    for (const Case& c : {Case{0, "closebtn", 0}, Case{0, "confirm_btn", 1}, Case{1, "confirm_btn", 1},
                          Case{1, "cancel_btn", 0}, Case{1, "closebtn", 0}}) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", " << c.click);
        bool cancelShown = false;
        bool confirmShown = false;
        // Capturing by reference holds because the action runs inside the ShowMessage call below,
        // before the locals go away.
        WhenShown([&](CWindowBase& window) {
            cancelShown = window.FindControl("cancel_btn")->isVisible();
            confirmShown = window.FindControl("confirm_btn")->isVisible();
            Click(window, c.click);
        });
        EXPECT_EQ(ShowMessage(nullptr, {}, "message_text_4", 96, true, c.buttons), c.answer);
        EXPECT_TRUE(confirmShown);
        // The cancel button shows only when buttons is 1.
        EXPECT_EQ(cancelShown, c.buttons == 1);
    }
}

TEST_F(MessageWindowTest, SystemCloseAndEscapeAnswerNo) {
    // A system close, with no button clicked, still answers 0.
    WhenShown([](CWindowBase& window) { window.close(); });
    EXPECT_EQ(ShowMessage(nullptr, {}, "message_text_22", 96, true, 1), 0);

    WhenShown([](CWindowBase& window) {
        // sendEvent delivers the Escape press synchronously, inside the action.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &escape);
    });
    EXPECT_EQ(ShowMessage(nullptr, {}, "message_text_22", 96, true, 1), 0);
}

TEST_F(MessageWindowTest, ResourceTextIsTranslatedAndLiteralTextIsNot) {
    QString title, text, textAfterSwitch;
    WhenShown([&](CWindowBase& window) {
        title = Text(window, "MessageTitle");
        text = Text(window, "MessageText");
        // A language switch while the box is open reaches its text too.
        CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_zh_CN.json");
        textAfterSwitch = Text(window, "MessageText");
        Click(window, "confirm_btn");
    });
    ShowMessage(nullptr, {}, "message_text_4", 96, true, 1);
    EXPECT_EQ(title, "Notice"); // an empty title keeps the layout's
    EXPECT_EQ(text, "Delete this macro?");
    // Compared with the current translation rather than a fixed string, so only the switch itself
    // is tested.
    EXPECT_EQ(textAfterSwitch, CLanguage::Instance().Translate("message_text_4"));
    EXPECT_NE(textAfterSwitch, text);

    // The first half left the Chinese table loaded.
    ASSERT_TRUE(CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json"));
    WhenShown([&](CWindowBase& window) {
        title = Text(window, "MessageTitle");
        text = Text(window, "MessageText");
        Click(window, "confirm_btn");
    });
    // With false the text id is shown as written, and a given title replaces the layout's.
    ShowMessage(nullptr, "Macros", "message_text_4", 96, false, 0);
    EXPECT_EQ(title, "Macros");
    EXPECT_EQ(text, "message_text_4");
}

TEST_F(MessageWindowTest, DpiOutsideTheAcceptedValuesBecomes96WithATrace) {
    struct Case {
        int asked;
        int used;
        bool trace;
    };
    // 96, 144 and 48 are kept; 100, 0 and 216 each become 96 and leave a log line.
    for (const Case& c : {Case{100, 96, true}, Case{0, 96, true}, Case{96, 96, false}, Case{144, 144, false},
                          Case{48, 48, false}, Case{216, 96, true}}) {
        SCOPED_TRACE(c.asked);
        // A fresh capture in each case, so one case's trace cannot pass another's check.
        AppLogCapture log;
        int used = 0;
        WhenShown([&](CWindowBase& window) {
            used = window.Dpi();
            Click(window, "confirm_btn");
        });
        ShowMessage(nullptr, {}, "message_text_7", c.asked, true, 0);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(log.Contains("MSG_WND DPI SET ERROR"), c.trace) << log.All();
    }
}

TEST_F(MessageWindowTest, TheWindowFreesItselfAndSurvivesItsParent) {
    QWidget parent;
    QPointer<CWindowBase> seen;
    WhenShown([&](CWindowBase& window) {
        // The QPointer turns null once the box is destroyed, which is what the checks below read.
        seen = &window;
        EXPECT_EQ(window.parentWidget(), &parent);
        Click(window, "cancel_btn");
    });
    EXPECT_EQ(ShowMessage(&parent, {}, "message_text_2", 96, true, 1), 0);
    // The box is only gone after deferred deletes run, so they are flushed before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());

    // The main window may go away while its question is open: the answer is "no", nothing crashes.
    auto* owner = new QWidget;
    WhenShown([&](CWindowBase& window) {
        seen = &window;
        // The box is the owner's child, so deleting the owner while the question is open destroys
        // the box inside its own modal loop.
        delete owner;
    });
    EXPECT_EQ(ShowMessage(owner, {}, "message_text_2", 96, true, 1), 0);
    EXPECT_TRUE(seen.isNull());
}

TEST_F(MessageWindowTest, MissingLayoutAnswersNoAndLogsTheMessage) {
    TempDir empty;
    SetResourceFolder(QString::fromStdString(empty.path().string()));
    AppLogCapture log;
    // No action is queued: without its layout the box never shows, ShowMessage answers 0 at once
    // and the text id goes to the log.
    EXPECT_EQ(ShowMessage(nullptr, {}, "message_text_5", 96, true, 0), 0);
    EXPECT_TRUE(log.Contains("message_text_5")) << log.All();
}

} // namespace
} // namespace talonyx::test
