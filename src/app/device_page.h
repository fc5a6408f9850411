#pragma once
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "devices/device_page_binding.h"
#include "ui/layout_builder.h"

namespace talonyx {

class CDeviceKeyButtonUI;
class CDeviceProfileUI;
class CKeySetControlUI;
class CLightControlUI;
class CShootControlUI;
class CMacroControlUI;

// The Qt part of a device's settings page: the control tree built from the device's page layout, with
// its selection panel and the key buttons in it. The device object reaches it through the binding
// MakeBinding gives; the page itself belongs to the main window's "device_switch".
class CDevicePageUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kSelectPanelName[] = "SelectPanel";
    // Shown on the lighting page while more than one device is listed (shared lighting).
    static constexpr char kSameControlName[] = "same";

    // Null (with a warning) when the layout cannot be built.
    static CDevicePageUI* FromLayout(const QString& file, QWidget* parent = nullptr,
                                     const CreationHook& hook = {});

    const QString& LayoutFile() const { return layoutFile_; }
    // The page's "SelectPanel" (the control the device list entry repaints as preview), or null.
    QWidget* SelectPanel() const { return panel_; }
    // The key buttons of the selection panel, in child order.
    std::vector<CDeviceKeyButtonUI*> Buttons() const;
    // The view of this page the device works with; it outlives the page safely (calls do nothing then).
    std::unique_ptr<DevicePageBinding> MakeBinding();
    // The page's profile selector and key editor; null when the page has none.
    CDeviceProfileUI* ProfileControl() const;
    CKeySetControlUI* KeySetControl() const;
    CLightControlUI* LightControl() const;
    CShootControlUI* ShootControl() const;
    CMacroControlUI* MacroControl() const;
    // Shows or hides the lighting page's "same" control, when the page has one.
    void ShowSameControl(bool on);

private:
    explicit CDevicePageUI(QWidget* parent);

    QString layoutFile_;
    QPointer<QWidget> panel_;
    std::vector<QPointer<CDeviceKeyButtonUI>> buttons_;
};

} // namespace talonyx
