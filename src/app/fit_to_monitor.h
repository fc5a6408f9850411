#pragma once
#include <QRect>
#include <QSize>

namespace talonyx {

// The main window is designed at 1000 x 640 for 96 DPI; a work area with room for half as much again
// shows it at 144.
inline constexpr QSize kMainWindowDesignSize{1000, 640};
// Below this (at 96 DPI) the pages stop shrinking and scroll instead: a 1024 x 600 screen, or a
// 1280 x 900 one at 150 % scaling, still shows the whole window.
inline constexpr QSize kMainWindowMinimumSize{760, 480};

struct MonitorFit {
    int dpi;
    QSize windowSize;
    QSize minimumSize;
};

// The DPI and window sizes for a work area (the screen less its panels) of `area` pixels: 144 when it
// is wider than 1500 and taller than 960, else 96. Neither size is larger than the work area.
MonitorFit FitToMonitorSize(QSize area);

// Where a window of `frame`'s size goes: centred on `area`, and moved into it where it would stick
// out, so its title bar is never off-screen.
QRect PlaceInArea(const QRect& frame, const QRect& area);

} // namespace talonyx
