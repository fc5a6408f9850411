#include "platform/input_capture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/platform_log.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace talonyx {
namespace {

// Xlib ends the process when a connection breaks unless the connection has an exit handler of its
// own; ours only lets the capture thread find out.
void KeepRunningOnLostDisplay(Display*, void* lost) {
    static_cast<std::atomic<bool>*>(lost)->store(true);
}

int IgnoreIOError(Display*) {
    return 0;
}

// X keycodes are evdev key codes plus this.
constexpr uint32_t kEvdevOffset = 8;

} // namespace

// Two connections: the server gives a client that grabs the keyboard none of the raw events it
// selected on the root window, so the grab is held by a second one.
struct InputCapture::Connection {
    Display* display = nullptr;
    Display* grab = nullptr;
    int xiOpcode = 0;
    ~Connection() {
        if (grab) XCloseDisplay(grab);
        if (display) XCloseDisplay(display);
    }
};

namespace {

Display* Open(const std::string& name, std::atomic<bool>* lost) {
    Display* d = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!d) return nullptr;
    XSetIOErrorExitHandler(d, KeepRunningOnLostDisplay, lost);
    // No child process may keep the connection, and with it the grab, alive.
    ::fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    return d;
}

// The grabbing connection gets the keys as core events; nobody wants them.
void Drain(Display* d) {
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
    }
}

} // namespace

InputCapture::InputCapture() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InputCapture::~InputCapture() {
    Stop();
    if (wake_ >= 0) ::close(wake_);
}

bool InputCapture::OnWayland() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

const char* InputCapture::Describe(CaptureStart result) {
    switch (result) {
    case CaptureStart::Started:
        return "started";
    case CaptureStart::Wayland:
        return "a Wayland session: input is taken inside the program's window only";
    case CaptureStart::NoDisplay:
        return "no X display";
    case CaptureStart::NoXInput:
        return "the X server has no XInput 2";
    case CaptureStart::GrabRefused:
        return "another program holds the keyboard";
    }
    return "";
}

bool InputCapture::Running() const {
    return thread_.joinable();
}

CaptureStart InputCapture::Start(Sink sink, bool grabKeyboard, const std::string& display) {
    Stop();
    if (display.empty() && OnWayland()) return CaptureStart::Wayland;
    if (wake_ < 0) return CaptureStart::NoDisplay;
    lost_ = false;
    XSetIOErrorHandler(IgnoreIOError);
    auto connection = std::make_unique<Connection>();
    connection->display = Open(display, &lost_);
    Display* d = connection->display;
    if (!d) return CaptureStart::NoDisplay;

    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(d, "XInputExtension", &connection->xiOpcode, &event, &error) ||
        XIQueryVersion(d, &major, &minor) != Success)
        return CaptureStart::NoXInput;

    const Window root = DefaultRootWindow(d);
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XISetMask(bits.data(), XI_RawButtonPress);
    XISetMask(bits.data(), XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(d, root, &mask, 1);
    XSync(d, False);
    if (grabKeyboard) {
        connection->grab = Open(display, &lost_);
        Display* g = connection->grab;
        if (!g) return CaptureStart::NoDisplay;
        if (XGrabKeyboard(g, DefaultRootWindow(g), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
            GrabSuccess)
            return CaptureStart::GrabRefused;
        XSync(g, False);
    }
    if (lost_) return CaptureStart::NoDisplay;

    eventfd_t drained = 0;
    ::eventfd_read(wake_, &drained);
    connection_ = std::move(connection);
    sink_ = std::move(sink);
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    return CaptureStart::Started;
}

void InputCapture::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    ::eventfd_write(wake_, 1);
    thread_.join();
    thread_ = {};
    sink_ = nullptr;
}

void InputCapture::Run(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    Display* d = connection_->display;
    // When Escape went down; the epoch while it is up.
    Clock::time_point escapeDown{};
    bool escapeSent = false;

    const auto handle = [&](XEvent& event) {
        if (event.type != GenericEvent || event.xcookie.extension != connection_->xiOpcode) return;
        if (!XGetEventData(d, &event.xcookie)) return;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        CapturedInput input;
        input.time = static_cast<uint32_t>(raw->time);
        switch (raw->evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
            input.kind = CapturedInput::Kind::Key;
            input.down = raw->evtype == XI_RawKeyPress;
            input.code = raw->detail >= static_cast<int>(kEvdevOffset) ? raw->detail - kEvdevOffset : 0;
            if (input.code == kEscapeKey) {
                if (!input.down) {
                    escapeDown = {};
                } else if (escapeDown == Clock::time_point{}) {
                    escapeDown = Clock::now();
                    escapeSent = false;
                }
            }
            break;
        default: {
            input.kind = CapturedInput::Kind::Button;
            input.down = raw->evtype == XI_RawButtonPress;
            input.code = static_cast<uint32_t>(raw->detail);
            Window rootReturn = 0;
            Window child = 0;
            int wx = 0;
            int wy = 0;
            unsigned int buttons = 0;
            XQueryPointer(d, DefaultRootWindow(d), &rootReturn, &child, &input.x, &input.y, &wx, &wy,
                          &buttons);
            break;
        }
        }
        XFreeEventData(d, &event.xcookie);
        if (input.code != 0 && sink_) sink_(input);
    };

    Display* g = connection_->grab;
    while (!stop.stop_requested() && !lost_) {
        while (!lost_ && XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            handle(event);
        }
        if (g && !lost_) Drain(g);
        if (lost_) break;
        int timeout = -1;
        if (escapeDown != Clock::time_point{} && !escapeSent) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                escapeDown + std::chrono::milliseconds(kEscapeHoldMs) - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        std::array<pollfd, 3> fds{pollfd{ConnectionNumber(d), POLLIN, 0}, pollfd{wake_, POLLIN, 0},
                                  pollfd{g ? ConnectionNumber(g) : -1, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) break;
        if ((fds[0].revents | fds[2].revents) & (POLLHUP | POLLERR | POLLNVAL)) {
            lost_ = true;
            break;
        }
        if (ready == 0 && escapeDown != Clock::time_point{} && !escapeSent) {
            escapeSent = true;
            if (sink_) sink_({CapturedInput::Kind::EscapeHeld, true, kEscapeKey, 0, 0, 0});
        }
    }
    if (lost_) {
        // The server is gone, and the grab with it.
        qCWarning(lcPlatform) << "input capture: the X display went away";
        if (sink_) sink_({CapturedInput::Kind::Lost, false, 0, 0, 0, 0});
    } else if (g) {
        XUngrabKeyboard(g, CurrentTime);
        XFlush(g);
    }
    connection_.reset();
}

} // namespace talonyx
