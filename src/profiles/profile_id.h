#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace talonyx {

// Profile ids name the profile documents ("<id>.Json" in the user folder), and they come from files a
// user can edit by hand. Ids the program makes are 23 characters long; a little room is left for the
// suffix that keeps two ids of the same millisecond apart.
inline constexpr std::size_t kMaxProfileIdLength = 64;

// True when `id` can name a file inside the user folder and nothing else: not empty, not too long, no
// folder separator, no "..", no control character.
bool IsSafeProfileId(std::string_view id);

// userFolder / (id + ".Json"); an empty path for an id that is not safe or an empty folder.
std::filesystem::path ProfileDocumentPath(const std::filesystem::path& userFolder, std::string_view id);

} // namespace talonyx
