#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include <json/value.h>

#include "profiles/profile_records.h"

namespace talonyx {

// The profile document of one device: the settings object of the selected profile, read from and
// written to "<profile id>.Json" in the device's user folder, seeded from the model's default document
// when the profile has none, and turned into the records the device classes send. It is the mouse
// pad's document and the base of the keyboard, mouse and headset documents. Not thread-safe: it is used
// from the UI thread only.
//
// Getters never fail: a missing or malformed section gives the section's default. Setters change the
// document in memory only; `Save` writes it. Writes report whether the file is in place.
class CBasicProfiledata {
public:
    // How many list elements of a document are taken: lists longer than the device can use are cut.
    struct Limits {
        Json::ArrayIndex keys = 170; // key assignments ("KeyList")
        Json::ArrayIndex leds = 170; // per-LED effects ("LightList")
    };
    // Devices have one settings object in their documents; a few spare places keep the array small
    // whatever a caller passes.
    static constexpr int32_t kMaxDeviceIndex = 15;

    CBasicProfiledata() = default;
    explicit CBasicProfiledata(Limits limits) : limits_(limits) {}
    virtual ~CBasicProfiledata() = default;

    // Paths. An empty profile or default path is ignored; the configuration path is taken as given.
    void SetProfilePath(const std::filesystem::path& path);
    const std::filesystem::path& GetProfilePath() const { return profilePath_; }
    void SetDefaultPath(const std::filesystem::path& path);
    const std::filesystem::path& GetDefaultPath() const { return defaultPath_; }
    void SetConfigPath(const std::filesystem::path& path) { configPath_ = path; }
    const std::filesystem::path& GetConfigPath() const { return configPath_; }
    // The element of "Device" that is read and written (0 for every device). False, and no change, for
    // an index outside 0..kMaxDeviceIndex.
    bool SetDeviceIndex(int32_t index);
    int32_t GetDeviceIndex() const { return static_cast<int32_t>(index_); }

    // Where this model's custom effects sit in the lighting configuration: the row of "LightInfo" (the
    // model's lighting data index) and the number of built-in effects that come before the first custom
    // one in the effect list. With the defaults (0, 0) the effect index is the place in row 0.
    void SetCustomEffectOrigin(int32_t row, int32_t builtInEffects);

    // Reads "Device"[index] of the file at `path` into the current document and returns a copy. A
    // profile without settings is seeded from the default document, and the file gains them while
    // keeping its other members ("profilename", "profileUUID"). A file whose content seeding would
    // drop (not JSON, "Device" of another type) is kept beside it as "<file>.bad" first; when that copy
    // cannot be made, or there are no defaults, the file is left untouched.
    Json::Value Load(const std::filesystem::path& path);
    // The same into the second document, which lets a profile other than the selected one be edited.
    Json::Value LoadSecond(const std::filesystem::path& path);
    // Reads the lighting configuration document ("orvel_light.config").
    Json::Value LoadConfig(const std::filesystem::path& path);

    // SaveAs (current document, profile path).
    virtual bool Save();
    // Writes `settings` into "Device"[index] of the file at `path`, keeping the file's other members; a
    // missing file becomes one holding only "Device". A null settings object is not written: it would
    // wipe the profile's settings. A file whose content would be dropped is kept as "<file>.bad" first.
    virtual bool SaveAs(const Json::Value& settings, const std::filesystem::path& path);
    // SaveAs (second document, path).
    virtual bool SaveSecond(const std::filesystem::path& path);
    // Writes `document` as the whole file; only a JSON object is written.
    virtual bool WriteDocument(const Json::Value& document, const std::filesystem::path& path);

    const Json::Value& CurrentDocument() const { return current_; }
    const Json::Value& SecondDocument() const { return second_; }
    const Json::Value& ConfigDocument() const { return config_; }

    // "LightInfo"; all zero when missing.
    LightInfo GetLightInfo();
    void SetLightInfo(const LightInfo& info);
    // "AudioLightInfo" (keyboard); all zero when missing.
    AudioLightInfo GetAudioLightInfo();
    void SetAudioLightInfo(const AudioLightInfo& info);
    // "LightList": one entry per element, present 0 for null elements; empty when missing.
    std::vector<LightListEntry> GetLightList();
    // The steps of the custom effect named by the effect index of the last lighting state read or set:
    // its "Guid" in the configuration document names "<Guid>.light" beside the configuration file.
    std::vector<EffectStep> GetCustomEffect();
    // "KeyList" (keyboard and mouse): record i from element i, "Assignment" and "DefaultAssignment"
    // split high byte first. The setter writes "Assignment" only.
    std::vector<KeyAssignmentRecord> GetKeyList();
    void SetKeyList(const std::vector<KeyAssignmentRecord>& list);
    std::vector<KeyAssignmentRecord> GetKeyListSecond();
    void SetKeyListSecond(const std::vector<KeyAssignmentRecord>& list);

    // The last values handed out or set.
    const LightInfo& LastLightInfo() const { return lightInfo_; }
    const AudioLightInfo& LastAudioLightInfo() const { return audioLightInfo_; }
    const std::vector<LightListEntry>& LastLightList() const { return lightList_; }
    const std::vector<EffectStep>& LastCustomEffect() const { return effectSteps_; }
    const std::vector<KeyAssignmentRecord>& LastKeyList() const { return keyList_; }
    const std::vector<KeyAssignmentRecord>& LastKeyListSecond() const { return keyListSecond_; }

protected:
    // The current settings object for the derived documents' sections.
    Json::Value& Current() { return current_; }
    const Json::Value& Current() const { return current_; }

private:
    Json::Value LoadInto(const std::filesystem::path& path, Json::Value& target) const;
    std::vector<KeyAssignmentRecord> ReadKeyList(const Json::Value& settings) const;
    void WriteKeyList(Json::Value& settings, const std::vector<KeyAssignmentRecord>& list) const;

    Limits limits_;
    std::filesystem::path profilePath_;
    std::filesystem::path defaultPath_;
    std::filesystem::path configPath_;
    std::filesystem::path effectFolder_; // the folder of the configuration document last loaded
    Json::ArrayIndex index_ = 0;
    Json::ArrayIndex effectRow_ = 0;
    int32_t builtInEffects_ = 0;

    Json::Value current_;
    Json::Value second_;
    Json::Value config_;

    LightInfo lightInfo_;
    AudioLightInfo audioLightInfo_;
    std::vector<LightListEntry> lightList_;
    std::vector<KeyAssignmentRecord> keyList_;
    std::vector<KeyAssignmentRecord> keyListSecond_;
    std::vector<EffectStep> effectSteps_;
};

} // namespace talonyx
