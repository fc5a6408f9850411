/*
 * Event filter on the title bar that moves the window it was given. A left press first asks the
 * window system to run the move. When that is refused, the filter remembers the press point
 * relative to the window's top-left and moves the window with each mouse move until release.
 */
#include "app/title_bar_drag.h"

#include <QMouseEvent>
#include <QWindow>

namespace talonyx {

TitleBarDrag::TitleBarDrag(QWidget* titleBar, QWidget* window) : QObject(titleBar), window_(window) {
    titleBar->installEventFilter(this);
}

bool TitleBarDrag::eventFilter(QObject* watched, QEvent* event) {
    // The window is held by a QPointer, so once it is destroyed every event passes through
    // untouched.
    if (!window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        QWindow* handle = window_->windowHandle();
        if (handle && handle->startSystemMove()) return true;
        grabOffset_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        following_ = true;
        return true;
    }
    case QEvent::MouseMove:
        if (!following_) break;
        window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabOffset_);
        return true;
    case QEvent::MouseButtonRelease:
        following_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace talonyx
