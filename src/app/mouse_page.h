#pragma once
#include <QRgb>

#include "devices/device_page_binding.h"
#include "ui/ui_types.h"

class QWidget;

namespace talonyx {

class CDevicePageUI;
class CTirevaleUSBDevice;
class RoutingHost;

// The mouse page's performance area: five sensitivity stages (enable check, active-stage option,
// slider in steps, edit in counts per inch, colour), the report rate, pointer, wheel and double-click
// values, and the option bar that switches its function pages. Each operation finds its control by
// name below `page` and does nothing when it is missing.
class MousePerformancePage {
public:
    static constexpr int kStages = 5;

    MousePerformancePage(QWidget& page, const SensitivityScale& scale) : page_(page), scale_(scale) {}

    void Show(const MouseSettingsView& view);
    // Switching a stage on enables every enable check again; switching one off leaves the last
    // enabled stage's check disabled, so it cannot be switched off too.
    void SetStageEnabled(int n, bool on);
    bool IsStageEnabled(int n) const;
    void SelectStage(int n);
    // The slider shows `steps`, the edit its counts per inch; the active stage's enable check is
    // selected and disabled.
    void SetStageValue(int n, int steps, int activeStage);
    int GetStageSlider(int n) const;
    // The edit's counts per inch as steps ("" counts as 0).
    int GetStageEdit(int n) const;
    void SetStageColour(int n, QRgb colour);
    QRgb GetStageColour(int n) const;
    void SelectReportRate(int n);
    void SetScroll(bool byPage, int lines);
    // A page the layout does not have counts as page 0.
    void SelectFunctionPage(int n);

private:
    QWidget* Control(const char* prefix, int n = -1) const;

    QWidget& page_;
    SensitivityScale scale_;
};

// The mouse page's events ("DPI_*", "polling_rate_option_" N, the pointer, wheel and double-click
// controls, "mouse_device_seting_option_" N): each change is stored in the profile and saved; the
// sensitivity and report rate also go to the mouse.
void HandleMousePageEvent(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page,
                          const TNotifyUI& msg, int index);
// "DPI_color_option_" N: the colour picker for stage N.
void PickStageColour(RoutingHost& host, CTirevaleUSBDevice& device, CDevicePageUI& page, int index);

} // namespace talonyx
