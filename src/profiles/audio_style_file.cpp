#include "profiles/audio_style_file.h"

#include <algorithm>
#include <string>

#include "profiles/json_file.h"

namespace talonyx {
namespace {

constexpr char kSection[] = "AudioLightInfo";
constexpr char kDevice[] = "Device";

int IntMember(const Json::Value& object, const std::string& name, int low, int high) {
    const Json::Value& v = object[name];
    if (v.isInt()) return std::clamp(v.asInt(), low, high);
    if (v.isNumeric()) return v.asDouble() < low ? low : high; // beyond int: the nearer end
    return 0;
}

std::string NameKey(size_t style) {
    return "nStyleName" + std::to_string(style + 1);
}
std::string ColourKey(size_t style, size_t component) {
    static constexpr std::array<char, 3> kComponents{'R', 'G', 'B'};
    return std::string("nStyle") + kComponents[component] + std::to_string(style);
}

// The user folder is made when missing.
bool WriteUserFile(const std::filesystem::path& path, const Json::Value& file) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    bool ok = false;
    WriteJsonFile(path, file, &ok);
    return ok;
}

} // namespace

AudioStyleSet ReadAudioStyleSet(const Json::Value& document) {
    AudioStyleSet set;
    if (!document.isObject() || !document[kSection].isObject()) return set;
    const Json::Value& info = document[kSection];
    set.selected = static_cast<uint8_t>(IntMember(info, "nAudioStyle", 0, 3));
    for (size_t s = 0; s < 4; ++s) {
        if (info[NameKey(s)].isString()) set.names[s] = info[NameKey(s)].asString();
        for (size_t c = 0; c < 3; ++c)
            set.colours[s][c] = static_cast<uint8_t>(IntMember(info, ColourKey(s, c), 0, 9));
    }
    return set;
}

void WriteAudioStyleSet(Json::Value& document, const AudioStyleSet& set) {
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = set.selected;
    for (size_t s = 0; s < 4; ++s) {
        info[NameKey(s)] = set.names[s];
        for (size_t c = 0; c < 3; ++c)
            info[ColourKey(s, c)] = set.colours[s][c];
    }
    document[kSection] = info;
}

AudioStyleFile::AudioStyleFile(std::filesystem::path defaultPath, std::filesystem::path userPath)
    : defaultPath_(std::move(defaultPath)), userPath_(std::move(userPath)) {}

AudioStyleSet AudioStyleFile::Load() {
    document_ = ReadJsonFile(userPath_)[kDevice];
    if (document_.isNull()) return ResetToDefaults();
    return ReadAudioStyleSet(document_);
}

AudioStyleSet AudioStyleFile::ResetToDefaults() {
    const Json::Value file = ReadJsonFile(defaultPath_);
    if (file.isObject()) WriteUserFile(userPath_, file);
    document_ = file.isObject() ? file[kDevice] : Json::Value();
    return ReadAudioStyleSet(document_);
}

bool AudioStyleFile::Save(const AudioStyleSet& set) {
    WriteAudioStyleSet(document_, set);
    Json::Value file = ReadJsonFile(userPath_);
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    file[kDevice] = document_;
    return WriteUserFile(userPath_, file);
}

} // namespace talonyx
