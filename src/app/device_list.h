#pragma once
#include <functional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

namespace talonyx {

class CDeviceOptionUI;
class CTirevaleUSBDevice;

// The main window's list of device entries in "device_select_layout", and what showing, hiding and
// selecting them does to the two page switchers and the "No_device_Link" placeholder.
class DeviceList {
public:
    struct Controls {
        QWidget* container = nullptr;         // "device_select_layout"
        QStackedWidget* pages = nullptr;      // "device_switch"
        QStackedWidget* powerPages = nullptr; // "device_power_switch"
        QWidget* noDevice = nullptr;          // "No_device_Link"
    };
    struct Visible {
        int first = -1; // index of the first visible entry, -1 when none
        int count = 0;
    };

    // `closeChildWindows` runs when the selected entry goes away: what they show is about its device.
    DeviceList(Controls controls, std::function<void()> closeChildWindows);

    // Appends the entry to the container; its index.
    int Add(CDeviceOptionUI* entry);
    int Count() const { return static_cast<int>(entries_.size()); }
    CDeviceOptionUI* Entry(int n) const;
    int IndexOf(const CDeviceOptionUI* entry) const;

    void ShowEntry(int n, bool visible, bool select);
    void HideEntry(int n);
    Visible CountVisible() const;
    void SelectPrevious();
    void SelectNext();
    // "selectchanged" of an entry's "device_select".
    void OnDeviceSelected();
    // The device of the first visible and selected entry, or null.
    CTirevaleUSBDevice* CurrentDevice() const;
    int SelectedIndex() const;
    int SelectedKind() const { return selectedKind_; }
    int SelectedSubKind() const { return selectedSubKind_; }

    // Shows "No_device_Link" exactly while no entry is visible, and the pages while one is.
    void UpdatePlaceholder();
    // The window was shown, hidden, minimised or restored: each entry's device computes preview
    // frames only while its picture is on screen.
    void UpdatePreviews();

private:
    void ShowPowerPage(const CDeviceOptionUI& entry);

    Controls controls_;
    std::function<void()> closeChildWindows_;
    std::vector<QPointer<CDeviceOptionUI>> entries_;
    int selectedKind_ = 0;
    int selectedSubKind_ = 0;
};

} // namespace talonyx
