#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <json/value.h>

namespace talonyx {

// The four named colours of the sound-driven lighting; the selected one goes to the audio capture
// companion. Components run 0..9.
struct AudioStyleSet {
    uint8_t selected = 0;
    std::array<std::string, 4> names;
    std::array<std::array<uint8_t, 3>, 4> colours{};
    bool operator==(const AudioStyleSet&) const = default;

    // The selected style's colour; a selection outside 0-3 (never written by the program) is style 0.
    std::array<uint8_t, 3> SelectedColour() const { return colours[selected < 4 ? selected : 0]; }
};

// The set in `document` (the "Device" member of "AudioFile.json"): all zero and empty when it or its
// "AudioLightInfo" is not an object. Members of the wrong type read as missing; numbers are held to
// their ranges (style 0-3, colours 0-9).
AudioStyleSet ReadAudioStyleSet(const Json::Value& document);
// Replaces "AudioLightInfo" in `document` with all 17 members of `set`.
void WriteAudioStyleSet(Json::Value& document, const AudioStyleSet& set);

// "AudioFile.json": the default copy in DefaultData and the user's copy in the user folder.
class AudioStyleFile {
public:
    static constexpr char kFileName[] = "AudioFile.json";

    AudioStyleFile(std::filesystem::path defaultPath, std::filesystem::path userPath);

    // The user's set; a user file that is missing or unreadable is replaced by a copy of the default
    // file first. Built-in defaults (style 0, no names, colours 0) when the default is missing too.
    AudioStyleSet Load();
    // The default file replaces the user's; its set.
    AudioStyleSet ResetToDefaults();
    // `set` into the document, and the document into the user's file; other members of the file stay.
    bool Save(const AudioStyleSet& set);
    const Json::Value& Document() const { return document_; }

private:
    std::filesystem::path defaultPath_;
    std::filesystem::path userPath_;
    Json::Value document_;
};

} // namespace talonyx
