#pragma once
#include <functional>

#include <QWidget>

namespace talonyx {

// Timers owned by a control: they die with it. Without a callback each expiry sends the control's
// window a "timer" notification with the id in wParam. Setting an id that runs restarts it with the
// new interval (and callback). Intervals under 10 ms are raised to 10 ms. UI thread only.
using TimerCallback = std::function<void(QWidget* control, unsigned id)>;

bool SetTimer(QWidget* control, unsigned id, unsigned intervalMs, TimerCallback callback = {});
// False when the control has no such timer. Safe from inside the timer's own expiry.
bool KillTimer(QWidget* control, unsigned id);
void KillTimers(QWidget* control);
bool HasTimer(const QWidget* control, unsigned id);

} // namespace talonyx
