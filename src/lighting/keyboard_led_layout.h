#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talonyx::lighting {

// Where the keyboard's LEDs sit, for the effects that move over the keyboard. LEDs are numbered by
// page position (the frame's order). The matrix is the model's data; the orders are derived from it.
struct KeyboardLedLayout {
    static constexpr size_t kColumns = 23;
    static constexpr size_t kRows = 6;
    static constexpr uint8_t kNone = 170;

    std::array<std::array<uint8_t, kRows>, kColumns> matrix{}; // [column][row], kNone where no LED
    std::vector<uint8_t> waveOrder;                            // a snake over the rows
    std::vector<uint8_t> ringOrder;                            // around the edge, then inwards
    uint8_t centre = kNone;                                    // the key the radial rings spread from
    std::array<uint8_t, kNone> ringOf{};                       // distance from the centre, in keys
    std::array<uint8_t, kNone> columnOf{};                     // kNone for LEDs not in the matrix
    std::array<uint8_t, kNone> rowOf{};
    uint8_t rings = 0; // the number of radial rings
};

// The layout of our keyboard model.
const KeyboardLedLayout& KeyboardLayout();

} // namespace talonyx::lighting
