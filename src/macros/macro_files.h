#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace talonyx {

// The macros of a keyboard or mouse live in the model's user folder: the macro list "macro.config"
// ("MacroInfo": one {"MacroName", "Guid"} per macro, its place being the macro's index that key
// assignments name) and one "<Guid>.mac" file per macro with its events.

inline constexpr const char* kMacroListFileName = "macro.config";
inline constexpr const char* kMacroFileExtension = ".mac";
inline constexpr size_t kMaxMacros = 50;
inline constexpr int kMacroFileVersion = 64;
// Key assignments name a macro in one byte, so a list longer than this is cut when read.
inline constexpr size_t kMaxMacroListEntries = 256;
// Ids the program makes are 23 characters; older lists hold braced GUIDs (38).
inline constexpr size_t kMaxMacroIdLength = 64;
inline constexpr uint16_t kMaxMacroDelay = 65535;

struct MacroListEntry {
    std::string name; // "MacroName"
    std::string id;   // "Guid"
    bool operator==(const MacroListEntry&) const = default;
};

// Kinds of event ("Type").
namespace macro_event_type {
inline constexpr int kMouseButton = 1;
inline constexpr int kHorizontalMove = 4; // press moves left, release right
inline constexpr int kVerticalMove = 5;   // press moves up, release down
inline constexpr int kModifier = 9;       // "Button" is the modifier bit
inline constexpr int kKey = 10;           // "Button" is the HID usage
} // namespace macro_event_type

// One event of a macro file.
struct MacroEvent {
    bool down = false;  // "Action" is exactly "down"; any other text is a release
    int32_t type = 0;   // "Type"
    int32_t button = 0; // "Button"
    uint16_t delay = 0; // "Delay": the pause after the event in ms
    bool operator==(const MacroEvent&) const = default;
};

// The 4-byte form of an event in the device's macro image: delay (u16 little-endian), type with bit 7
// set for a press, button.
using MacroEventRecord = std::array<uint8_t, 4>;
MacroEventRecord ToMacroEventRecord(const MacroEvent& event);

// A "Delay" as the files hold it: decimal text, read like a C text-to-integer conversion (leading
// blanks and digits up to the first other character; no digits gives 0). Numbers are taken as well.
// Values outside 0..65535 are held to that range rather than wrapped.
uint16_t ParseMacroDelay(const Json::Value& delay);

MacroEvent MacroEventFromJson(const Json::Value& event);
Json::Value MacroEventToJson(const MacroEvent& event);

// An id is used as a file name, so it must be one: not empty, at most kMaxMacroIdLength bytes, no path
// separators, no "..", no control characters.
bool IsValidMacroId(std::string_view id);
// <folder>/<id>.mac, or an empty path for an invalid id.
std::filesystem::path MacroFilePath(const std::filesystem::path& folder, std::string_view id);

// --- the macro list ----------------------------------------------------------------------------------
// The list in `folder`; a missing or unreadable list is empty. An element that is not an object keeps
// its place (with an empty name and id) so later macros keep their indices.
std::vector<MacroListEntry> ReadMacroList(const std::filesystem::path& folder);
// The number of macros in the list in `folder`: 0 without a list, none while the list exists but
// cannot be read (which says nothing about which macros exist).
std::optional<size_t> MacroListCount(const std::filesystem::path& folder);
// The entries of a parsed list document.
std::vector<MacroListEntry> MacroListEntries(const Json::Value& document);

// Edits of the list file. Members the program does not know are kept. A list file that exists but
// cannot be read is kept beside itself as "<file>.bad" before it is replaced; without that copy
// nothing is written. True when the new list is in place.
bool AppendMacroEntry(const std::filesystem::path& folder, const MacroListEntry& entry);
bool RenameMacroEntry(const std::filesystem::path& folder, size_t index, const std::string& name);
// Removes element `index` (later ones move down) and deletes the macro's file.
bool RemoveMacroEntry(const std::filesystem::path& folder, size_t index);

// Names: "macro_1", "macro_2", ... the first one no entry holds, ignoring letter case.
std::string NextMacroName(const std::vector<std::string>& names);
// Blank (only white space) names are refused, and so are names used already, ignoring letter case
// (the entry being renamed included).
bool IsUsableMacroName(const std::string& name, const std::vector<std::string>& names);

// --- macro files -------------------------------------------------------------------------------------
// The events of the macro file of `id`; nothing when the id is invalid or the file is missing or
// unreadable. Elements of "Events" that are not objects are skipped.
std::optional<std::vector<MacroEvent>> ReadMacroFile(const std::filesystem::path& folder,
                                                     std::string_view id);
// Writes the file of `entry` with "Events", "Guid", "MacroName" and "Version". False for an invalid id
// or a failed write.
bool WriteMacroFile(const std::filesystem::path& folder, const MacroListEntry& entry,
                    const std::vector<MacroEvent>& events);

} // namespace talonyx
