#include "ui/window_showing.h"

#include <QEvent>
#include <QWindow>

namespace talonyx {

bool WindowShowing(const QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized()) return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed();
}

WindowShowingWatch::WindowShowingWatch(QWidget* window) : QObject(window), window_(window) {
    if (!window) return;
    window->installEventFilter(this);
    WatchHandle();
    showing_ = WindowShowing(window);
}

// The native window comes and goes with the widget's; expose events reach only the native window.
void WindowShowingWatch::WatchHandle() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_) handle_->installEventFilter(this);
}

bool WindowShowingWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WinIdChange:
    case QEvent::Expose:
        if (watched == window_) WatchHandle();
        // After the base has handled the event: the state it reports is the new one by then.
        QMetaObject::invokeMethod(this, &WindowShowingWatch::Update, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowShowingWatch::Update() {
    const bool showing = WindowShowing(window_);
    if (showing == showing_) return;
    showing_ = showing;
    emit Changed(showing);
}

} // namespace talonyx
