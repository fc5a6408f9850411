#pragma once
#include <cstddef>
#include <filesystem>
#include <vector>

#include "macros/macro_store.h"

namespace talonyx {

class CBasicProfiledata;

struct MacroDeletion {
    MacroResult result = MacroResult::NothingToDo;
    // The profile document that could not be renumbered (WriteFailed); empty otherwise.
    std::filesystem::path failedProfile;
    // The profile documents whose key assignments changed.
    std::vector<std::filesystem::path> changedProfiles;
};

// Deletes macro `index` of `store` and renumbers the key assignments of every profile document in
// `profiles` (RenumberAfterMacroDeleted), through `data`'s second document so each device kind reads
// its own key list. All or nothing: when a profile or the list cannot be written, the profiles written
// so far get their old bytes back and the macro stays (a macro file that could not be removed after
// the list let it go is reported as FileLeft).
MacroDeletion DeleteMacroEverywhere(CMacroStore& store, size_t index, CBasicProfiledata& data,
                                    const std::vector<std::filesystem::path>& profiles);

} // namespace talonyx
