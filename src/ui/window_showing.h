#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace talonyx {

// Whether the user can see anything of `window` (a top-level widget): shown, not minimised, and
// mapped and exposed on the display. A window hidden to the tray, iconified, unmapped or fully covered
// (where the display server reports that) shows nothing, so nothing needs to be painted for it.
bool WindowShowing(const QWidget* window);

// Follows WindowShowing of a top-level widget and emits Changed when it flips.
class WindowShowingWatch : public QObject {
    Q_OBJECT
public:
    explicit WindowShowingWatch(QWidget* window);
    bool Showing() const { return showing_; }

signals:
    void Changed(bool showing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchHandle();
    void Update();

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    bool showing_ = false;
};

} // namespace talonyx
