/*
 * Reads the language list file into one entry per element of its "Language" array, and finds a
 * language's position by its id. Missing or malformed fields are tolerated per row, and only a
 * file that is null after reading or lacks the array yields nothing, with the reason in `error`.
 */
#include "app/language_list.h"

#include "profiles/json_file.h"

namespace talonyx {
namespace {

std::optional<int> ReadId(const Json::Value& value) {
    // Strings and fractional numbers give no id, even when they spell a number.
    if (!value.isIntegral()) return std::nullopt;
    if (value.isInt()) return value.asInt();
    // Ids up to 0xFFFFFFFF fit the 4-byte value the store keeps; they are kept bit for bit.
    if (value.isUInt()) return static_cast<int>(value.asUInt());
    return std::nullopt;
}

std::string ReadString(const Json::Value& row, const char* key) {
    const Json::Value& value = row[key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

std::optional<std::vector<LanguageEntry>> ReadLanguageList(const std::filesystem::path& file,
                                                           std::string& error) {
    const Json::Value document = ReadJsonFile(file);
    if (document.isNull()) {
        error = "language list " + file.string() + " is missing or not a JSON object";
        return std::nullopt;
    }
    const Json::Value& rows = document["Language"];
    if (!rows.isArray()) {
        error = "language list " + file.string() + " has no \"Language\" array";
        return std::nullopt;
    }
    std::vector<LanguageEntry> list;
    list.reserve(rows.size());
    for (const Json::Value& row : rows) {
        // A row that is not an object still adds an empty entry, so list positions stay equal to
        // array positions.
        LanguageEntry entry;
        if (row.isObject()) {
            entry.id = ReadId(row["Language_ID"]);
            entry.name = ReadString(row, "Language_name");
            entry.file = ReadString(row, "Language_file");
            entry.text = ReadString(row, "Language_text");
            // A row without its own text is listed by its name.
            if (entry.text.empty()) entry.text = entry.name;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Entries without an id never match, and with duplicate ids the first position wins.
std::optional<int> FindLanguageIndex(const std::vector<LanguageEntry>& list, int id) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace talonyx
