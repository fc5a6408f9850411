#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace talonyx {

// The names and device codes of every model's built-in lighting effects, beside the default documents.
inline constexpr const char* kEffectListFileName = "default_light.json";
// More effects than an effect index byte can name come only from a damaged file.
inline constexpr Json::ArrayIndex kMaxEffectCodes = 256;

// The device code ("value") of each built-in effect in row `row` of "DefaultLightName", in list order:
// the effect index is the place in this list. An element without a usable code keeps its place with
// code 0, so the effects after it keep their indexes. Empty when the row is missing.
std::vector<uint8_t> EffectCodeList(const Json::Value& document, Json::ArrayIndex row);

// One effect of the list as the lighting page shows it.
struct EffectEntry {
    std::string nameId; // the effect's text key ("LightName")
    bool visible = true;
    bool operator==(const EffectEntry&) const = default;
};
// The names and visible flags of row `row`, in list order; empty when the row is missing.
std::vector<EffectEntry> EffectNameList(const Json::Value& document, Json::ArrayIndex row);

} // namespace talonyx
