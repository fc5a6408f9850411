#pragma once
#include <cstddef>
#include <vector>

#include "profiles/profile_records.h"

namespace talonyx {

// After macro `deleted` left the macro list: assignments that played it get their key's default back,
// and those playing a later macro follow it down by one. True when any record changed, so the caller
// knows whether the profile must be saved.
bool RenumberAfterMacroDeleted(std::vector<KeyAssignmentRecord>& assignments, size_t deleted);

} // namespace talonyx
