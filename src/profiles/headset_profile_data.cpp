/*
 * Reads and writes the headset sections of the current document: the audio state through a field
 * table, and ten-band equaliser rows chosen by type (preset rows) or by index (custom curves).
 * Reading a missing row writes a zero row into the document, so a later Save stores it; writes
 * create the table and row as needed.
 */
#include "profiles/headset_profile_data.h"

#include <algorithm>

#include "profiles/json_access.h"
#include "profiles/record_fields.h"

namespace talonyx {
namespace {

using SystemField = RecordField<HeadsetSystemSettings, int32_t>;
// Pairs each member name of "SystemSetStages" with its field; the names are matched exactly as
// spelled.
constexpr std::array<SystemField, 8> kSystemFields{{
    {"MagicEnable", &HeadsetSystemSettings::magicEnable},
    {"MagicType", &HeadsetSystemSettings::magicType},
    {"EqType", &HeadsetSystemSettings::eqType},
    {"CustomEqSeletIndex", &HeadsetSystemSettings::customEqIndex},
    {"MicInSelect", &HeadsetSystemSettings::micInSelect},
    {"MicInValue", &HeadsetSystemSettings::micInValue},
    {"MicMoniterSelect", &HeadsetSystemSettings::monitorSelect},
    {"MicMoniterValue", &HeadsetSystemSettings::monitorValue},
}};

// Row `row` of a band table ("EQHzValueInfo" or "CustomEQHzValueInfo") of `settings`. A missing row (or
// table) is written as ten zero bands; a band missing from a present row reads as zero.
std::vector<int32_t> ReadBands(Json::Value& settings, const char* table, Json::ArrayIndex row) {
    std::vector<int32_t> values(CHs6533Profiledata::kBands, 0);
    const Json::Value& bands = ElementOf(MemberOf(settings, table), row);
    // Only the first ten elements are read; a longer row keeps its extra elements.
    if (bands.isArray()) {
        for (Json::ArrayIndex b = 0; b < values.size(); ++b)
            values[b] = IntOf(MemberOf(ElementOf(bands, b), "value"));
        return values;
    }
    // Growing the table to `row` pads it with null rows (row 5 of a two-row table adds nulls at 2
    // to 4), which later reads fill with zeros in turn; a present row that is not an array is
    // replaced the same way.
    Json::Value& fresh = ArrayElement(ObjectMember(settings, table), row);
    fresh = Json::Value(Json::arrayValue);
    for (Json::ArrayIndex b = 0; b < values.size(); ++b)
        fresh[b]["value"] = 0;
    return values;
}

void WriteBands(Json::Value& settings, const char* table, Json::ArrayIndex row,
                const std::vector<int32_t>& values) {
    const auto count = std::min<size_t>(values.size(), CHs6533Profiledata::kBands);
    // An empty list changes nothing, not even by creating the table.
    if (count == 0) return;
    Json::Value& bands = ArrayElement(ObjectMember(settings, table), row);
    // With three values only bands 0 to 2 change; with twelve only the first ten are written.
    for (Json::ArrayIndex b = 0; b < count; ++b)
        ObjectMember(ArrayElement(bands, b), "value") = values[b];
}

// The preset row of an equaliser type, or -1 for the custom curve.
int32_t PresetRow(int32_t type) {
    if (type == CHs6533Profiledata::kCustomEqType) return -1;
    // Types 1 to 12 are their own rows; 0, negative types and types above 13 fall back to row 1,
    // e.g. type 20 uses row 1.
    return (type <= 0 || type > CHs6533Profiledata::kCustomEqType) ? 1 : type;
}

bool CurveInRange(int32_t index) {
    return index >= 0 && index < CHs6533Profiledata::kMaxCustomCurves;
}

} // namespace

HeadsetSystemSettings CHs6533Profiledata::GetHeadsetSystem() {
    const Json::Value& section = MemberOf(Current(), "SystemSetStages");
    // Reset first, so a missing or non-object section yields an all-zero record, which
    // LastHeadsetSystem then also returns.
    system_ = HeadsetSystemSettings{};
    if (section.isObject()) ReadFields(section, kSystemFields, system_);
    return system_;
}

void CHs6533Profiledata::SetHeadsetSystem(const HeadsetSystemSettings& settings) {
    system_ = settings;
    WriteFields(ObjectMember(Current(), "SystemSetStages"), kSystemFields, settings);
}

std::vector<int32_t> CHs6533Profiledata::GetEqValues(int32_t type) {
    const int32_t row = PresetRow(type);
    if (row < 0) return {};
    return ReadBands(Current(), "EQHzValueInfo", static_cast<Json::ArrayIndex>(row));
}

void CHs6533Profiledata::SetEqValues(int32_t type, const std::vector<int32_t>& values) {
    const int32_t row = PresetRow(type);
    if (row >= 0) WriteBands(Current(), "EQHzValueInfo", static_cast<Json::ArrayIndex>(row), values);
}

std::vector<std::string> CHs6533Profiledata::GetCustomEqNames() const {
    const Json::Value& list = MemberOf(Current(), "CustomEQNameInfo");
    std::vector<std::string> names(BoundedSize(list, kMaxCustomCurves));
    for (Json::ArrayIndex i = 0; i < names.size(); ++i)
        names[i] = TextOf(MemberOf(list[i], "Name"));
    return names;
}

void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
    Json::Value list(Json::arrayValue);
    for (const std::string& name : names)
        list.append(Json::Value(Json::objectValue))["Name"] = name;
    // The whole list is replaced; names past kMaxCustomCurves are written but never read back.
    ObjectMember(Current(), "CustomEQNameInfo") = std::move(list);
}

std::vector<int32_t> CHs6533Profiledata::GetCustomEqValues(int32_t index) {
    if (!CurveInRange(index)) return {};
    return ReadBands(Current(), "CustomEQHzValueInfo", static_cast<Json::ArrayIndex>(index));
}

void CHs6533Profiledata::SetCustomEqValues(int32_t index, const std::vector<int32_t>& values) {
    if (CurveInRange(index))
        WriteBands(Current(), "CustomEQHzValueInfo", static_cast<Json::ArrayIndex>(index), values);
}

} // namespace talonyx
