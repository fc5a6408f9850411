#include "app/device_hook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/app_log.h"

namespace talonyx {
namespace {

// X11 and Wayland key codes, as Qt reports them, are the Linux input codes moved up by 8.
constexpr quint32 kNativeKeyCodeOffset = 8;

uint32_t XButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    case Qt::BackButton:
        return 8;
    case Qt::ForwardButton:
        return 9;
    default:
        return 0;
    }
}

} // namespace

CDeviceHook::CDeviceHook(QObject* parent) : QObject(parent) {}

CDeviceHook::~CDeviceHook() {
    Uninstall();
}

CaptureStart CDeviceHook::Install(int mode, Handler handler) {
    Uninstall();
    const uint64_t generation = ++generation_;
    handler_ = std::move(handler);
    const CaptureStart started = capture_.Start(
        [this, generation](const CapturedInput& input) {
            // The capture thread hands each event over and goes back to waiting.
            QMetaObject::invokeMethod(
                this, [this, input, generation] { Deliver(input, generation); }, Qt::QueuedConnection);
        },
        true, display_);
    if (started == CaptureStart::Wayland) {
        windowOnly_ = true;
        qApp->installEventFilter(this);
    } else if (started != CaptureStart::Started) {
        qCWarning(lcApp) << "input capture did not start:" << InputCapture::Describe(started);
        handler_ = nullptr;
        return started;
    }
    mode_ = mode;
    return started;
}

void CDeviceHook::Uninstall() {
    ++generation_;
    capture_.Stop();
    if (windowOnly_) qApp->removeEventFilter(this);
    windowOnly_ = false;
    mode_ = 0;
    handler_ = nullptr;
}

void CDeviceHook::Deliver(const CapturedInput& input, uint64_t generation) {
    if (generation != generation_ || !handler_) return;
    // The handler may end the capture (Escape held, the stop button): keep it alive for the call.
    const Handler handler = handler_;
    handler(input);
}

bool CDeviceHook::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // One event reaches the filter once per widget it passes; take it at the window only.
        if (!watched->isWindowType()) return false;
        if (key->isAutoRepeat() || key->nativeScanCode() < kNativeKeyCodeOffset) return true;
        CapturedInput input{CapturedInput::Kind::Key,
                            event->type() == QEvent::KeyPress,
                            key->nativeScanCode() - kNativeKeyCodeOffset,
                            static_cast<uint32_t>(key->timestamp()),
                            0,
                            0};
        Deliver(input, generation_);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (!watched->isWindowType()) return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const uint32_t button = XButtonOf(mouse->button());
        if (button == 0) return false;
        const QPoint at = mouse->globalPosition().toPoint();
        Deliver({CapturedInput::Kind::Button, event->type() == QEvent::MouseButtonPress, button,
                 static_cast<uint32_t>(mouse->timestamp()), at.x(), at.y()},
                generation_);
        return false; // the stop button must still work
    }
    default:
        return false;
    }
}

} // namespace talonyx
