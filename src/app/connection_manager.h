#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>

#include "hid/hid_backend.h"
#include "hid/interface_slots.h"
#include "ui/layout_builder.h"

namespace talonyx {

class CTirevaleUSBDevice;
class CDeviceOptionUI;
class CDevicePageUI;
class CMpDevicePowerUI;
class CWindowBase;
class DeviceList;
class SoftwareLightingTarget;

// Makes the device object for an interface kind (the program's own classes unless a test says else).
using DeviceFactory = std::function<std::unique_ptr<CTirevaleUSBDevice>(int kind, HidBackends& backends)>;

// What connection management works on, all owned by the main window.
struct ConnectionSetup {
    CWindowBase* window = nullptr; // receives the entries' messages; wires the built controls
    InterfaceSlots* interfaceSlots = nullptr;
    DeviceList* list = nullptr;
    HidBackends* backends = nullptr;
    DeviceFactory factory;    // null: the program's device classes
    QString pageLayoutFolder; // empty: the skin's page layouts
    CreationHook hook;        // creates the layouts' custom classes before the control factory
    // A device object was made, or is about to go away (lighting targets of the main window).
    std::function<void(SoftwareLightingTarget&)> deviceAdded;
    std::function<void(SoftwareLightingTarget&)> deviceRemoved;
};

// The main window's side of device discovery, on the UI thread: makes a device object with its page,
// its list entry and its power widget the first time its kind is seen, opens an arriving
// configuration interface on the device's cable or receiver transport, hands notification interfaces
// to the device, switches a device between cable and receiver when both are plugged in, and closes
// the transports when the interface goes away. Device objects live until the manager does.
class ConnectionManager {
public:
    // Attempts at the receiver's link after a switch to it, and their spacing.
    static constexpr int kLinkProbeTries = 26;
    static constexpr unsigned kLinkProbeIntervalMs = 50;

    explicit ConnectionManager(ConnectionSetup setup);
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // The mouse and the keyboard exist from the start; their pages are built when they first arrive.
    void CreateInitialDevices();
    // Builds the pages not built yet (screenshots and tests that look at pages without a device).
    void BuildPages();

    void OnInterfaceArrived(int slot);
    void OnInterfaceRemoved(int slot);
    void OnEntryVisibilityRequest(int index, bool show);
    bool CreateDevice(int interfaceRow, int subKind, bool buildPage = true);
    void SwitchConnection(int slot);

    // The record a slot's device is known by: a notification slot goes by its configuration slot, a
    // receiver by the cable's row.
    InterfaceRecord OwnerRecord(int slot) const;
    bool EntryExists(int slot) const;

    size_t DeviceCount() const { return devices_.size(); }
    // The settings page of `device`; null for a device this manager does not hold.
    CDevicePageUI* PageOf(const CTirevaleUSBDevice& device) const;
    CTirevaleUSBDevice* Device(size_t n) const;
    CDeviceOptionUI* EntryOf(const CTirevaleUSBDevice* device) const;
    void ForEachDevice(const std::function<void(CTirevaleUSBDevice&)>& f) const;

private:
    enum class Family { None, Keyboard, Mouse, MousePad, Headset };
    struct Managed;

    static Family FamilyOf(int kind);
    Managed* FindDevice(Family family, const InterfaceRecord& identity) const;
    Managed* FindByEntryIdentity(Family family, const InterfaceRecord& a, const InterfaceRecord& b) const;
    bool PartnerPresent(int slot) const;
    void AttachConfiguration(Family family, int slot);
    void DetachConfiguration(Family family, int slot);
    void AttachNotification(Family family, int slot);
    void DetachNotification(Family family, int slot);
    void ShowAttached(Managed& m, bool show);
    bool BuildPage(Managed& m);
    void EnterWireless(Managed& m);
    void EnterWired(Managed& m);

    ConnectionSetup setup_;
    std::vector<std::unique_ptr<Managed>> devices_;
};

} // namespace talonyx
