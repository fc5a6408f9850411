#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "hid/discovery.h"

namespace talonyx {

inline constexpr char kUdevRuleName[] = "70-talonyx.rules";

// How this user gets access to the supported devices: with the rule installed, udev has to apply it
// (or the device re-plugged); without it, the rule is copied in first. `ruleSource` is the rule that
// comes with this program.
std::string AccessFixText(bool ruleInstalled, const std::filesystem::path& ruleSource);
// The same for this machine: the rule is looked for where udev reads rules and beside the program.
std::string AccessFix();

// One line per device node this user may not open: what it is, where, and AccessFix().
std::vector<std::string> NoAccessLines(const std::vector<DeniedInterface>& denied, const std::string& fix);

} // namespace talonyx
