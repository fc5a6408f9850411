/*
 * Drives the headset. The constructor gives it headset traits and its own profile data, and the
 * destructor stops the lighting thread. Each frame scales the LED colours by their level into an
 * RGB buffer and sends it as the headset's lighting reports.
 */
#include "devices/hs6533_device.h"

#include <algorithm>

#include "profiles/headset_profile_data.h"

namespace talonyx {

CTirevaleHS6533Device::CTirevaleHS6533Device(HidBackends& backends)
    : CTirevaleLightingBlockDevice(DeviceTraits{kKindHeadset, 0, 0, 0x0401},
                                   std::make_unique<CHs6533Profiledata>(), backends) {}

CTirevaleHS6533Device::~CTirevaleHS6533Device() {
    StopLighting();
}

int CTirevaleHS6533Device::SendLightingFrame() {
    if (!SoftwareLighting()) return result::kSuccess;
    std::array<uint8_t, 3 * kHeadsetLeds> rgb{};
    const int leds = std::min(LedCount(), static_cast<int>(kHeadsetLeds));
    for (int i = 0; i < leds; ++i) {
        const uint32_t entry = GetLedColour(i);
        // The top byte is a level: each colour byte times level >> 8, so 0xFF at level 0x80 gives
        // 0x7F. The lowest byte goes first.
        const uint32_t level = entry >> 24;
        for (size_t c = 0; c < 3; ++c)
            rgb[3 * static_cast<size_t>(i) + c] =
                static_cast<uint8_t>((entry >> (8 * c) & 0xFF) * level >> 8);
    }
    HidInterface& transport = Channel().WiredTransport();
    bool all = true;
    for (const auto& report : HeadsetLightingReports(rgb)) {
        std::lock_guard lock(Channel().IoLock());
        // The lock is taken per report, and the send is evaluated before `&& all`, so a failed
        // report does not stop the later ones.
        all = transport.SetOutputReport(report.data(), report.size()) && all;
    }
    return all ? result::kSuccess : result::kWriteFailed;
}

} // namespace talonyx
