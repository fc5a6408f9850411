#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "macros/macro_files.h"

namespace talonyx {

// The macro event of a key pressed or released, by its Linux input key code: a key of the key-code
// table's capturable rows becomes a key event (its HID usage) or, for rows 0-7, a modifier event (its
// bit). Keys outside those rows (media keys, ...) give none.
std::optional<MacroEvent> MacroEventOfLinuxKey(uint32_t linuxKey, bool down);

// The macro event of an X mouse button: 1 left, 3 right, 2 middle, 8 back, 9 forward; none for the
// wheel and other buttons.
std::optional<MacroEvent> MacroEventOfXButton(uint32_t button, bool down);

// The text id of the name an action row shows for `event`; empty when nothing names it.
std::string MacroEventNameId(const MacroEvent& event);

} // namespace talonyx
