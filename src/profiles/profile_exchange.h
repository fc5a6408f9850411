#pragma once
#include <cstdint>
#include <filesystem>

#include <json/value.h>

namespace talonyx {

// Profile documents are a few kilobytes; an exchange file far larger than that is not one.
inline constexpr std::uintmax_t kMaxExchangeFileSize = 1u << 20;

// Reads a file chosen for import. The document when it is a profile document: a JSON object with the
// text members "profilename" and "profileUUID", and a "Device" that is missing or an array whose first
// element is missing, null or an object. Null for anything else (missing, empty, not JSON, members of
// the wrong type, too large, nested too deeply), so that such a file changes nothing.
Json::Value ReadProfileForImport(const std::filesystem::path& path);

} // namespace talonyx
