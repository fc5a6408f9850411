#pragma once
#include <array>

#include <QString>
#include <QWidget>

namespace talonyx {

// The program's own control classes, by the names layout files use for them.
inline constexpr std::array<const char*, 24> kControlClassNames{"CCircleProgressUI",
                                                                "CChartViewUI",
                                                                "CWndUI",
                                                                "CSelectPanelUI",
                                                                "CDeviceKeyButtonUI",
                                                                "CCloudShareListItemUI",
                                                                "CUpdateInfoListItemUI",
                                                                "CDeviceOptionUI",
                                                                "CMpDevicePowerUI",
                                                                "CComboEditContainerElementUI",
                                                                "CHandImgButtonUI",
                                                                "CHandImgSelectButtonUI",
                                                                "CRedioMacroButtonUI",
                                                                "CZezezEzadevUI",
                                                                "CLightControlUI",
                                                                "CMacroControlUI",
                                                                "CKeySetControlUI",
                                                                "CDeviceProfileUI",
                                                                "CShootControlUI",
                                                                "CMagicControlUI",
                                                                "CVoice6533ControlUI",
                                                                "CTirevaleUSBDevice",
                                                                "CTirevaleMousePadDevice",
                                                                "CTirevaleHS6533Device"};

// Stands in for a control class that is not written yet, so a layout naming it still builds; it
// keeps the class name it was made for.
class CPlaceholderControl : public QWidget {
public:
    explicit CPlaceholderControl(const QString& className, QWidget* parent = nullptr);
    const QString& ClassName() const { return className_; }

private:
    QString className_;
};

// Registers the program's control classes, and a placeholder for every name of kControlClassNames
// that no real class has claimed yet.
void RegisterControlClasses();

} // namespace talonyx
