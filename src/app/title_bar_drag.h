#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace talonyx {

// Moves a frameless window when the user drags its title bar: through the window manager where
// there is one, else by following the mouse.
class TitleBarDrag : public QObject {
public:
    TitleBarDrag(QWidget* titleBar, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPoint grabOffset_;
    bool following_ = false;
};

} // namespace talonyx
