#pragma once
#include <string>
#include <vector>

#include "profiles/basic_profile_data.h"

namespace talonyx {

// The headset's profile document: the base sections plus the audio state, the stored equaliser values
// of each preset and the user's custom equaliser curves.
class CHs6533Profiledata : public CBasicProfiledata {
public:
    static constexpr int32_t kBands = 10;
    static constexpr int32_t kCustomEqType = 13; // kept in the custom curves, not in the preset rows
    static constexpr int32_t kMaxCustomCurves = 20;
    static constexpr Json::ArrayIndex kLeds = 13;

    CHs6533Profiledata() : CBasicProfiledata(Limits{0, kLeds}) {}

    // "SystemSetStages"; all zero when missing.
    HeadsetSystemSettings GetHeadsetSystem();
    void SetHeadsetSystem(const HeadsetSystemSettings& settings);

    // The ten band values stored for equaliser type `type` in "EQHzValueInfo". Type 0 and types above
    // 13 use row 1; type 13 (the custom curve) is not kept here: no values. A missing row is written
    // into the document as ten zero bands.
    std::vector<int32_t> GetEqValues(int32_t type);
    // Writes the first ten values (fewer when fewer are given) into the row of `type`; nothing for 13.
    void SetEqValues(int32_t type, const std::vector<int32_t>& values);

    // "CustomEQNameInfo": at most kMaxCustomCurves names.
    std::vector<std::string> GetCustomEqNames() const;
    // Replaces "CustomEQNameInfo" with one {"Name"} object per name.
    void SetCustomEqNames(const std::vector<std::string>& names);

    // The same as the preset rows for custom curve `index` of "CustomEQHzValueInfo"; no values and no
    // change for an index outside 0..kMaxCustomCurves-1.
    std::vector<int32_t> GetCustomEqValues(int32_t index);
    void SetCustomEqValues(int32_t index, const std::vector<int32_t>& values);

    const HeadsetSystemSettings& LastHeadsetSystem() const { return system_; }

private:
    HeadsetSystemSettings system_;
};

} // namespace talonyx
