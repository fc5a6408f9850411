#include "profiles/basic_profile_data.h"

#include <algorithm>

#include "profiles/effect_files.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_file.h"
#include "profiles/record_fields.h"

namespace talonyx {
namespace {

using LightField = RecordField<LightInfo, uint8_t>;
constexpr std::array<LightField, 11> kLightInfoFields{{
    {"SelectItem", &LightInfo::effect},
    {"Light", &LightInfo::brightness},
    {"Speed", &LightInfo::speed},
    {"Fx", &LightInfo::variant},
    {"MultiColor", &LightInfo::colourful, true},
    {"Red", &LightInfo::red},
    {"Green", &LightInfo::green},
    {"Blue", &LightInfo::blue},
    {"ZZCCLedMode", &LightInfo::extraMode},
    {"CustomGroup", &LightInfo::customGroup},
    {"OldLedmode", &LightInfo::previousEffect},
}};

using AudioField = RecordField<AudioLightInfo, uint8_t>;
constexpr std::array<AudioField, 9> kAudioLightFields{{
    {"AudioMode", &AudioLightInfo::mode},
    {"BkColorR", &AudioLightInfo::backRed},
    {"BkColorG", &AudioLightInfo::backGreen},
    {"BkColorB", &AudioLightInfo::backBlue},
    {"FgColorR", &AudioLightInfo::foreRed},
    {"FgColorG", &AudioLightInfo::foreGreen},
    {"FgColorB", &AudioLightInfo::foreBlue},
    {"7ColorFlags", &AudioLightInfo::sevenColour, true},
    {"ColorTypeFlags", &AudioLightInfo::colourType, true},
}};

using LightListField = RecordField<LightListEntry, uint8_t>;
constexpr std::array<LightListField, 8> kLightListFields{{
    {"LEDREGMode", &LightListEntry::mode},
    {"LEDBrightness", &LightListEntry::brightness},
    {"LEDSpeed", &LightListEntry::speed},
    {"LEDDirection", &LightListEntry::direction, true},
    {"LEDMultiColor", &LightListEntry::colourful, true},
    {"red", &LightListEntry::red},
    {"green", &LightListEntry::green},
    {"blue", &LightListEntry::blue},
}};

} // namespace

void CBasicProfiledata::SetProfilePath(const std::filesystem::path& path) {
    if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultPath(const std::filesystem::path& path) {
    if (!path.empty()) defaultPath_ = path;
}

bool CBasicProfiledata::SetDeviceIndex(int32_t index) {
    if (index < 0 || index > kMaxDeviceIndex) return false;
    index_ = static_cast<Json::ArrayIndex>(index);
    return true;
}

void CBasicProfiledata::SetCustomEffectOrigin(int32_t row, int32_t builtInEffects) {
    effectRow_ = static_cast<Json::ArrayIndex>(std::max(row, 0));
    builtInEffects_ = std::max(builtInEffects, 0);
}

Json::Value CBasicProfiledata::LoadInto(const std::filesystem::path& path, Json::Value& target) const {
    ProfileFile file = ReadProfileFile(path, index_);
    target = DeviceSettings(file.document, index_);
    if (target.isNull()) {
        target = DeviceSettings(ReadJsonFile(defaultPath_), index_);
        // Without defaults there is nothing to seed the profile with; its file stays as it is.
        if (!target.isNull()) StoreDeviceSettings(std::move(file), path, target, index_);
    }
    return target;
}

Json::Value CBasicProfiledata::Load(const std::filesystem::path& path) {
    return LoadInto(path, current_);
}

Json::Value CBasicProfiledata::LoadSecond(const std::filesystem::path& path) {
    return LoadInto(path, second_);
}

Json::Value CBasicProfiledata::LoadConfig(const std::filesystem::path& path) {
    config_ = ReadJsonFile(path);
    effectFolder_ = path.parent_path();
    return config_;
}

bool CBasicProfiledata::Save() {
    return SaveAs(current_, profilePath_);
}

bool CBasicProfiledata::SaveAs(const Json::Value& settings, const std::filesystem::path& path) {
    if (settings.isNull()) return false;
    return StoreDeviceSettings(ReadProfileFile(path, index_), path, settings, index_);
}

bool CBasicProfiledata::SaveSecond(const std::filesystem::path& path) {
    return SaveAs(second_, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& document, const std::filesystem::path& path) {
    if (!document.isObject() || path.empty()) return false;
    bool written = false;
    WriteJsonFile(path, document, &written);
    return written;
}

LightInfo CBasicProfiledata::GetLightInfo() {
    const Json::Value& section = MemberOf(current_, "LightInfo");
    lightInfo_ = LightInfo{}; // the default lighting state
    if (section.isObject()) ReadFields(section, kLightInfoFields, lightInfo_);
    return lightInfo_;
}

void CBasicProfiledata::SetLightInfo(const LightInfo& info) {
    lightInfo_ = info;
    WriteFields(ObjectMember(current_, "LightInfo"), kLightInfoFields, info);
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo() {
    const Json::Value& section = MemberOf(current_, "AudioLightInfo");
    audioLightInfo_ = AudioLightInfo{};
    if (section.isObject()) ReadFields(section, kAudioLightFields, audioLightInfo_);
    return audioLightInfo_;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfo& info) {
    audioLightInfo_ = info;
    WriteFields(ObjectMember(current_, "AudioLightInfo"), kAudioLightFields, info);
}

std::vector<LightListEntry> CBasicProfiledata::GetLightList() {
    const Json::Value& list = MemberOf(current_, "LightList");
    lightList_.assign(BoundedSize(list, limits_.leds), LightListEntry{});
    for (Json::ArrayIndex i = 0; i < lightList_.size(); ++i) {
        if (!list[i].isObject()) continue; // a hole in the list: an all-zero entry, not present
        ReadFields(list[i], kLightListFields, lightList_[i]);
        lightList_[i].present = 1;
    }
    return lightList_;
}

std::vector<EffectStep> CBasicProfiledata::GetCustomEffect() {
    effectSteps_.clear();
    if (config_.isNull()) return effectSteps_;
    const int32_t place = lightInfo_.effect - builtInEffects_;
    if (place < 0) return effectSteps_;
    const auto name = CustomEffectName(config_, effectRow_, static_cast<Json::ArrayIndex>(place));
    const auto file = EffectFilePath(effectFolder_, name);
    if (file.empty()) return effectSteps_;
    effectSteps_ = ReadEffectSteps(ReadJsonFile(file));
    return effectSteps_;
}

std::vector<KeyAssignmentRecord> CBasicProfiledata::ReadKeyList(const Json::Value& settings) const {
    const Json::Value& list = MemberOf(settings, "KeyList");
    std::vector<KeyAssignmentRecord> records(BoundedSize(list, limits_.keys));
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
        KeyAssignmentRecord& r = records[i];
        r.row = static_cast<uint16_t>(i);
        r.defaultRow = static_cast<uint16_t>(i);
        r.code = SplitFunctionCode(IntOf(MemberOf(list[i], "Assignment")));
        r.defaultCode = SplitFunctionCode(IntOf(MemberOf(list[i], "DefaultAssignment")));
    }
    return records;
}

void CBasicProfiledata::WriteKeyList(Json::Value& settings,
                                     const std::vector<KeyAssignmentRecord>& list) const {
    const auto count = std::min<size_t>(list.size(), limits_.keys);
    Json::Value& keys = ObjectMember(settings, "KeyList");
    for (Json::ArrayIndex i = 0; i < count; ++i)
        ObjectMember(ArrayElement(keys, i), "Assignment") = JoinFunctionCode(list[i].code);
}

std::vector<KeyAssignmentRecord> CBasicProfiledata::GetKeyList() {
    keyList_ = ReadKeyList(current_);
    return keyList_;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyAssignmentRecord>& list) {
    keyList_ = list;
    WriteKeyList(current_, list);
}

std::vector<KeyAssignmentRecord> CBasicProfiledata::GetKeyListSecond() {
    keyListSecond_ = ReadKeyList(second_);
    return keyListSecond_;
}

void CBasicProfiledata::SetKeyListSecond(const std::vector<KeyAssignmentRecord>& list) {
    keyListSecond_ = list;
    WriteKeyList(second_, list);
}

} // namespace talonyx
