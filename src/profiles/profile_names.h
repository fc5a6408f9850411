#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace talonyx {

// Profile names are compared the way users see them: "Game" and "game" are the same name. Only ASCII
// letters are folded; other characters must match exactly.
bool SameProfileName(std::string_view a, std::string_view b);
bool ProfileNameTaken(const std::vector<std::string>& names, std::string_view name);

// True when `name` holds nothing but white space.
bool IsBlankProfileName(std::string_view name);

// The first of "profile1", "profile2", ... that no entry uses.
std::string FreeNewProfileName(const std::vector<std::string>& names);

// "<source> copy", with " copy" added again as long as the name is taken ("Work copy copy").
std::string CopyProfileName(const std::vector<std::string>& names, const std::string& source);

// `title`, or with "(n)" suffixes added while the name is taken. The suffixes accumulate: a clash of
// "Game" and then of "Game(1)" gives "Game(1)(2)".
std::string ImportProfileName(const std::vector<std::string>& names, std::string title);

} // namespace talonyx
