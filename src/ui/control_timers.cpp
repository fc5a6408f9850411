/*
 * Gives a control numbered timers, kept as QTimer children named after their id, so each id has at
 * most one timer per control and deleting the control deletes them. SetTimer reuses or creates
 * that child; the kill calls retire it.
 */
#include "ui/control_timers.h"

#include <algorithm>
#include <climits>

#include <QThread>
#include <QTimer>

#include "ui/controls.h"
#include "ui/resources.h"
#include "ui/ui_types.h"

namespace talonyx {

namespace {
constexpr unsigned kMinimumIntervalMs = 10;

QString TimerName(unsigned id) {
    return QStringLiteral("_talonyx_timer_%1").arg(id);
}

QTimer* FindTimer(const QWidget* control, unsigned id) {
    // Only direct children match, so a child widget's timers are never found.
    return control ? control->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly) : nullptr;
}

void Retire(QTimer* timer) {
    timer->stop();
    timer->disconnect();
    // Clearing the name hides the timer from FindTimer at once, so a SetTimer with the same id
    // right after creates a new timer.
    timer->setObjectName(QString());
    // The timer may be inside its own timeout emission.
    timer->deleteLater();
}
} // namespace

bool SetTimer(QWidget* control, unsigned id, unsigned intervalMs, TimerCallback callback) {
    if (!control) return false;
    if (QThread::currentThread() != control->thread()) {
        qCWarning(lcUi) << "SetTimer" << id << "on" << control->objectName() << "from another thread refused";
        return false;
    }
    QTimer* timer = FindTimer(control, id);
    if (timer) {
        // Dropping the old connection keeps the previous callback from also firing after the
        // restart.
        timer->disconnect();
    } else {
        timer = new QTimer(control);
        timer->setObjectName(TimerName(id));
    }
    QObject::connect(timer, &QTimer::timeout, control, [control, id, callback = std::move(callback)] {
        if (callback)
            callback(control, id);
        else
            SendNotify(control, QString::fromLatin1(notify::kTimer), id, 0);
    });
    // Example: 0 ms becomes 10 ms, and values above INT_MAX are capped because QTimer takes an
    // int.
    timer->start(static_cast<int>(std::clamp<unsigned>(intervalMs, kMinimumIntervalMs, INT_MAX)));
    return true;
}

bool KillTimer(QWidget* control, unsigned id) {
    QTimer* timer = FindTimer(control, id);
    if (!timer) return false;
    Retire(timer);
    return true;
}

void KillTimers(QWidget* control) {
    if (!control) return;
    for (QTimer* timer : control->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (timer->objectName().startsWith(QLatin1String("_talonyx_timer_"))) Retire(timer);
    }
}

bool HasTimer(const QWidget* control, unsigned id) {
    return FindTimer(control, id) != nullptr;
}

} // namespace talonyx
