/*
 * Converts between EmuKind values and their command-line names, and parses the comma-separated
 * --emulate list. kNames is indexed by the enum's numeric value, so its order must match the
 * EmuKind declaration.
 */
#include "emulator/emu_kind.h"

#include <array>

namespace talonyx::emu {
namespace {

constexpr std::array<std::string_view, 6> kNames{"keyboard",       "keyboard-receiver", "mouse",
                                                 "mouse-receiver", "mousepad",          "headset"};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Strips spaces and tabs at both ends; an all-blank entry becomes empty and is then reported
    // as an empty device name.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string KnownNames() {
    std::string names;
    for (auto name : kNames)
        names.append(name).append(", ");
    return names + "all";
}

} // namespace

std::string_view EmuKindName(EmuKind kind) {
    return kNames[static_cast<size_t>(kind)];
}

std::optional<EmuKind> ParseEmuKind(std::string_view name) {
    for (EmuKind kind : kAllEmuKinds)
        if (EmuKindName(kind) == name) return kind;
    return std::nullopt;
}

bool IsReceiver(EmuKind kind) {
    return kind == EmuKind::KeyboardReceiver || kind == EmuKind::MouseReceiver;
}

std::optional<std::vector<EmuKind>> ParseEmulateOption(std::string_view list, std::string& error) {
    const std::string whole(list);
    std::vector<EmuKind> kinds;
    // Each pass handles the text before the next comma. "mouse, headset" yields Mouse then
    // Headset, and duplicates are kept, so "mouse,mouse" gives two mice. A trailing comma, as in
    // "mouse,", leaves an empty last name and fails the whole list.
    while (true) {
        const auto comma = list.find(',');
        const auto name = Trim(list.substr(0, comma));
        if (name == "all") {
            kinds.insert(kinds.end(), std::begin(kAllEmuKinds), std::end(kAllEmuKinds));
        } else if (auto kind = ParseEmuKind(name)) {
            kinds.push_back(*kind);
        } else {
            error = name.empty() ? "--emulate: empty device name in \"" + whole + "\""
                                 : "--emulate: unknown device \"" + std::string(name) +
                                       "\" (known: " + KnownNames() + ")";
            return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return kinds;
}

} // namespace talonyx::emu
