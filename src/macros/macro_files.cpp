/*
 * Reads and writes a model's macro list and its per-macro event files as JSON. Each list edit
 * loads the file through OpenListForEdit, changes the MacroInfo array in place and writes the
 * whole document back, so members it does not touch survive. Events convert between their JSON
 * form, MacroEvent and the device's 4-byte record. Ids are checked before they become file names,
 * and new names are picked so they do not collide ignoring case.
 */
#include "macros/macro_files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_file.h"

namespace talonyx {
namespace {

// The member of the list document that holds the array of entries.
constexpr const char* kListMember = "MacroInfo";

std::filesystem::path ListPath(const std::filesystem::path& folder) {
    return folder / kMacroListFileName;
}

// ranges::equal gives false for different lengths, so only strings of the same length can match.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Takes unsigned char so that bytes above 0x7F reach isspace as non-negative values.
bool IsBlank(unsigned char c) {
    return std::isspace(c) != 0;
}

// The list document to edit, or nothing when its content could not be kept safe.
std::optional<Json::Value> OpenListForEdit(const std::filesystem::path& path) {
    std::string bytes;
    Json::Value document = ReadJsonFile(path, &bytes);
    std::error_code ec;
    // A file that parsed to null but has bytes is unreadable. A missing file makes file_size set
    // ec, so it is not counted here.
    const bool unreadable = document.isNull() && std::filesystem::file_size(path, ec) > 0 && !ec;
    const Json::Value& list = MemberOf(document, kListMember);
    const bool hasList = list.isArray();
    // MacroInfo is present but is not an array.
    const bool foreignList = !list.isNull() && !hasList;
    if (unreadable || foreignList) {
        const auto copy = KeepBadCopy(path, bytes);
        // An empty path means the copy could not be made, so the caller writes nothing over the
        // damaged content.
        if (copy.empty()) return std::nullopt;
        ReportDamagedFile(path, copy);
    }
    // A missing or unreadable document starts as an empty object, and a missing or replaced list
    // starts as an empty array. Other members are kept.
    if (document.isNull()) document = Json::Value(Json::objectValue);
    if (!hasList) document[kListMember] = Json::Value(Json::arrayValue);
    return document;
}

bool Write(const std::filesystem::path& path, const Json::Value& document) {
    bool ok = false;
    // WriteJsonFile reports success through the out flag.
    WriteJsonFile(path, document, &ok);
    return ok;
}

} // namespace

MacroEventRecord ToMacroEventRecord(const MacroEvent& event) {
    // The delay goes low byte first. For example, delay 300 (0x012C) for a key press of type 10
    // gives {0x2C, 0x01, 0x8A, button}.
    return {static_cast<uint8_t>(event.delay), static_cast<uint8_t>(event.delay >> 8),
            static_cast<uint8_t>(static_cast<uint8_t>(event.type) | (event.down ? 0x80 : 0)),
            static_cast<uint8_t>(event.button)};
}

uint16_t ParseMacroDelay(const Json::Value& delay) {
    if (delay.isString()) {
        const std::string text = delay.asString();
        // Text is read like a C text-to-integer conversion. " +120ms" gives 120, "abc" gives 0,
        // and any leading '-' gives 0, "-0" included.
        auto it = std::ranges::find_if_not(text, IsBlank);
        bool negative = false;
        if (it != text.end() && (*it == '+' || *it == '-')) negative = *it++ == '-';
        long value = 0;
        // Clamping at every digit keeps value from overflowing, so "9999999" gives 65535.
        for (; it != text.end() && std::isdigit(static_cast<unsigned char>(*it)); ++it)
            value = std::min<long>(value * 10 + (*it - '0'), kMaxMacroDelay);
        return negative ? 0 : static_cast<uint16_t>(value);
    }
    // Bools give 0. Numbers are cut toward zero: 12.7 gives 12, and NaN fails v > 0 and gives 0.
    if (!delay.isNumeric() || delay.isBool()) return 0;
    const double v = delay.asDouble();
    if (!(v > 0)) return 0; // negative, or not a number at all
    return v >= kMaxMacroDelay ? kMaxMacroDelay : static_cast<uint16_t>(v);
}

MacroEvent MacroEventFromJson(const Json::Value& event) {
    const Json::Value& action = MemberOf(event, "Action");
    // Only the exact text "down" is a press.
    return {action.isString() && action.asString() == "down", IntOf(MemberOf(event, "Type")),
            IntOf(MemberOf(event, "Button")), ParseMacroDelay(MemberOf(event, "Delay"))};
}

Json::Value MacroEventToJson(const MacroEvent& event) {
    Json::Value json(Json::objectValue);
    json["Action"] = event.down ? "down" : "up";
    json["Type"] = event.type;
    json["Button"] = event.button;
    // Written as decimal text, the form ParseMacroDelay reads first.
    json["Delay"] = std::to_string(event.delay);
    return json;
}

bool IsValidMacroId(std::string_view id) {
    // Rejecting ".." anywhere, with the separators and control bytes, keeps the id a single name
    // inside the folder.
    if (id.empty() || id.size() > kMaxMacroIdLength || id.find("..") != std::string_view::npos) return false;
    return std::ranges::none_of(id, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

std::filesystem::path MacroFilePath(const std::filesystem::path& folder, std::string_view id) {
    if (!IsValidMacroId(id)) return {};
    return folder / (std::string(id) + kMacroFileExtension);
}

std::vector<MacroListEntry> MacroListEntries(const Json::Value& document) {
    const Json::Value& list = MemberOf(document, kListMember);
    // At most kMaxMacroListEntries elements are read. Each index gives one entry, so positions
    // match the indices that key assignments use.
    const Json::ArrayIndex n = BoundedSize(list, kMaxMacroListEntries);
    std::vector<MacroListEntry> entries;
    entries.reserve(n);
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        const Json::Value& element = ElementOf(list, i);
        entries.push_back({TextOf(MemberOf(element, "MacroName")), TextOf(MemberOf(element, "Guid"))});
    }
    return entries;
}

std::vector<MacroListEntry> ReadMacroList(const std::filesystem::path& folder) {
    return MacroListEntries(ReadJsonFile(ListPath(folder)));
}

std::optional<size_t> MacroListCount(const std::filesystem::path& folder) {
    const auto file = ListPath(folder);
    std::error_code ec;
    // An error while checking existence gives nothing, and a list that is truly absent counts as 0
    // macros.
    if (!std::filesystem::exists(file, ec)) return ec ? std::nullopt : std::optional<size_t>(0);
    const Json::Value document = ReadJsonFile(file);
    if (document.isNull()) return std::nullopt;
    return MacroListEntries(document).size();
}

bool AppendMacroEntry(const std::filesystem::path& folder, const MacroListEntry& entry) {
    const auto path = ListPath(folder);
    auto document = OpenListForEdit(path);
    if (!document) return false;
    // The entry is appended at the end, so no existing macro changes its index.
    Json::Value element(Json::objectValue);
    element["MacroName"] = entry.name;
    element["Guid"] = entry.id;
    (*document)[kListMember].append(element);
    return Write(path, *document);
}

bool RenameMacroEntry(const std::filesystem::path& folder, size_t index, const std::string& name) {
    const auto path = ListPath(folder);
    auto document = OpenListForEdit(path);
    if (!document) return false;
    Json::Value& list = (*document)[kListMember];
    // The index is checked against the list just read from disk, not against any cached copy.
    if (index >= list.size()) return false;
    ObjectMember(list[static_cast<Json::ArrayIndex>(index)], "MacroName") = name;
    return Write(path, *document);
}

bool RemoveMacroEntry(const std::filesystem::path& folder, size_t index) {
    const auto path = ListPath(folder);
    auto document = OpenListForEdit(path);
    if (!document) return false;
    Json::Value& list = (*document)[kListMember];
    if (index >= list.size()) return false;
    const auto i = static_cast<Json::ArrayIndex>(index);
    // The file path is taken before the element goes away. An invalid id gives an empty path, so
    // no file is deleted.
    const auto file = MacroFilePath(folder, TextOf(MemberOf(list[i], "Guid")));
    Json::Value removed;
    list.removeIndex(i, &removed);
    // The list is written before the file is deleted, so a failed write leaves both the entry and
    // its file in place.
    if (!Write(path, *document)) return false;
    std::error_code ec;
    // Removal errors are ignored here; CMacroStore::Remove checks afterwards whether the file
    // remains.
    if (!file.empty()) std::filesystem::remove(file, ec);
    return true;
}

std::string NextMacroName(const std::vector<std::string>& names) {
    // Returns the first free number. Given {"Macro_1", "macro_3"} this gives "macro_2". The loop
    // ends because the names are finite.
    for (size_t k = 1;; ++k) {
        std::string name = "macro_" + std::to_string(k);
        if (std::ranges::none_of(names, [&](const std::string& n) { return EqualIgnoringCase(n, name); }))
            return name;
    }
}

bool IsUsableMacroName(const std::string& name, const std::vector<std::string>& names) {
    // all_of is true for an empty string, so an empty name is refused too.
    if (std::ranges::all_of(name, [](char c) { return IsBlank(static_cast<unsigned char>(c)); }))
        return false;
    return std::ranges::none_of(names, [&](const std::string& n) { return EqualIgnoringCase(n, name); });
}

std::optional<std::vector<MacroEvent>> ReadMacroFile(const std::filesystem::path& folder,
                                                     std::string_view id) {
    const auto path = MacroFilePath(folder, id);
    if (path.empty()) return std::nullopt;
    const Json::Value document = ReadJsonFile(path);
    if (document.isNull()) return std::nullopt;
    const Json::Value& events = MemberOf(document, "Events");
    std::vector<MacroEvent> result;
    // A missing or non-array "Events" gives an empty list, not nothing.
    const Json::ArrayIndex n = events.isArray() ? events.size() : 0;
    result.reserve(n);
    // Non-object elements are skipped, so the count can be lower than the array's size.
    for (Json::ArrayIndex i = 0; i < n; ++i)
        if (events[i].isObject()) result.push_back(MacroEventFromJson(events[i]));
    return result;
}

bool WriteMacroFile(const std::filesystem::path& folder, const MacroListEntry& entry,
                    const std::vector<MacroEvent>& events) {
    const auto path = MacroFilePath(folder, entry.id);
    if (path.empty()) return false;
    // A fresh document is built, so members of an existing file that are not written here are
    // lost.
    Json::Value document(Json::objectValue);
    Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
    for (const auto& event : events)
        list.append(MacroEventToJson(event));
    document["Guid"] = entry.id;
    document["MacroName"] = entry.name;
    document["Version"] = kMacroFileVersion;
    return Write(path, document);
}

} // namespace talonyx
