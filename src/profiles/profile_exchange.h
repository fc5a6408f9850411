#pragma once
#include <cstdint>
#include <filesystem>

#include <json/value.h>

namespace talonyx {

// Profile documents are a few kilobytes; an exchange file far larger than that is not one.
inline constexpr std::uintmax_t kMaxExchangeFileSize = 1u << 20;

// Why a file chosen for import is not taken.
enum class ImportRefusal {
    None,
    Unreadable,     // missing, not a regular file, empty or unreadable
    TooLarge,       // larger than kMaxExchangeFileSize
    NotJson,        // not JSON with an object at the top (or nested too deeply)
    NoProfileNames, // lacks the text members "profilename" and "profileUUID"
    BadSettings,    // "Device" is not an array whose first element is missing, null or an object
};

struct ImportedProfile {
    Json::Value document; // null when refused
    ImportRefusal refusal = ImportRefusal::None;
};

// Reads a file chosen for import. The document when it is a profile document: a JSON object with the
// text members "profilename" and "profileUUID", and a "Device" that is missing or an array whose first
// element is missing, null or an object; for anything else the reason it is refused, so that such a
// file changes nothing and the user learns why.
ImportedProfile ReadProfileForImport(const std::filesystem::path& path);

} // namespace talonyx
