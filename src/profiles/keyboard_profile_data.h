#pragma once
#include <vector>

#include "profiles/basic_profile_data.h"

namespace talonyx {

// The keyboard's profile document: the base sections plus the system values and the custom colours.
class CKeyboardProfiledata : public CBasicProfiledata {
public:
    static constexpr Json::ArrayIndex kKeyPositions = 170;
    // Colour groups and colours per group that a document may hold; requests beyond them are refused
    // so a stray number cannot grow the document without bound.
    static constexpr int32_t kMaxColourGroups = 16;
    static constexpr int32_t kMaxColoursPerGroup = 170;

    CKeyboardProfiledata() : CBasicProfiledata(Limits{kKeyPositions, kKeyPositions}) {}

    // "SystemStages"; all zero when missing.
    KeyboardSystemSettings GetKeyboardSystem();
    void SetKeyboardSystem(const KeyboardSystemSettings& settings);

    // `count` colours of "CustomLightMode"/"LightColorInfo"[group]. Colours the document lacks read as
    // zero and are written into it as zero. Empty for a group or count out of range.
    std::vector<ColourRGBA> GetCustomColours(int32_t group, int32_t count);
    // Writes colour i into element i of the group (at most kMaxColoursPerGroup colours).
    void SetCustomColours(const std::vector<ColourRGBA>& colours, int32_t group);
    // "LightInfo"/"CustomGroup" (what the keyboard reports) and "CustomLightMode"/
    // "CustomLightModeGroupIndex" name the same choice, the custom colour group: setting either sets
    // both, and where a document disagrees "CustomGroup" wins. 0 when missing.
    int32_t GetCustomGroupIndex() const;
    void SetCustomGroupIndex(int32_t group);
    // The lighting state, its custom colour group also as "CustomLightModeGroupIndex".
    void SetLightInfo(const LightInfo& info);

    const KeyboardSystemSettings& LastKeyboardSystem() const { return system_; }
    const std::vector<ColourRGBA>& LastCustomColours() const { return colours_; }

private:
    KeyboardSystemSettings system_;
    std::vector<ColourRGBA> colours_;
};

} // namespace talonyx
