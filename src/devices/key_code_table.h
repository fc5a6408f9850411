#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/function_code.h"

namespace talonyx {

// The keys the program knows by name: the function code a key sends, the text id of its name
// ("keyboard_key_A") and, for the keys a key press can be captured from, the PC scan code the
// keyboard sends for it (set 1, with the E0 prefix as the extended flag).
//
// Rows 0-7 are the modifiers (left Ctrl, Shift, Alt, Windows, then the right ones), 8-113 the ordinary
// keys, 114-131 media and browser keys, 132-134 power, sleep and wake, 135-139 the macro keys M1-M5,
// 140 Fn and 141 the game mode key. Only rows below kCapturableKeyRows carry a scan code.
struct KeyCodeRow {
    FunctionCode code{};
    const char* name = "";
    uint8_t scanCode = 0;
    bool extended = false;
};

inline constexpr size_t kKeyCodeRows = 142;
inline constexpr size_t kCapturableKeyRows = 113;
inline constexpr size_t kModifierKeyRows = 8;

std::span<const KeyCodeRow> KeyCodeTable();

// The first capturable row with this scan code and extended flag; null when none.
const KeyCodeRow* FindKeyRowByScanCode(uint8_t scanCode, bool extended);
// The first row whose code is `code`; null when none.
const KeyCodeRow* FindKeyRow(const FunctionCode& code);

// The PC scan code of a Linux input key code (linux/input-event-codes.h KEY_*; an X11 key code is this
// plus 8), for the keys of the capturable rows; nullopt for the others.
struct ScanCode {
    uint8_t code = 0;
    bool extended = false;
    bool operator==(const ScanCode&) const = default;
};
std::optional<ScanCode> ScanCodeOfLinuxKey(uint32_t linuxKeyCode);

// How the key pictures and the key editor name a function: text ids to translate and join with "+",
// or, for a macro, the macro's own name (not a text id).
struct FunctionName {
    std::vector<std::string> textIds; // e.g. {"keyboard_key_Left Ctrl", "keyboard_key_C"}
    std::string literal;              // the macro's name when the code plays a macro of the list
    bool operator==(const FunctionName&) const = default;
};
FunctionName NameOfFunction(const FunctionCode& code, const std::vector<std::string>& macroNames);

} // namespace talonyx
