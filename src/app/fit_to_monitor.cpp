/*
 * Chooses a DPI and window sizes for a work area, and places a window frame inside a work area;
 * both functions depend only on their arguments.
 */
#include "app/fit_to_monitor.h"

#include <algorithm>

#include "ui/dpi.h"

namespace talonyx {

namespace {
QSize ScaledWithin(QSize size, int dpi, QSize area) {
    const QSize scaled(ScaleForDpi(size.width(), dpi), ScaleForDpi(size.height(), dpi));
    // A screen that reports no size gets the design's own.
    return area.isEmpty() ? scaled : scaled.boundedTo(area);
}
} // namespace

MonitorFit FitToMonitorSize(QSize area) {
    // For example, a 1920 x 1040 area passes both tests and gets 144.
    const int dpi = (area.width() > 1500 && area.height() > 960) ? 144 : kDefaultDpi;
    return {dpi, ScaledWithin(kMainWindowDesignSize, dpi, area),
            ScaledWithin(kMainWindowMinimumSize, dpi, area)};
}

QRect PlaceInArea(const QRect& frame, const QRect& area) {
    if (!area.isValid()) return frame;
    QRect placed = frame;
    placed.moveCenter(area.center());
    // A frame larger than the area is pinned to its left edge (and below, its top edge) instead of
    // staying centred past it.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - placed.height() + 1)));
    return placed;
}

} // namespace talonyx
