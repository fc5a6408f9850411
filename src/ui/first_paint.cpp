#include "ui/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace talonyx {

namespace {

// Children of a window paint without the window itself getting a paint event, so the whole
// application's paints are watched until one of them belongs to the window.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> done)
        : QObject(window), window_(window), done_(std::move(done)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                auto done = std::move(done_);
                deleteLater();
                if (done) done();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> done_;
};

} // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> done) {
    if (window) new FirstPaintWatch(window, std::move(done)); // the window owns it
}

} // namespace talonyx
