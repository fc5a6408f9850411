#pragma once
#include <filesystem>

namespace talonyx {

// True when `path` lies in `folder` or below it (after resolving "..", "." and symlinks that exist),
// so a file chosen by the user cannot replace one of the program's own.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace talonyx
