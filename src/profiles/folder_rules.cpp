/*
 * Compares resolved paths component by component, so folder "/a/b" does not contain "/a/bc/x",
 * which a plain text prefix test would accept.
 */
#include "profiles/folder_rules.h"

#include <system_error>

namespace talonyx {

bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    const auto base = std::filesystem::weakly_canonical(folder, ec);
    if (base.empty()) return false;
    auto t = target.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++t) {
        if (b->empty()) continue; // a trailing separator
        if (t == target.end() || *t != *b) return false;
    }
    return true;
}

} // namespace talonyx
