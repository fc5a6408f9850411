/*
 * Checks the pure window rules with fixed geometries and exact expected results: the DPI and the
 * window and minimum sizes chosen for a monitor's work area, where a window is placed inside a
 * work area, and which corner a tray menu opens from for a given click point.
 */
#include <gtest/gtest.h>

#include "app/fit_to_monitor.h"
#include "app/tray_behaviour.h"
#include "ui/popup_menu.h"

namespace talonyx {
namespace {

// The 144 DPI layout is expected only when the area exceeds 1500 x 960 in both directions: 1501 x
// 961 gets it, but 1500 x 1080 stays at 96. Smaller areas clip the window, as 1024 x 576 gives
// 1000 x 576. The minimum drops only once the area is below it (640 x 360). An empty area falls
// back to the 96 DPI sizes.
TEST(FitToMonitor, TheWindowFitsTheWorkAreaAndGrowsOnLargeOnes) {
    struct Case {
        QSize area;
        int dpi;
        QSize window;
        QSize minimum;
    };
    const Case cases[] = {
        {{1920, 1040}, 144, {1500, 960}, {1140, 720}}, {{1366, 728}, 96, {1000, 640}, {760, 480}},
        {{1500, 1080}, 96, {1000, 640}, {760, 480}},   {{1501, 961}, 144, {1500, 960}, {1140, 720}},
        {{1024, 576}, 96, {1000, 576}, {760, 480}}, // 1024 x 600 less a panel
        {{853, 573}, 96, {853, 573}, {760, 480}},   // 1280 x 900 at 150 %
        {{640, 360}, 96, {640, 360}, {640, 360}},   // 1280 x 720 at 200 %
        {{0, 0}, 96, {1000, 640}, {760, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        const MonitorFit fit = FitToMonitorSize(c.area);
        EXPECT_EQ(fit.dpi, c.dpi);
        EXPECT_EQ(fit.windowSize, c.window);
        EXPECT_EQ(fit.minimumSize, c.minimum);
    }
}

TEST(FitToMonitor, AWindowIsPlacedInsideTheWorkArea) {
    const QRect area(0, 24, 1024, 576); // a top panel of 24 pixels
    // Centred on each axis inside the area: x = (1024 - 1000) / 2 = 12, and for 800 x 400, y = 24
    // + (576 - 400) / 2 = 112.
    EXPECT_EQ(PlaceInArea(QRect(0, 0, 1000, 576), area), QRect(12, 24, 1000, 576));
    EXPECT_EQ(PlaceInArea(QRect(0, 0, 800, 400), area), QRect(112, 112, 800, 400));
    // Larger than the area: the title bar and the left edge stay on it.
    EXPECT_EQ(PlaceInArea(QRect(0, 0, 1100, 700), area).topLeft(), QPoint(0, 24));
    // A monitor whose origin is not at zero: the result must land within it, so placement is
    // relative to the area's origin.
    const QRect second(1920, 0, 1280, 1024);
    EXPECT_TRUE(second.contains(PlaceInArea(QRect(0, 0, 1000, 640), second)));
}

// Near the right or bottom edge the menu aligns to that edge. An empty screen rectangle gives left
// and top.
TEST(TrayMenu, OpensAwayFromTheEdgeTheTrayIsOn) {
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(TrayMenuAlign({1900, 1070}, screen), kMenuAlignRight | kMenuAlignBottom); // bottom-right panel
    EXPECT_EQ(TrayMenuAlign({1900, 5}, screen), kMenuAlignRight | kMenuAlignTop);       // top bar
    EXPECT_EQ(TrayMenuAlign({5, 1070}, screen), kMenuAlignLeft | kMenuAlignBottom);
    EXPECT_EQ(TrayMenuAlign({5, 5}, QRect()), kMenuAlignLeft | kMenuAlignTop);
}

} // namespace
} // namespace talonyx
