#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <json/value.h>

namespace talonyx {

// Far above the largest file the program writes (a profile with long macros stays below 1 MB); a larger
// file is not one of ours and is not read, so that it cannot hold up a device or the start.
inline constexpr std::uintmax_t kMaxJsonFileSize = 4u << 20;

// The parsed file, or a null value when the file is missing, unreadable, empty, larger than
// kMaxJsonFileSize, not valid JSON or not a JSON object at the top. Comments are allowed.
// `bytes`, when given, receives the file's content as read (empty when it was not read).
Json::Value ReadJsonFile(const std::filesystem::path& path, std::string* bytes = nullptr);

// Writes `value` in the styled layout (three-space indentation, members in ascending name order, one
// extra line end; strings kept byte for byte) and replaces the file in one step: a crash or a power
// loss leaves the old file or the new one, never a truncated one. A symlink is written through: the
// file it points to is replaced and the link stays. Returns 0 like the rest of the file helpers; `ok`,
// when given, says whether the new file is in place.
int WriteJsonFile(const std::filesystem::path& path, const Json::Value& value, bool* ok = nullptr);

// Writes `bytes` to `path` in the same safe way. True when the file is in place.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes of an earlier run left in `folder` when it was killed
// (only regular files of the writer's own name pattern, only directly in `folder`), except those
// this process is writing right now. The number removed.
int RemoveStrayTempFiles(const std::filesystem::path& folder);

// The local time as "YYYY_MM_DD_hh_mm_ss_mmm" (year not padded), used as profile and macro id.
std::string MakeTimestampId();

// The file name without folder and extension.
std::string FileTitle(const std::filesystem::path& path);

} // namespace talonyx
