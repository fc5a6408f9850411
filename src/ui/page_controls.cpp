/*
 * Registers the program's page controls with the control factory from one table, under both their
 * layout names and their class names. A layout builder can then create a control from either
 * spelling.
 */
#include "ui/page_controls.h"

#include "ui/bar_display.h"
#include "ui/chart_view.h"
#include "ui/circle_progress.h"
#include "ui/device_key_button.h"
#include "ui/hand_img_button.h"
#include "ui/hand_img_select_button.h"
#include "ui/power_widget.h"
#include "ui/radio_macro_button.h"
#include "ui/select_panel.h"
#include "ui/wnd_ui.h"

namespace talonyx {

namespace {
// Gives one creator per class as a plain function pointer, which the constexpr table can hold.
template <class Control> QWidget* Make(QWidget* parent) {
    return new Control(parent);
}

struct PageControl {
    const char* layoutName;
    const char* className;
    QWidget* (*create)(QWidget* parent);
};

// Each row holds the layout name, the class name and the creator, so a new control needs only one
// row here.
constexpr PageControl kPageControls[] = {
    {"DeviceKeyButton", "CDeviceKeyButtonUI", &Make<CDeviceKeyButtonUI>},
    {"SelectPanel", "CSelectPanelUI", &Make<CSelectPanelUI>},
    {"CircleProgress", "CCircleProgressUI", &Make<CCircleProgressUI>},
    {"HandImgButton", "CHandImgButtonUI", &Make<CHandImgButtonUI>},
    {"HandImgSelectButton", "CHandImgSelectButtonUI", &Make<CHandImgSelectButtonUI>},
    {"RedioMacroButton", "CRedioMacroButtonUI", &Make<CRedioMacroButtonUI>},
    {"Wnd", "CWndUI", &Make<CWndUI>},
    {"ZezezEzadev", "CZezezEzadevUI", &Make<CZezezEzadevUI>},
    {"ChartView", "CChartViewUI", &Make<CChartViewUI>},
    {"MpDevicePower", "CMpDevicePowerUI", &Make<CMpDevicePowerUI>},
};
} // namespace

void RegisterPageControls(CControlFactory& factory) {
    for (const PageControl& control : kPageControls) {
        // Both names share one creator, so either name yields the same class.
        factory.Register(QString::fromLatin1(control.layoutName), control.create);
        factory.Register(QString::fromLatin1(control.className), control.create);
    }
}

} // namespace talonyx
