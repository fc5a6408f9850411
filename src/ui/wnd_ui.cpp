#include "ui/wnd_ui.h"

namespace talonyx {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent) {}

void CWndUI::Attach(QWidget* window) {
    if (window == attached_) return;
    if (attached_) {
        attached_->hide();
        attached_->setParent(nullptr);
    }
    attached_ = window;
    if (!window) return;
    // As a child the window follows every move of the control and of the containers around it,
    // and Qt shows and hides it with the control.
    window->setParent(this);
    window->setGeometry(rect());
    window->show();
}

void CWndUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (attached_) attached_->setGeometry(rect());
}

} // namespace talonyx
