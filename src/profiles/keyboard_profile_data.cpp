/*
 * Maps the keyboard's profile document to plain records, always through Current(). The system
 * section and each colour go through tables of member names and record fields, read with
 * ReadFields and written with WriteFields. The getters also keep what they return in system_ and
 * colours_, which LastKeyboardSystem and LastCustomColours hand out later. GetCustomColours can
 * write into the document while it reads. The custom colour group is held in two members, and
 * SetLightInfo keeps them equal.
 */
#include "profiles/keyboard_profile_data.h"

#include "profiles/json_access.h"
#include "profiles/record_fields.h"

namespace talonyx {
namespace {

using SystemField = RecordField<KeyboardSystemSettings, uint16_t>;
// One table drives both reading and writing, so each member name stays paired with the same
// KeyboardSystemSettings field in both directions.
constexpr std::array<SystemField, 6> kSystemFields{{
    {"Repeat", &KeyboardSystemSettings::repeat},
    {"RepeatDelay", &KeyboardSystemSettings::repeatDelay},
    {"Key6Flag", &KeyboardSystemSettings::key6Flag},
    {"PollingRate", &KeyboardSystemSettings::pollingRate},
    {"WFlag", &KeyboardSystemSettings::wFlag},
    {"WinFlag", &KeyboardSystemSettings::winFlag},
}};

using ColourField = RecordField<ColourRGBA, uint8_t>;
constexpr std::array<ColourField, 4> kColourFields{{
    {"Red", &ColourRGBA::red},
    {"Green", &ColourRGBA::green},
    {"Blue", &ColourRGBA::blue},
    {"Alpha", &ColourRGBA::alpha},
}};

// Group numbers 0 to 15 pass, while -1 or 16 is refused before any array is touched.
bool GroupInRange(int32_t group) {
    return group >= 0 && group < CKeyboardProfiledata::kMaxColourGroups;
}

// The colour array of a group for writing, made (with null groups before it) when missing.
Json::Value& GroupForWriting(Json::Value& settings, int32_t group) {
    Json::Value& groups = ObjectMember(ObjectMember(settings, "CustomLightMode"), "LightColorInfo");
    // Both callers check GroupInRange first, so the cast never sees a negative group.
    return ArrayElement(groups, static_cast<Json::ArrayIndex>(group));
}

} // namespace

KeyboardSystemSettings CKeyboardProfiledata::GetKeyboardSystem() {
    const Json::Value& section = MemberOf(Current(), "SystemStages");
    // Reset first, so a missing or non-object section gives all zero rather than the values of the
    // previous call.
    system_ = KeyboardSystemSettings{};
    if (section.isObject()) ReadFields(section, kSystemFields, system_);
    return system_;
}

void CKeyboardProfiledata::SetKeyboardSystem(const KeyboardSystemSettings& settings) {
    system_ = settings;
    WriteFields(ObjectMember(Current(), "SystemStages"), kSystemFields, settings);
}

std::vector<ColourRGBA> CKeyboardProfiledata::GetCustomColours(int32_t group, int32_t count) {
    colours_.clear();
    // A count of 0 returns empty without touching the document; 171 is refused.
    if (!GroupInRange(group) || count < 0 || count > kMaxColoursPerGroup) return colours_;
    // A copy: writing the missing colours below may reshape the document it comes from.
    const Json::Value stored = ElementOf(MemberOf(MemberOf(Current(), "CustomLightMode"), "LightColorInfo"),
                                         static_cast<Json::ArrayIndex>(group));
    // The new colours start at zero, so an element that is not an object leaves its colour at
    // zero.
    colours_.resize(static_cast<size_t>(count));
    for (Json::ArrayIndex i = 0; i < colours_.size(); ++i) {
        const Json::Value& element = ElementOf(stored, i);
        if (element.isObject()) {
            ReadFields(element, kColourFields, colours_[i]);
        } else {
            // Written as zero so the page and the file agree on the group's size from now on.
            Json::Value& fresh = ArrayElement(GroupForWriting(Current(), group), i);
            // Replaced whole, so a leftover number or string in that place becomes an object
            // holding the four zero channels.
            fresh = Json::Value(Json::objectValue);
            WriteFields(fresh, kColourFields, ColourRGBA{});
        }
    }
    return colours_;
}

void CKeyboardProfiledata::SetCustomColours(const std::vector<ColourRGBA>& colours, int32_t group) {
    if (!GroupInRange(group)) return;
    colours_ = colours;
    // Only the first 170 colours are kept; the rest are dropped.
    if (colours_.size() > static_cast<size_t>(kMaxColoursPerGroup)) colours_.resize(kMaxColoursPerGroup);
    // An empty list leaves the document as it is, so no group is created.
    if (colours_.empty()) return;
    Json::Value& stored = GroupForWriting(Current(), group);
    // Only elements 0 to size-1 are written; later elements already in the group stay.
    for (Json::ArrayIndex i = 0; i < colours_.size(); ++i)
        WriteFields(ArrayElement(stored, i), kColourFields, colours_[i]);
}

int32_t CKeyboardProfiledata::GetCustomGroupIndex() const {
    // Only the low 8 bits are kept, so a stored 300 reads as 44 and -1 reads as 255.
    return static_cast<uint8_t>(IntOf(MemberOf(MemberOf(Current(), "LightInfo"), "CustomGroup")));
}

void CKeyboardProfiledata::SetCustomGroupIndex(int32_t group) {
    // Going through SetLightInfo writes both members; 257 is stored as 1.
    LightInfo light = GetLightInfo();
    light.customGroup = static_cast<uint8_t>(group);
    SetLightInfo(light);
}

void CKeyboardProfiledata::SetLightInfo(const LightInfo& info) {
    CBasicProfiledata::SetLightInfo(info);
    ObjectMember(ObjectMember(Current(), "CustomLightMode"), "CustomLightModeGroupIndex") =
        static_cast<int>(info.customGroup);
}

} // namespace talonyx
