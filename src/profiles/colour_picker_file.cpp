/*
 * Reads and rewrites the colour picker file. Load takes the user's copy, or else the default copy,
 * which it writes back in the user's place, and parses the presets and collected slots into a
 * ColourPickerFile. Each save goes through WriteSection, which rereads the whole file and replaces
 * only its own lists and index under "coloroptioninfo", so the two saves do not undo each other in
 * either order.
 */
#include "profiles/colour_picker_file.h"

#include <cstdio>
#include <string>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPresetIndex = "palletDialogcoloroption_selectitem";
constexpr const char* kCollected = "palletDialogcollectcoloroption";
constexpr const char* kCollectedIndex = "palletDialogcollectcoloroption_selectitem";

// Nine bytes hold eight digits and the terminator; the digits are zero-padded upper case, so
// 0xFF0000 is stored as "00FF0000".
std::string Hex(uint32_t colour) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

bool ParseHex(const Json::Value& value, uint32_t& colour) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    // More than eight digits would not fit in 32 bits, so such text is refused rather than cut; on
    // any refusal `colour` keeps the value it had.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        v = v << 4 | static_cast<uint32_t>(digit);
    }
    colour = v;
    return true;
}

bool WriteSection(const std::filesystem::path& userFile, const auto& fill) {
    Json::Value file = ReadJsonFile(userFile);
    // A missing, empty or malformed file reads as null, so the save starts from an empty object
    // and writes a file holding only this section.
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    Json::Value& root = file[kRoot];
    if (!root.isObject()) root = Json::Value(Json::objectValue);
    fill(root);
    bool ok = false;
    WriteJsonFile(userFile, file, &ok);
    return ok;
}

} // namespace

ColourPickerFile ColourPickerFile::Load(const std::filesystem::path& userFile,
                                        const std::filesystem::path& defaultFile) {
    ColourPickerFile picker;
    Json::Value file = ReadJsonFile(userFile);
    if (file.isNull()) {
        file = ReadJsonFile(defaultFile);
        // With neither copy readable, the result keeps all its defaults and `present` stays false.
        if (file.isNull()) return picker;
        // The outcome of this write is not checked; the values just read are used either way.
        WriteJsonFile(userFile, file);
    }
    picker.present = true;
    const Json::Value& root = MemberOf(file, kRoot);
    const Json::Value& presets = MemberOf(root, kPresets);
    for (Json::ArrayIndex i = 0; i < BoundedSize(presets, kSlots); ++i)
        ParseHex(MemberOf(ElementOf(presets, i), "color"), picker.presets[i]);
    if (const Json::Value& index = MemberOf(root, kPresetIndex); index.isIntegral())
        picker.presetIndex = IntOf(index);
    const Json::Value& collected = MemberOf(root, kCollected);
    for (Json::ArrayIndex i = 0; i < BoundedSize(collected, kSlots); ++i) {
        const Json::Value& entry = ElementOf(collected, i);
        PickerSlot& slot = picker.collected[i];
        // A slot whose colour does not parse keeps its default 0xFFFFFFFF and stays unfilled.
        if (!ParseHex(MemberOf(entry, "color"), slot.colour)) continue;
        const Json::Value& user = MemberOf(entry, "UserData");
        slot.filled = user.isString() && user.asString() == "1";
    }
    // The slot chosen last is not chosen again: the next colour change must not overwrite it.
    picker.collectedIndex = -1;
    return picker;
}

bool ColourPickerFile::SavePresets(const std::filesystem::path& userFile) const {
    return WriteSection(userFile, [this](Json::Value& root) {
        Json::Value& list = root[kPresets];
        if (!list.isArray()) list = Json::Value(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < kSlots; ++i)
            list[i]["color"] = Hex(presets[i]);
        root[kPresetIndex] = presetIndex;
    });
}

bool ColourPickerFile::SaveCollected(const std::filesystem::path& userFile) const {
    return WriteSection(userFile, [this](Json::Value& root) {
        Json::Value& list = root[kCollected];
        if (!list.isArray()) list = Json::Value(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < kSlots; ++i) {
            list[i]["color"] = Hex(collected[i].colour);
            list[i]["UserData"] = collected[i].filled ? "1" : "0";
        }
        root[kCollectedIndex] = collectedIndex;
    });
}

} // namespace talonyx
