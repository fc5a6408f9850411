/*
 * Rules for profile names: equality ignores ASCII case, blank means only white space, and new,
 * copied or imported names are made unique against a given list by adding a number or suffix.
 */
#include "profiles/profile_names.h"

#include <algorithm>

namespace talonyx {
namespace {

// Only ASCII letters fold, so accented or other UTF-8 letters must match byte for byte.
char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool SameProfileName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool ProfileNameTaken(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& entry) { return SameProfileName(entry, name); });
}

bool IsBlankProfileName(std::string_view name) {
    return name.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

std::string FreeNewProfileName(const std::vector<std::string>& names) {
    // At most names.size() candidates can be taken, so this ends.
    for (size_t n = 1;; ++n) {
        std::string name = "profile" + std::to_string(n);
        if (!ProfileNameTaken(names, name)) return name;
    }
}

std::string CopyProfileName(const std::vector<std::string>& names, const std::string& source) {
    std::string name = source + " copy";
    // Each clash adds another suffix: with "a copy" taken, "a" gives "a copy copy".
    while (ProfileNameTaken(names, name))
        name += " copy";
    return name;
}

std::string ImportProfileName(const std::vector<std::string>& names, std::string title) {
    // Suffixes pile up: with "a" and "a(1)" taken, "a" becomes "a(1)(2)", not "a(2)".
    for (int n = 1; ProfileNameTaken(names, title); ++n)
        title += "(" + std::to_string(n) + ")";
    return title;
}

} // namespace talonyx
