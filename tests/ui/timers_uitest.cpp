/*
 * Tests the per-control timer helpers, which key each timer by a control and a numeric id. A fired
 * timer either reaches the owning window as a timer notification, with the id in wParam and the
 * control's name as sender, or calls the callback given to SetTimer instead. The fixture only
 * creates the recording window and never shows it; the tests wait by running the event loop.
 */
#include <QPushButton>
#include <QTest>
#include <set>

#include "ui/control_timers.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.Create()); }
    // Counts by id because every timer shares one notification type.
    size_t TimerNotes(unsigned id) const {
        size_t n = 0;
        for (const Seen& s : window.Of(notify::kTimer))
            n += s.wParam == id ? 1 : 0;
        return n;
    }

    RecordingWindow window;
};

TEST_F(TimersTest, TimerReportsItsIdFromItsControlUntilKilled) {
    QWidget* ok = window.FindControl("ok_btn");
    ASSERT_TRUE(SetTimer(ok, 1003, 10));
    // Polls the event loop for up to 5 s. Two firings show that the timer repeats.
    QTRY_VERIFY_WITH_TIMEOUT(TimerNotes(1003) >= 2, 5000);
    EXPECT_EQ(window.Of(notify::kTimer)[0].sender, "ok_btn");

    EXPECT_TRUE(KillTimer(ok, 1003));
    EXPECT_FALSE(HasTimer(ok, 1003));
    const size_t seen = TimerNotes(1003);
    QTest::qWait(60);
    // Sixty milliseconds cover several 10 ms intervals, and no firing is added after the kill.
    EXPECT_EQ(TimerNotes(1003), seen);
    // Killing an id that is no longer running reports false.
    EXPECT_FALSE(KillTimer(ok, 1003));
}

// The device list's entries run eight timers each and stop most of them when they fire.
TEST_F(TimersTest, TimersOfOneControlAreIndependentAndMayStopThemselves) {
    QWidget* entry = window.FindControl("ok_btn");
    // Even ids are killed from inside their own first notification, so each must fire exactly
    // once.
    window.onNotify = [entry](TNotifyUI& msg) {
        if (msg.Is(notify::kTimer) && msg.wParam % 2 == 0)
            KillTimer(entry, static_cast<unsigned>(msg.wParam));
    };
    for (unsigned id = 1000; id <= 1007; ++id)
        ASSERT_TRUE(SetTimer(entry, id, 10));
    // Waits for 1007 to fire three times, so the odd ids have all had their turn while the even
    // ones stayed stopped.
    QTRY_VERIFY_WITH_TIMEOUT(TimerNotes(1007) >= 3, 5000);
    for (unsigned id = 1000; id <= 1007; ++id) {
        if (id % 2 == 0)
            EXPECT_EQ(TimerNotes(id), 1u) << id;
        else
            EXPECT_GE(TimerNotes(id), 1u) << id;
        EXPECT_EQ(HasTimer(entry, id), id % 2 == 1) << id;
    }
    KillTimers(entry);
    for (unsigned id = 1000; id <= 1007; ++id)
        EXPECT_FALSE(HasTimer(entry, id));
}

TEST_F(TimersTest, SettingARunningIdRestartsItAndACallbackReplacesTheNotification) {
    QWidget* ok = window.FindControl("ok_btn");
    ASSERT_TRUE(SetTimer(ok, 7, 60000));
    std::set<unsigned> called;
    // The same id again replaces the 60 s timer. The callback then takes the place of the
    // notification and stops its own timer, so only id 7 is ever called.
    ASSERT_TRUE(SetTimer(ok, 7, 10, [&](QWidget* control, unsigned id) {
        EXPECT_EQ(control, ok);
        called.insert(id);
        KillTimer(control, id);
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!called.empty(), 5000);
    EXPECT_EQ(called, std::set<unsigned>{7});
    EXPECT_TRUE(window.Of(notify::kTimer).empty());
}

TEST_F(TimersTest, TimersDieWithTheirControl) {
    auto* doomed = new QPushButton(window.Root());
    doomed->setObjectName("doomed");
    ASSERT_TRUE(SetTimer(doomed, 1, 10));
    // Deleting the control must stop its timer, so nothing is reported afterwards.
    delete doomed;
    QTest::qWait(50);
    EXPECT_TRUE(window.Of(notify::kTimer).empty());
}

TEST_F(TimersTest, SettingATimerFromAnotherThreadIsRefused) {
    bool result = true;
    // A call from a thread other than the UI thread returns false, and so does a null control.
    std::thread([&] { result = SetTimer(window.FindControl("ok_btn"), 1, 10); }).join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(SetTimer(nullptr, 1, 10));
}

} // namespace
} // namespace talonyx::test
