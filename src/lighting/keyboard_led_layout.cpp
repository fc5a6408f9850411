#include "lighting/keyboard_led_layout.h"

#include <algorithm>
#include <cstdlib>

namespace talonyx::lighting {
namespace {

// Each matrix row of the keyboard: the page positions from left to right (column 1 on). Column 0
// holds the macro keys M1-M5 in rows 1-5.
struct RowRange {
    uint8_t first;
    uint8_t last;
};
constexpr std::array<RowRange, KeyboardLedLayout::kRows> kRowPositions{
    {{0, 17}, {21, 41}, {42, 61}, {62, 83}, {84, 103}, {105, 119}}};
constexpr std::array<uint8_t, 5> kMacroKeys{120, 121, 122, 123, 124};
constexpr uint8_t kRightSystemKey = 125; // the last key of the bottom row
constexpr uint8_t kCentreKey = 49;

KeyboardLedLayout Build() {
    using L = KeyboardLedLayout;
    L layout;
    for (auto& column : layout.matrix)
        column.fill(L::kNone);
    for (size_t r = 0; r < L::kRows; ++r) {
        size_t c = 1;
        for (unsigned p = kRowPositions[r].first; p <= kRowPositions[r].last && c < L::kColumns; ++p)
            layout.matrix[c++][r] = static_cast<uint8_t>(p);
        if (r == L::kRows - 1 && c < L::kColumns) layout.matrix[c][r] = kRightSystemKey;
    }
    for (size_t m = 0; m < kMacroKeys.size(); ++m)
        layout.matrix[0][m + 1] = kMacroKeys[m];

    layout.columnOf.fill(L::kNone);
    layout.rowOf.fill(L::kNone);
    for (size_t c = 0; c < L::kColumns; ++c)
        for (size_t r = 0; r < L::kRows; ++r)
            if (const uint8_t led = layout.matrix[c][r]; led != L::kNone) {
                layout.columnOf[led] = static_cast<uint8_t>(c);
                layout.rowOf[led] = static_cast<uint8_t>(r);
            }

    // Snake: row 0 left to right, row 1 right to left, ...
    for (size_t r = 0; r < L::kRows; ++r)
        for (size_t i = 0; i < L::kColumns; ++i) {
            const size_t c = r % 2 == 0 ? i : L::kColumns - 1 - i;
            if (layout.matrix[c][r] != L::kNone) layout.waveOrder.push_back(layout.matrix[c][r]);
        }

    // Rings of the matrix rectangle, outermost first, each walked clockwise from its top left.
    std::array<std::array<bool, L::kRows>, L::kColumns> seen{};
    auto visit = [&](size_t c, size_t r) {
        if (seen[c][r]) return;
        seen[c][r] = true;
        if (layout.matrix[c][r] != L::kNone) layout.ringOrder.push_back(layout.matrix[c][r]);
    };
    for (size_t d = 0; 2 * d < L::kRows; ++d) {
        const size_t left = d, right = L::kColumns - 1 - d, top = d, bottom = L::kRows - 1 - d;
        for (size_t c = left; c <= right; ++c)
            visit(c, top);
        for (size_t r = top; r <= bottom; ++r)
            visit(right, r);
        for (size_t c = right + 1; c-- > left;)
            visit(c, bottom);
        for (size_t r = bottom + 1; r-- > top;)
            visit(left, r);
    }

    layout.centre = kCentreKey;
    layout.ringOf.fill(0);
    const int cc = layout.columnOf[kCentreKey];
    const int cr = layout.rowOf[kCentreKey];
    for (size_t led = 0; led < L::kNone; ++led) {
        if (layout.columnOf[led] == L::kNone) continue;
        // Keys are about twice as wide as rows are apart in matrix units; rows count double.
        const int ring = std::max(std::abs(layout.columnOf[led] - cc), 2 * std::abs(layout.rowOf[led] - cr));
        layout.ringOf[led] = static_cast<uint8_t>(ring);
        layout.rings = std::max(layout.rings, static_cast<uint8_t>(ring + 1));
    }
    return layout;
}

} // namespace

const KeyboardLedLayout& KeyboardLayout() {
    static const KeyboardLedLayout layout = Build();
    return layout;
}

} // namespace talonyx::lighting
