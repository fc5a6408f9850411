#include "platform/device_api.h"

#include <algorithm>

namespace talonyx {

namespace {
constexpr size_t kMessageNameLimit = 64;

std::optional<ApiError> CheckLevel(const char* what, const std::optional<int>& value) {
    if (!value || (*value >= 0 && *value <= kApiLevelMax)) return std::nullopt;
    return ApiError{"InvalidArgs", std::string(what) + " " + std::to_string(*value) + " is outside 0.." +
                                       std::to_string(kApiLevelMax)};
}
} // namespace

std::string QuoteForMessage(std::string_view text) {
    std::string quoted = "\"";
    if (text.size() <= kMessageNameLimit) {
        quoted.append(text);
    } else {
        // Cut at a character boundary of UTF-8.
        size_t cut = kMessageNameLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        quoted.append(text.substr(0, cut)).append("...");
    }
    return quoted + "\"";
}

std::optional<ApiError> CheckLightingRequest(const DeviceSnapshot& device, const LightingRequest& request) {
    if (device.effects.empty())
        return ApiError{"InvalidArgs", "device " + QuoteForMessage(device.id) +
                                           " has no lighting, or has not been read yet"};
    if (request.effect &&
        std::find(device.effects.begin(), device.effects.end(), *request.effect) == device.effects.end())
        return ApiError{"UnknownEffect", "device " + QuoteForMessage(device.id) + " has no effect " +
                                             QuoteForMessage(*request.effect)};
    if (auto e = CheckLevel("brightness", request.brightness)) return e;
    if (auto e = CheckLevel("speed", request.speed)) return e;
    if (request.colour && (*request.colour < 0 || *request.colour > 0xFFFFFF))
        return ApiError{"InvalidArgs",
                        "colour " + std::to_string(*request.colour) + " is outside 0..0xFFFFFF"};
    return std::nullopt;
}

} // namespace talonyx
