// The desktop input capture against a real X server (Xvfb), with input made by xdotool.
#include "platform/input_capture.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <thread>
#include <vector>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using Kind = CapturedInput::Kind;

// Starts a private Xvfb for one test. With "-displayfd 1" the server picks a free display number
// and writes it on stdout; the constructor reads that first line and sets display_ to ":N". If
// Xvfb does not start, or prints no line before the waits run out, display_ stays empty and the
// fixture skips the test.
class XServer {
public:
    XServer() {
        // This runs in the child before exec: PR_SET_PDEATHSIG has the kernel send Xvfb SIGTERM
        // when its parent goes away, so a test process that dies before Kill does not leave the
        // server running.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return;
        // A single waitForReadyRead can bring part of a line, so the loop waits until a whole line
        // is buffered; ten seconds with no new output also ends it.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QString number = QString::fromUtf8(server_.readLine()).trimmed();
        // For example, Xvfb writes "1\n", which is trimmed to "1" and gives display ":1". An empty
        // read leaves display_ empty.
        if (!number.isEmpty()) display_ = ":" + number.toStdString();
    }
    ~XServer() { Kill(); }
    // Returns at once when the server has already stopped, so the destructor does nothing more
    // after a test has called Kill itself.
    void Kill() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(5000);
    }
    const std::string& display() const { return display_; }

    // Runs xdotool on this display to its end.
    void Xdotool(const QStringList& args) const {
        QProcess tool;
        auto env = QProcessEnvironment::systemEnvironment();
        // DISPLAY is replaced in a copy of the environment, so xdotool drives the private server
        // and not the user's own display.
        env.insert("DISPLAY", QString::fromStdString(display_));
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        // Waiting for xdotool to exit makes the input reach the server before the call returns; a
        // hung tool is cut off after ten seconds.
        tool.waitForFinished(10000);
    }

private:
    QProcess server_;
    std::string display_;
};

// What the capture delivered, waited for with a bound.
class Collected {
public:
    InputCapture::Sink Sink() {
        // The capture hands events to this callback. The callback takes the mutex to append, then
        // wakes any WaitFor so it can check the new count.
        return [this](const CapturedInput& input) {
            std::lock_guard lock(mutex_);
            events_.push_back(input);
            changed_.notify_all();
        };
    }
    // The events once `count` have come (or what came within 10 s).
    std::vector<CapturedInput> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        // The predicate form returns when the count is reached or the ten seconds run out. Either
        // way a copy is returned, so callers find a shortfall by comparing its size.
        changed_.wait_for(lock, 10s, [&] { return events_.size() >= count; });
        return events_;
    }
    std::vector<CapturedInput> Now() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CapturedInput> events_;
};

// Another program's window with the keyboard focus, counting the keys it receives.
class OtherClient {
public:
    // Opens a second client connection and gives it a focused window. The XSync after mapping lets
    // the map reach the server before the focus is set, because X refuses focus on a window that
    // is not viewable.
    explicit OtherClient(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | ExposureMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    // Key presses that reached the window since the last call (what arrives within `wait`).
    int KeyPresses(std::chrono::milliseconds wait = 500ms) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        int presses = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(display_, False);
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == KeyPress) ++presses;
            }
            std::this_thread::sleep_for(20ms);
        }
        return presses;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// Members are built in the order x_, got_, capture_ and destroyed in reverse, so the capture is
// torn down before the X server is killed.
class InputCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (x_.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    }
    XServer x_;
    Collected got_;
    InputCapture capture_;
};

// Keeps only key events, in arrival order, as (code, down) pairs, so button, hold and loss events
// do not shift the positions the tests compare.
std::vector<std::pair<uint32_t, bool>> Keys(const std::vector<CapturedInput>& events) {
    std::vector<std::pair<uint32_t, bool>> keys;
    for (const auto& e : events)
        if (e.kind == Kind::Key) keys.emplace_back(e.code, e.down);
    return keys;
}

// 14 events are expected: two keys give a press and a release each (4), and five clicks give a
// press and a release each (10).
TEST_F(InputCaptureTest, KeysAndButtonsArriveInOrderWithServerTimes) {
    ASSERT_EQ(capture_.Start(got_.Sink(), false, x_.display()), CaptureStart::Started);
    x_.Xdotool({"key", "a", "sleep", "0.2", "key", "b"});
    x_.Xdotool(
        {"mousemove", "30", "40", "click", "1", "click", "3", "click", "2", "click", "8", "click", "9"});
    const auto events = got_.WaitFor(14);
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(Keys(events),
              (std::vector<std::pair<uint32_t, bool>>{{30, true}, {30, false}, {48, true}, {48, false}}));
    // The pause made between the two keys shows in the server's times.
    EXPECT_GE(events[2].time - events[1].time, 190u);
    EXPECT_LT(events[2].time - events[1].time, 400u);
    const uint32_t buttons[] = {1, 3, 2, 8, 9};
    // Buttons follow the four key events. For b = 0, events[4] and events[5] are the press and
    // release of button 1.
    for (size_t b = 0; b < 5; ++b) {
        const auto& press = events[4 + 2 * b];
        const auto& release = events[5 + 2 * b];
        EXPECT_EQ(press.kind, Kind::Button);
        EXPECT_EQ(press.code, buttons[b]);
        EXPECT_TRUE(press.down);
        EXPECT_FALSE(release.down);
        // The mousemove to (30, 40) comes before every click, so each press must carry those
        // coordinates.
        EXPECT_EQ(press.x, 30);
        EXPECT_EQ(press.y, 40);
    }
    capture_.Stop();
    EXPECT_FALSE(capture_.Running());
}

