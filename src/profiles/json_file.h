#pragma once
#include <filesystem>
#include <string>

#include <json/value.h>

namespace talonyx {

// The parsed file, or a null value when the file is missing, unreadable, empty, not valid JSON or not
// a JSON object at the top.
// Comments are allowed.
Json::Value ReadJsonFile(const std::filesystem::path& path);

// Writes `value` in the styled layout (three-space indentation, members in ascending name order, one
// extra line end) and replaces the file in one step: a crash leaves the old file or the new one,
// never a truncated one. Returns 0 like the rest of the file helpers; `ok`, when given, says whether
// the new file is in place.
int WriteJsonFile(const std::filesystem::path& path, const Json::Value& value, bool* ok = nullptr);

// The local time as "YYYY_MM_DD_hh_mm_ss_mmm" (year not padded), used as profile and macro id.
std::string MakeTimestampId();

// The file name without folder and extension.
std::string FileTitle(const std::filesystem::path& path);

} // namespace talonyx
