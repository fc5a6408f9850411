#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talonyx {

// What other programs see of one listed device (the device objects on the bus, `talonyx ctl`).
struct DeviceSnapshot {
    std::string id;   // "keyboard0", "mouse0", ...: the object's name, stable while the program runs
    std::string kind; // "keyboard", "mouse", "mousepad" or "headset"
    std::string model;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string connection; // "cable", "receiver" or "none" (listed, but no channel open)
    bool wirelessLink = false;
    int battery = -1; // percent; -1 when the device does not report it
    bool charging = false;
    std::string activeProfile;
    std::vector<std::string> profiles;
    std::string effect; // the effect's text key; empty when the device has no lighting
    int brightness = 0;
    int speed = 0;
    uint32_t colour = 0;              // 0xRRGGBB
    std::vector<std::string> effects; // the effects the device offers, by text key
    bool operator==(const DeviceSnapshot&) const = default;
};

// A lighting change: what is not given stays as it is.
struct LightingRequest {
    std::optional<std::string> effect; // a text key of the device's effects
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<int64_t> colour; // 0xRRGGBB
    bool operator==(const LightingRequest&) const = default;
};

inline constexpr int kApiLevelMax = 4; // brightness and speed are 0..4

// One key or button of the key list, by its position: the function it has now and its default, each
// three bytes (type, two parameters) as the device's key table holds them.
struct KeyAssignmentBytes {
    std::vector<uint8_t> code;
    std::vector<uint8_t> defaultCode;
};

// Why a call was refused; `name` is the last part of the bus error name.
struct ApiError {
    std::string name; // "UnknownDevice", "UnknownProfile", "UnknownEffect", "InvalidArgs", "Busy", "Failed"
    std::string message;
    bool operator==(const ApiError&) const = default;
};

// Checks `request` against what `device` offers; nothing when it may be applied.
std::optional<ApiError> CheckLightingRequest(const DeviceSnapshot& device, const LightingRequest& request);
// Names from the bus or the command line are shown in messages cut to a readable length.
std::string QuoteForMessage(std::string_view text);

// The program's devices as other programs may use them; the main window implements it. Every call
// runs on the UI thread.
class DeviceApi {
public:
    virtual ~DeviceApi() = default;
    // The devices shown in the device list, in list order.
    virtual std::vector<DeviceSnapshot> ListedDevices() = 0;
    // Switches the device to the profile named `profile` as picking it on the page does.
    virtual std::optional<ApiError> SwitchProfile(const std::string& id, const std::string& profile) = 0;
    // Checked now; applied soon after, where a newer request for the same device replaces one that
    // waits (the last value wins).
    virtual std::optional<ApiError> SetLighting(const std::string& id, const LightingRequest& request) = 0;
    virtual std::optional<ApiError> GetKeyAssignment(const std::string& id, uint32_t position,
                                                     KeyAssignmentBytes& assignment) = 0;
    // Gives the key at `position` the function `code` and writes the key list to the device, as the key
    // page's save and write buttons do.
    virtual std::optional<ApiError> SetKeyAssignment(const std::string& id, uint32_t position,
                                                     const std::vector<uint8_t>& code) = 0;
    // Called (on the UI thread) whenever the devices or their state may have changed.
    virtual void SetChangeListener(std::function<void()> listener) = 0;
};

} // namespace talonyx
