// Recording macros from real X input: a private Xvfb display, the main window on it, the macro page of
// the emulated keyboard driven by control name, and keys and clicks made by xdotool.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app/macro_action_model.h"
#include "app/macro_control.h"
#include "app/main_messages.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/keyboard_device.h"
#include "ui/controls.h"
#include "ui/language.h"
#include "ui/popup_menu.h"

#include <X11/Xlib.h>

namespace talonyx::test {
namespace {

// An X server for this test program, started before the application object so that it runs on it.
class PrivateDisplay {
public:
    // Runs once per process, at static initialisation. When no usable server is found, the
    // environment is left alone and the fixture skips every test.
    PrivateDisplay() {
        // Listing the tests needs no display.
        std::ifstream self("/proc/self/cmdline");
        // Arguments in this file are separated by NUL bytes; a substring search finds the flag
        // regardless.
        const std::string args((std::istreambuf_iterator<char>(self)), {});
        if (args.find("--gtest_list_tests") != std::string::npos) return;
        // Servers started at the same moment by tests run in parallel may pick the same number; the
        // loser is tried again.
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt)
            Start();
        // Without a server nothing changes. Otherwise DISPLAY names the private server, the
        // Wayland variable is dropped so it cannot be picked instead, and the program's test
        // platform variable is set to xcb.
        if (display_.empty()) return;
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("TALONYX_TEST_PLATFORM", "xcb", 1);
    }
    // Starts one Xvfb and stores its display name once a client can connect. On any failure
    // display_ stays empty and pid_ ends at -1, so the constructor can simply call again.
    void Start() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // In the child, PR_SET_PDEATHSIG sends the server SIGTERM if this process dies without
        // running the destructor. -displayfd makes Xvfb choose a free display number and write it
        // to the pipe. Exit code 127 marks a failed exec.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The zeroed buffer keeps one byte spare. The name is the n bytes read with a colon in
        // front and trailing newlines stripped; a failed fork skips the read.
        char buffer[16] = {};
        const ssize_t n = pid_ > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
        ::close(fds[0]);
        std::string name = n > 0 ? ":" + std::string(buffer, static_cast<size_t>(n)) : std::string();
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        // Connecting proves the server accepts clients under that name, not just that it printed
        // one; the probe connection is closed at once.
        if (::Display* probe = name.empty() ? nullptr : XOpenDisplay(name.c_str())) {
            XCloseDisplay(probe);
            display_ = name;
            return;
        }
        // A server that failed the probe is stopped and reaped, so a retry leaves no stray
        // process.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A function-local static shared by every test. The initialiser of kDisplayStarted below is what
// starts it before main.
const PrivateDisplay& Display() {
    static PrivateDisplay display;
    return display;
}
// Before main: the application object is made by a test environment, on this display.
const bool kDisplayStarted = !Display().name().empty();

// xdotool on the display, while the program's event loop goes on.
void Xdotool(const QStringList& args) {
    QProcess tool;
    tool.start("xdotool", args);
    // Neither wait's result is checked; a tool that fails shows up in the calling test's own waits
    // for rows or text.
    tool.waitForStarted(5000);
    WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, 15000);
}

// Another program's window with the keyboard focus, counting the keys it receives.
class OtherClient {
public:
    // Opens its own X connection, separate from the program's, and maps a small raised window that
    // selects only key presses. XSync makes the server act on these requests before the
    // constructor returns.
    OtherClient() : display_(XOpenDisplay(Display().name().c_str())) {
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 900, 800, 50, 50, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    void Focus() {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    // Waits a fixed 400 ms, since the condition is never true, then drains the queue and counts
    // KeyPress events received since the previous call.
    int KeyPresses() {
        WaitUntil([] { return false; }, 400);
        XSync(display_, False);
        int presses = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            presses += event.type == KeyPress;
        }
        return presses;
    }
    bool valid() const { return display_ != nullptr; }

private:
    ::Display* display_ = nullptr;
    Window window_ = 0;
};

// Each test drives the real main window with an emulated keyboard plugged in, on its macro page,
// with one new macro selected as index 0.
class MacroRecording : public ConnectionFixture {
protected:
    void SetUp() override {
        // xdotool and the X focus checks need the private X server, so tests are skipped without
        // it or when Qt runs on another platform.
        if (!kDisplayStarted || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no private X display";
        ConnectionFixture::SetUp();
        window = MakeShown();
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        keyboard->SetDefaultDataFolder(SourceFolder("DefaultData"));
        usb = emulator_.Plug(emu::EmuKind::Keyboard, "kb");
        ASSERT_TRUE(WaitUntil([&] { return Shown(*window, kKeyboardEntry); }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return keyboard->DeviceKeyCount() > 0; }, 5000));
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        // The keyboard's page is found in the stacked widget at its entry's page index, and the
        // macro editor is taken from that page.
        page = qobject_cast<CDevicePageUI*>(pages->widget(Entry(*window, kKeyboardEntry)->PageIndex()));
        ASSERT_NE(page, nullptr);
        editor = page->MacroControl();
        ASSERT_NE(editor, nullptr);
        CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
        Click("macro_Op_tab");
        Click("macro_btn_name_add");
        ASSERT_EQ(editor->GetSelectedMacroIndex(), 0);
    }
    void Click(const char* name) const {
        auto* button = FindSubControl<QAbstractButton>(window.get(), QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    void MenuItem(const char* name) const {
        MenuItemRecord item{QString::fromLatin1(name), {}, {}, false};
        // The message carries the address of a local record, which lives only until this call
        // returns.
        window->SendMessage(msg::kMenuClick, reinterpret_cast<WParam>(&item), 0);
    }
    bool Rows(size_t n) const {
        // Waits up to 8 s for at least n rows, then demands exactly n, so any extra row such as a
        // key repeat fails the check.
        return WaitUntil([&] { return editor->Events().size() >= n; }, 8000) && editor->Events().size() == n;
    }
    std::vector<MacroEvent> Saved() const { return editor->Store().Events(0); }
    void TearDown() override { CLanguage::Instance().Clear(); }

    std::unique_ptr<CMainWnd> window;
    std::shared_ptr<emu::UsbDevice> usb;
    CTirevaleKeyboardDevice* keyboard = nullptr;
    CDevicePageUI* page = nullptr;
    CMacroControlUI* editor = nullptr;
};

TEST_F(MacroRecording, KeysAndClicksWithRecordedFixedAndNoDelays) {
    Click("macro_btn_starredio");
    ASSERT_TRUE(editor->Recording());
    EXPECT_FALSE(window->FindControl(QStringLiteral("device_select_layout"))->isEnabled());
    Xdotool({"key", "a", "sleep", "0.3", "key", "b", "sleep", "0.2", "mousemove", "20", "20", "click", "3"});
    ASSERT_TRUE(Rows(6));
    Click("macro_btn_stopredio");
    EXPECT_FALSE(editor->Recording());
    EXPECT_TRUE(window->FindControl(QStringLiteral("device_select_layout"))->isEnabled());
    const auto rows = Saved();
    ASSERT_EQ(rows.size(), 6u) << "saved at stop";
    const std::vector<std::tuple<bool, int, int>> expected = {{true, 10, 0x04}, {false, 10, 0x04},
                                                              {true, 10, 0x05}, {false, 10, 0x05},
                                                              {true, 1, 0x02},  {false, 1, 0x02}};
    // Keys a and b become type 10 rows with 0x04 and 0x05, and xdotool's button 3 becomes a type 1
    // row with 0x02. Each row's action text matches its down flag.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::make_tuple(rows[i].down, rows[i].type, rows[i].button), expected[i]) << i;
        const QModelIndex index = editor->Model().index(static_cast<int>(i), 0);
        EXPECT_EQ(index.data(CMacroActionModel::kActionRole).toString(), rows[i].down ? "down" : "up");
    }
    // The pauses made: 300 ms after the first key's release, 200 ms after the second's.
    EXPECT_NEAR(rows[1].delay, 300, 60);
    // The 60 ms tolerance absorbs xdotool and scheduling jitter. The last row has nothing after
    // it, so its delay is exactly 0.
    EXPECT_NEAR(rows[3].delay, 200, 60);
    EXPECT_EQ(rows[5].delay, 0);

    // Fixed delays, inserted after the selected row 1.
    FindSubControl<QCheckBox>(window.get(), QStringLiteral("macro_check_time"))->setChecked(true);
    FindSubControl<QLineEdit>(window.get(), QStringLiteral("macro_fixed_time_edit"))->setText("120");
    editor->SelectRow(1);
    // This menu item starts recording after the selected row with the fixed delay, without the
    // start button.
    MenuItem("redio_later_record_time");
    ASSERT_TRUE(editor->Recording());
    Xdotool({"key", "c"});
    ASSERT_TRUE(Rows(8));
    Click("macro_btn_stopredio");
    auto after = Saved();
    // Row 1 now comes before the inserted c rows and also takes the fixed 120. b's press moves
    // from row 2 to row 4.
    EXPECT_EQ(after[1].delay, 120);
    EXPECT_EQ(std::make_tuple(after[2].button, after[2].down, after[2].delay),
              std::make_tuple(0x06, true, 120));
    EXPECT_EQ(std::make_tuple(after[3].button, after[3].down, after[3].delay),
              std::make_tuple(0x06, false, 120));
    EXPECT_EQ(after[4].button, 0x05);

    // No delays, before row 0; then the replacement of row 0's key.
    editor->SelectRow(0);
    // Recording before row 0 with delays ignored puts d's two rows on top with delay 0 and pushes
    // a's press to row 2.
    MenuItem("redio_previous_ignore_time");
    Xdotool({"key", "d"});
    ASSERT_TRUE(Rows(10));
    Click("macro_btn_stopredio");
    after = Saved();
    EXPECT_EQ(std::make_tuple(after[0].button, after[0].delay, after[1].button, after[1].delay),
              std::make_tuple(0x07, 0, 0x07, 0));
    EXPECT_EQ(after[2].button, 0x04);
    editor->SelectRow(0);
    // The edit item replaces the selected row with the next captured event instead of inserting,
    // so the count stays 10. The middle click becomes a pressed type 1 row with 0x04 and delay 0.
    MenuItem("macro_action_edit");
    Xdotool({"click", "2"});
    ASSERT_TRUE(WaitUntil([&] { return editor->Events()[0].type == 1; }, 8000));
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved()[0], (MacroEvent{true, 1, 0x04, 0}));
    EXPECT_EQ(Saved().size(), 10u);
}

TEST_F(MacroRecording, AHeldKeyIsOnePressAndOtherProgramsGetNoKeysMeanwhile) {
    OtherClient other;
    ASSERT_TRUE(other.valid());
    Click("macro_btn_starredio");
    // The other window holds the focus while x is held for 0.8 s. It receives no key presses
    // during recording, and the held key's repeats add no rows.
    other.Focus();
    Xdotool({"keydown", "x", "sleep", "0.8", "keyup", "x"});
    ASSERT_TRUE(Rows(2));
    EXPECT_EQ(other.KeyPresses(), 0);
    Click("macro_btn_stopredio");
    other.Focus();
    // After stop, the same key reaches the other window again and adds no row to the macro.
    Xdotool({"key", "x"});
    EXPECT_EQ(other.KeyPresses(), 1);
    EXPECT_EQ(editor->Events().size(), 2u);
}

TEST_F(MacroRecording, EscapeHeldEndsTheRecording) {
    Click("macro_btn_starredio");
    // Escape is held for 1.3 s, and recording stops by itself without a stop click.
    Xdotool({"key", "a", "keydown", "Escape", "sleep", "1.3", "keyup", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return !editor->Recording(); }, 8000));
    const auto rows = Saved();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].button, 0x04);
    // Only a pressed row with 0x29 is ruled out; the check allows for Escape's release being kept.
    for (const auto& row : rows)
        EXPECT_FALSE(row.down && row.button == 0x29) << "Escape's press is not kept";
}

