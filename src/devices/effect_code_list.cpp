/*
 * Reads one row of the effect list document, in list order and capped at 256 entries, either as
 * device effect codes or as the names and visible flags the lighting page shows.
 */
#include "devices/effect_code_list.h"

#include "profiles/json_access.h"

namespace talonyx {

std::vector<uint8_t> EffectCodeList(const Json::Value& document, Json::ArrayIndex row) {
    const Json::Value& effects = ElementOf(MemberOf(document, "DefaultLightName"), row);
    const Json::ArrayIndex count = BoundedSize(effects, kMaxEffectCodes);
    std::vector<uint8_t> codes(count, 0);
    for (Json::ArrayIndex i = 0; i < count; ++i)
        codes[i] = static_cast<uint8_t>(IntOf(MemberOf(ElementOf(effects, i), "value")));
    return codes;
}

std::vector<EffectEntry> EffectNameList(const Json::Value& document, Json::ArrayIndex row) {
    const Json::Value& effects = ElementOf(MemberOf(document, "DefaultLightName"), row);
    const Json::ArrayIndex count = BoundedSize(effects, kMaxEffectCodes);
    std::vector<EffectEntry> entries(count);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& entry = ElementOf(effects, i);
        const Json::Value& name = MemberOf(entry, "LightName");
        const Json::Value& visible = MemberOf(entry, "visible");
        // A name that is not a string leaves nameId empty.
        entries[i].nameId = name.isString() ? name.asString() : std::string();
        // A bool is taken as it is, an integer is visible unless 0, and any other value, such as a
        // string, counts as visible.
        entries[i].visible =
            visible.isBool() ? visible.asBool() : !visible.isIntegral() || visible.asInt() != 0;
    }
    return entries;
}

} // namespace talonyx
