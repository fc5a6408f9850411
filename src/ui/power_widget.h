#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include <QWidget>

#include "ui/layout_builder.h"

namespace talonyx {

// A wireless device's battery and charging state, as the device's power status bytes give it:
// byte 0 battery percent, 1 charging state (0 on the cable, 1 charging, 2 on battery), 3 wireless
// link, 5 the phone on the charger (type 3 widgets). The children come from its layout
// (kLayoutFile); without one of them the widget shows nothing. A click on it sends
// "selectchanged".
class CMpDevicePowerUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "controls/MpDevicePower.ui";
    static constexpr std::size_t kStatusSize = 64;

    // Widget types the main window gives: 2 shows the wireless logo while the link is wireless,
    // 3 shows the phone type.
    static constexpr int kTypeWireless = 2;
    static constexpr int kTypePhone = 3;

    // Control names of the layout.
    static constexpr char kValueName[] = "device_power_value";
    static constexpr char kWirelessLogoName[] = "device_wuxian_logo";
    static constexpr char kProgressName[] = "device_Power_progress";
    static constexpr char kStatusName[] = "device_power_status";
    static constexpr char kPhoneTypeName[] = "device_phone_type";
    static constexpr char kPowerLayoutName[] = "device_power_Layout";

    // The dynamic property of a picture control that names the picture it shows.
    static constexpr char kImageProperty[] = "image";

    explicit CMpDevicePowerUI(QWidget* parent = nullptr);

    // A widget with its children built from kLayoutFile; null (with a warning) when the layout
    // cannot be built. `hook` creates the layout's other custom classes.
    static CMpDevicePowerUI* FromLayout(QWidget* parent = nullptr, const CreationHook& hook = {});

    // Keeps up to 64 bytes (the rest zero) and shows them. A percent above 100 shows as 100.
    void SetPowerStatus(const std::uint8_t* bytes, std::size_t length);
    const std::array<std::uint8_t, kStatusSize>& PowerStatus() const { return status_; }

    void ShowPowerLayout(bool on);
    void SetType(int type, int value);
    int Type() const { return type_; }
    int TypeValue() const { return typeValue_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowStatus();

    std::array<std::uint8_t, kStatusSize> status_{};
    int type_ = 0;
    int typeValue_ = 0;
    bool pressed_ = false;
};

} // namespace talonyx