TEST_F(InputCaptureTest, AFastBurstLosesNothingAndKeepsItsOrder) {
    ASSERT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::Started);
    const std::string text = "qwertyuiopasdfghjklzxcvbnm";
    QStringList args{"type", "--delay", "0"};
    std::string burst;
    // Eight copies of the 26 letters make 208 characters, which give 416 press and release events
    // with no delay between them.
    for (int i = 0; i < 8; ++i)
        burst += text;
    args << QString::fromStdString(burst);
    x_.Xdotool(args);
    const auto events = got_.WaitFor(2 * burst.size());
    ASSERT_EQ(events.size(), 2 * burst.size());
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_GE(events[i].time, events[i - 1].time);
    const auto keys = Keys(events);
    EXPECT_EQ(keys[0].first, 16u); // q
    EXPECT_EQ(keys[2].first, 17u); // w
    for (size_t i = 0; i < burst.size(); ++i) {
        EXPECT_TRUE(keys[2 * i].second);
        EXPECT_EQ(keys[2 * i].first, keys[2 * i + 1].first);
        // The burst repeats every 26 letters, which is 52 key events, so entry 2i must match entry
        // 2i+52, wrapping modulo 416. For example, i = 200 gives (400+52) % 416 = 36, which is i =
        // 18, the same letter seven copies earlier.
        EXPECT_EQ(keys[2 * i].first, keys[(2 * i + 2 * text.size()) % keys.size()].first);
    }
}

// Checks in three steps. Before the capture the other window gets the key. While capturing with a
// grab it gets none and the capture sees a press and a release. After Stop it gets the key again.
TEST_F(InputCaptureTest, TheGrabKeepsKeysFromOtherProgramsOnlyWhileCapturing) {
    OtherClient other(x_.display());
    ASSERT_TRUE(other.display());
    x_.Xdotool({"key", "b"});
    ASSERT_EQ(other.KeyPresses(), 1);

    ASSERT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::Started);
    x_.Xdotool({"key", "b"});
    EXPECT_EQ(other.KeyPresses(), 0);
    EXPECT_EQ(Keys(got_.WaitFor(2)).size(), 2u);

    capture_.Stop();
    x_.Xdotool({"key", "b"});
    EXPECT_EQ(other.KeyPresses(), 1);
}

TEST_F(InputCaptureTest, AGrabHeldElsewhereStopsTheStart) {
    OtherClient other(x_.display());
    ASSERT_TRUE(other.display());
    // Another client holds the keyboard grab, so a start that asks for a grab must be refused and
    // leave the capture stopped.
    ASSERT_EQ(XGrabKeyboard(other.display(), DefaultRootWindow(other.display()), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(other.display(), False);
    EXPECT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::GrabRefused);
    EXPECT_FALSE(capture_.Running());
    // Without a grab the capture still sees the keys.
    EXPECT_EQ(capture_.Start(got_.Sink(), false, x_.display()), CaptureStart::Started);
}

TEST_F(InputCaptureTest, EscapeHeldForASecondIsSignalledOnce) {
    ASSERT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::Started);
    x_.Xdotool({"key", "Escape"}); // a tap is only a key
    // A tap followed by a 1.4 s hold should give five events: the tap's press and release, the
    // hold's press and release, and one EscapeHeld.
    x_.Xdotool({"keydown", "Escape", "sleep", "1.4", "keyup", "Escape"});
    const auto events = got_.WaitFor(5);
    int held = 0;
    for (const auto& e : events)
        held += e.kind == Kind::EscapeHeld;
    EXPECT_EQ(held, 1);
    // The tap's press comes first; the tap on its own produces no EscapeHeld.
    EXPECT_EQ(Keys(events).front(), (std::pair<uint32_t, bool>{InputCapture::kEscapeKey, true}));
}

TEST_F(InputCaptureTest, ALostDisplayEndsTheCaptureAndNotTheProgram) {
    ASSERT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::Started);
    // Killing the server mid-capture must give exactly one Lost event. Once the server is gone, a
    // new Start reports NoDisplay.
    x_.Kill();
    const auto events = got_.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Lost);
    EXPECT_TRUE(capture_.Lost());
    capture_.Stop();
    EXPECT_EQ(capture_.Start(got_.Sink(), true, x_.display()), CaptureStart::NoDisplay);
}

TEST(InputCapture, NoDisplayAndWayland) {
    InputCapture capture;
    // No server runs on ":9999", so the start fails with NoDisplay.
    EXPECT_EQ(capture.Start([](const CapturedInput&) {}, true, ":9999"), CaptureStart::NoDisplay);
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(InputCapture::OnWayland());
    // With WAYLAND_DISPLAY set and no display argument, Start reports Wayland.
    EXPECT_EQ(capture.Start([](const CapturedInput&) {}, true), CaptureStart::Wayland);
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(capture.Running());
}

} // namespace
} // namespace talonyx
