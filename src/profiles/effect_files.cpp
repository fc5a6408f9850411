/*
 * Finds a custom effect's name in the lighting configuration, turns it into a ".light" path, and
 * reads the steps of such a file; every lookup is guarded, so a missing level gives an empty name
 * or no steps.
 */
#include "profiles/effect_files.h"

#include "profiles/json_access.h"

namespace talonyx {

std::string CustomEffectName(const Json::Value& config, Json::ArrayIndex row, Json::ArrayIndex effect) {
    return TextOf(MemberOf(ElementOf(ElementOf(MemberOf(config, "LightInfo"), row), effect), "Guid"));
}

std::filesystem::path EffectFilePath(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path file(name);
    // A name with a separator differs from its own file name, e.g. "a/b" against "b"; "." and ".."
    // equal theirs and need their own test.
    if (name.empty() || file != file.filename() || name == "." || name == "..") return {};
    return folder / (name + ".light");
}

std::vector<EffectStep> ReadEffectSteps(const Json::Value& effectFile) {
    const Json::Value* list = &MemberOf(effectFile, "LEDEffectList");
    if (!list->isArray()) list = &MemberOf(MemberOf(effectFile, "LightInfo"), "LEDEffectList");

    std::vector<EffectStep> steps(BoundedSize(*list, kMaxEffectSteps));
    for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
        const Json::Value& e = (*list)[i];
        // Only the low byte is kept, so 300 becomes 44; a missing member gives 0.
        auto byte = [&](const char* name) { return static_cast<uint8_t>(IntOf(MemberOf(e, name))); };
        EffectStep& s = steps[i];
        s.mode = byte("LEDREGMode");
        s.brightness = byte("LEDBrightness");
        s.speed = byte("LEDSpeed");
        s.direction = byte("LEDDirection");
        s.colourful = byte("LEDMultiColor");
        s.red = byte("red");
        s.green = byte("green");
        s.blue = byte("blue");
        s.time = IntOf(MemberOf(e, "Time"));
        s.cycle = IntOf(MemberOf(e, "Cyle"));
    }
    return steps;
}

} // namespace talonyx
