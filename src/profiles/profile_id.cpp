/*
 * Decides whether a profile id names exactly one file directly in the user folder, and builds that
 * path, empty otherwise.
 */
#include "profiles/profile_id.h"

#include <algorithm>
#include <string>

namespace talonyx {

bool IsSafeProfileId(std::string_view id) {
    if (id.empty() || id.size() > kMaxProfileIdLength) return false;
    if (id.find("..") != std::string_view::npos) return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        // Read as unsigned so bytes of 0x80 and up, as in UTF-8 names, are allowed.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

std::filesystem::path ProfileDocumentPath(const std::filesystem::path& userFolder, std::string_view id) {
    if (userFolder.empty() || !IsSafeProfileId(id)) return {};
    return userFolder / (std::string(id) + ".Json");
}

} // namespace talonyx
