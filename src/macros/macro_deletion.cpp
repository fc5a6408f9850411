#include "macros/macro_deletion.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "macros/macro_assignments.h"
#include "profiles/basic_profile_data.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

struct Kept {
    std::filesystem::path path;
    std::optional<std::string> bytes; // none: the file did not exist
};

std::optional<std::string> BytesOf(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutBack(const std::vector<Kept>& kept) {
    for (const Kept& k : kept) {
        if (k.bytes) {
            WriteFileAtomically(k.path, *k.bytes);
        } else {
            std::error_code ec;
            std::filesystem::remove(k.path, ec);
        }
    }
}

} // namespace

MacroDeletion DeleteMacroEverywhere(CMacroStore& store, size_t index, CBasicProfiledata& data,
                                    const std::vector<std::filesystem::path>& profiles) {
    MacroDeletion deletion;
    if (index >= store.Count()) return deletion;
    std::vector<Kept> kept;
    for (const auto& path : profiles) {
        // Loading may seed a profile that has no settings yet: keep the file as it was before that.
        Kept before{path, BytesOf(path)};
        if (data.LoadSecond(path).isNull()) continue;
        std::vector<KeyAssignmentRecord> list = data.GetKeyListSecond();
        const bool changed = RenumberAfterMacroDeleted(list, index);
        kept.push_back(std::move(before));
        if (!changed) continue;
        data.SetKeyListSecond(list);
        if (!data.SaveSecond(path)) {
            PutBack(kept);
            deletion.result = MacroResult::WriteFailed;
            deletion.failedProfile = path;
            return deletion;
        }
        deletion.changedProfiles.push_back(path);
    }
    deletion.result = store.Remove(index);
    if (deletion.result == MacroResult::WriteFailed) {
        // The list still names the macro, so the profiles must keep naming it as well.
        PutBack(kept);
        deletion.changedProfiles.clear();
    }
    return deletion;
}

} // namespace talonyx
