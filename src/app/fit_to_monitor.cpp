#include "app/fit_to_monitor.h"

#include "ui/dpi.h"

namespace talonyx {

MonitorFit FitToMonitorSize(QSize monitor) {
    const int dpi = (monitor.width() > 1500 && monitor.height() > 960) ? 144 : kDefaultDpi;
    return {
        dpi,
        {ScaleForDpi(kMainWindowDesignSize.width(), dpi), ScaleForDpi(kMainWindowDesignSize.height(), dpi)}};
}

} // namespace talonyx
