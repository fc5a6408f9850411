/*
 * For each standard function, finds the index of the first button whose 3-byte entry equals its
 * code. At most 170 whole entries are scanned, and a trailing partial entry is ignored: 10 bytes,
 * for example, give 3 buttons. Functions that no button carries keep kNoButton.
 */
#include "devices/mouse_buttons.h"

#include <algorithm>

namespace talonyx {

MouseButtonMap MapMouseButtons(std::span<const uint8_t> table) {
    MouseButtonMap map;
    map.fill(kNoButton);
    const size_t buttons = std::min(table.size() / 3, kMaxMouseButtons);
    for (size_t row = 0; row < kMouseStandardFunctions; ++row) {
        for (size_t k = 0; k < buttons; ++k) {
            if (std::ranges::equal(table.subspan(3 * k, 3), kMouseStandardCodes[row])) {
                map[row] = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    return map;
}

} // namespace talonyx
