#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

#include "profiles/profile_records.h"

namespace talonyx {

// A sequence longer than this is not one the lighting page made; the rest is ignored.
inline constexpr Json::ArrayIndex kMaxEffectSteps = 4096;

// The "Guid" of custom effect `effect` in row `row` of "LightInfo" of a lighting configuration
// document; empty when there is none.
std::string CustomEffectName(const Json::Value& config, Json::ArrayIndex row, Json::ArrayIndex effect);

// The effect file named `name`: "<name>.light" in `folder`. Empty for an empty name and for names that
// are not plain file names, so a configuration cannot point the program at files elsewhere.
std::filesystem::path EffectFilePath(const std::filesystem::path& folder, const std::string& name);

// The steps of a parsed effect file, in file order. The list is "LEDEffectList" at the top level or,
// in files written by older versions, inside "LightInfo".
std::vector<EffectStep> ReadEffectSteps(const Json::Value& effectFile);

} // namespace talonyx
