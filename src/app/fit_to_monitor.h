#pragma once
#include <QSize>

namespace talonyx {

// The main window is designed at 1000 x 640 for 96 DPI; a monitor with room for half as much again
// shows it at 144.
inline constexpr QSize kMainWindowDesignSize{1000, 640};

struct MonitorFit {
    int dpi;
    QSize windowSize;
};

// The DPI and window size for a monitor of `monitor` pixels: 144 when it is wider than 1500 and
// taller than 960, else 96.
MonitorFit FitToMonitorSize(QSize monitor);

} // namespace talonyx