TEST_F(MacroRecording, AFastBurstLosesNothing) {
    Click("macro_btn_starredio");
    // 156 letters typed 1 ms apart must give 312 rows, with each press carrying 0x04 plus the
    // letter's offset from a.
    const QString burst = QStringLiteral("abcdefghijklmnopqrstuvwxyz").repeated(6);
    Xdotool({"type", "--delay", "1", burst});
    ASSERT_TRUE(Rows(2 * static_cast<size_t>(burst.size())));
    Click("macro_btn_stopredio");
    const auto rows = Saved();
    for (qsizetype i = 0; i < burst.size(); ++i) {
        EXPECT_EQ(rows[2 * static_cast<size_t>(i)].button, 0x04 + (burst[i].unicode() - 'a')) << i;
        EXPECT_TRUE(rows[2 * static_cast<size_t>(i)].down);
    }
}

TEST_F(MacroRecording, TheKeyPageCapturesThroughTheSameLayer) {
    // The text field on the key settings page captures through the same recording layer. The test
    // makes the window active and focuses the field first.
    Click("key_Op_tab");
    Click((QStringLiteral("key_") + QString::number(10)).toLatin1().constData());
    auto* edit = FindSubControl<QLineEdit>(window.get(), QStringLiteral("keyset_keyboard_text_edit"));
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }, 3000));
    // Right Alt chooses the Alt option, B the key.
    Xdotool({"key", "Alt_R", "key", "b"});
    ASSERT_TRUE(WaitUntil([&] { return !edit->text().isEmpty(); }, 8000));
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
    EXPECT_TRUE(IsSelected(FindSubControl(window.get(), QStringLiteral("key_ComBox_check_3"))));
    // The focus is moved away, and the test confirms it has gone before ending.
    edit->clearFocus();
    ASSERT_TRUE(WaitUntil([&] { return !edit->hasFocus(); }, 3000));
}

} // namespace
} // namespace talonyx::test
