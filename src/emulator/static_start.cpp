#include "emulator/static_start.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace talonyx::emu {

namespace {

// Where each model keeps its profiles' settings blocks (the effect code is byte 1 of a block) and
// the code of its static effect.
struct StaticRow {
    std::string_view kindName;
    size_t blocks;
    size_t blockDistance;
    uint8_t staticCode;
};
constexpr std::array<StaticRow, 4> kStaticRows{{
    {"keyboard", 4, 25, 6},
    {"mouse", 4, 128, 3},
    {"mousepad", 1, 64, 3},
    {"headset", 1, 64, 3},
}};

} // namespace

void StartOnStaticEffect(Firmware& firmware) {
    for (const StaticRow& row : kStaticRows) {
        if (row.kindName != firmware.KindName()) continue;
        const std::array<uint8_t, 1> code{row.staticCode};
        for (size_t p = 0; p < row.blocks; ++p)
            firmware.Write(Region::Memory, p * row.blockDistance + 1, code);
    }
}

} // namespace talonyx::emu
