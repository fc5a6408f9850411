#pragma once
#include <functional>
#include <map>
#include <string>

#include <QObject>

#include "platform/device_api.h"

namespace talonyx {

class CMainWnd;
class CTirevaleUSBDevice;

// The program's side of the device API: the devices of the main window's list, changed through the
// same steps as their pages (stored, saved, written to the device) and shown on the pages.
//
// Lighting requests are checked at once and applied from the event loop: per device only the newest
// request waits, merged over the ones it replaces, so a flood of calls costs one write per loop turn
// and never builds a queue.
class DeviceApiHost : public QObject, public DeviceApi {
    Q_OBJECT
public:
    // `window` must outlive this object.
    explicit DeviceApiHost(CMainWnd& window);
    ~DeviceApiHost() override;

    std::vector<DeviceSnapshot> ListedDevices() override;
    std::optional<ApiError> SwitchProfile(const std::string& id, const std::string& profile) override;
    std::optional<ApiError> SetLighting(const std::string& id, const LightingRequest& request) override;
    std::optional<ApiError> GetKeyAssignment(const std::string& id, uint32_t position,
                                             KeyAssignmentBytes& assignment) override;
    std::optional<ApiError> SetKeyAssignment(const std::string& id, uint32_t position,
                                             const std::vector<uint8_t>& code) override;
    void SetChangeListener(std::function<void()> listener) override { listener_ = std::move(listener); }

    // Applies the lighting requests that wait (the event loop does it by itself).
    void ApplyPendingLighting();
    size_t PendingLightingCount() const { return pendingLighting_.size(); }

public slots:
    // Something may have changed: the listener hears of it once the event loop turns.
    void Poke();

private:
    struct Listed {
        std::string id;
        CTirevaleUSBDevice* device;
    };
    std::vector<Listed> ListedWithIds();
    CTirevaleUSBDevice* Find(const std::string& id);
    DeviceSnapshot SnapshotOf(const std::string& id, CTirevaleUSBDevice& device);
    std::optional<ApiError> Unknown(const std::string& id) const;
    void Schedule(bool& flag, void (DeviceApiHost::*run)());
    void TellListener();

    CMainWnd& window_;
    std::function<void()> listener_;
    std::map<std::string, LightingRequest> pendingLighting_;
    bool lightingScheduled_ = false;
    bool pokeScheduled_ = false;
};

} // namespace talonyx
