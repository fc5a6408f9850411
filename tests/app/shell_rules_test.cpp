#include <gtest/gtest.h>

#include "app/fit_to_monitor.h"
#include "app/tray_behaviour.h"
#include "ui/popup_menu.h"

namespace talonyx {
namespace {

TEST(FitToMonitor, LargeMonitorsGet144DpiAndTheWindowGrowsWithIt) {
    struct Case {
        QSize monitor;
        int dpi;
        QSize window;
    };
    const Case cases[] = {
        {{1920, 1080}, 144, {1500, 960}}, {{1366, 768}, 96, {1000, 640}}, {{2560, 1440}, 144, {1500, 960}},
        {{1500, 1080}, 96, {1000, 640}},  {{1920, 960}, 96, {1000, 640}}, {{1501, 961}, 144, {1500, 960}},
        {{0, 0}, 96, {1000, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor.width() << "x" << c.monitor.height());
        const MonitorFit fit = FitToMonitorSize(c.monitor);
        EXPECT_EQ(fit.dpi, c.dpi);
        EXPECT_EQ(fit.windowSize, c.window);
    }
}

TEST(TrayMenu, OpensAwayFromTheEdgeTheTrayIsOn) {
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(TrayMenuAlign({1900, 1070}, screen), kMenuAlignRight | kMenuAlignBottom); // bottom-right panel
    EXPECT_EQ(TrayMenuAlign({1900, 5}, screen), kMenuAlignRight | kMenuAlignTop);       // top bar
    EXPECT_EQ(TrayMenuAlign({5, 1070}, screen), kMenuAlignLeft | kMenuAlignBottom);
    EXPECT_EQ(TrayMenuAlign({5, 5}, QRect()), kMenuAlignLeft | kMenuAlignTop);
}

} // namespace
} // namespace talonyx
