#pragma once
#include <QPointer>
#include <QWidget>

namespace talonyx {

// A place holder for a window made elsewhere (a video surface, another process's window wrapped
// with QWidget::createWindowContainer). The attached window becomes the control's child and
// covers it, so it moves, resizes, shows and hides with the control.
class CWndUI : public QWidget {
    Q_OBJECT
public:
    explicit CWndUI(QWidget* parent = nullptr);

    // Takes `window` in place of the one attached before (which is handed back to no parent and
    // hidden); null detaches.
    void Attach(QWidget* window);
    QWidget* Attached() const { return attached_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> attached_;
};

} // namespace talonyx
