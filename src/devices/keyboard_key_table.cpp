/*
 * Turns the page's per-position key assignments into the keyboard's key table, whose three-byte
 * entries are indexed by the keyboard's own key number taken from the position maps' key row.
 * UsedMacrosInSlotOrder and BuildKeyTable walk the mapped rows in the same order, so a macro's
 * slot in the table is its place in the used list. BuildKeyTable starts from a copy of the current
 * table, so keys without a mapped assignment keep their bytes.
 */
#include "devices/keyboard_key_table.h"

#include <algorithm>

namespace talonyx {
namespace {

// Calls f(device key, record) for every row that has both a key and an assignment.
template <class F>
void ForEachMappedAssignment(KeyRowMap map, std::span<const KeyAssignmentRecord> assignments, F&& f) {
    // Rows past either list are skipped, so a short assignment list leaves the remaining keys
    // alone.
    const size_t n = std::min(assignments.size(), map.keys.size());
    for (size_t j = 0; j < n; ++j)
        if (map.keys[j] != map.none) f(map.keys[j], assignments[j]);
}

KeyRowMap RowsOf(const PositionMaps& maps) {
    return {maps.keys, PositionMaps::kNone};
}

bool NamesExistingMacro(const FunctionCode& code, size_t macroCount) {
    // code[1] holds the macro's index in the macro list; with a count of 0 no macro exists.
    return PlaysMacro(code) && code[1] < macroCount;
}

} // namespace

std::vector<int> UsedMacrosInSlotOrder(const PositionMaps& maps,
                                       std::span<const KeyAssignmentRecord> assignments, size_t macroCount) {
    return UsedMacrosInSlotOrder(RowsOf(maps), assignments, macroCount);
}

std::vector<int> UsedMacrosInSlotOrder(KeyRowMap map, std::span<const KeyAssignmentRecord> assignments,
                                       size_t macroCount) {
    std::vector<int> used;
    ForEachMappedAssignment(map, assignments, [&](uint8_t, const KeyAssignmentRecord& record) {
        if (!NamesExistingMacro(record.code, macroCount)) return;
        const int macro = record.code[1];
        if (std::ranges::find(used, macro) == used.end()) used.push_back(macro);
    });
    return used;
}

std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> current, const PositionMaps& maps,
                                   std::span<const KeyAssignmentRecord> assignments, size_t macroCount) {
    return BuildKeyTable(current, RowsOf(maps), assignments, macroCount);
}

std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> current, KeyRowMap map,
                                   std::span<const KeyAssignmentRecord> assignments, size_t macroCount) {
    std::vector<uint8_t> table(current.begin(), current.end());
    std::vector<int> used;
    ForEachMappedAssignment(map, assignments, [&](uint8_t key, const KeyAssignmentRecord& record) {
        // Key 5 writes bytes 15 to 17; a key whose entry would run past the table is skipped.
        const size_t at = size_t{key} * 3;
        if (at + 3 > table.size()) return;
        FunctionCode code = record.code;
        if (PlaysMacro(code)) {
            if (NamesExistingMacro(code, macroCount)) {
                auto slot = std::ranges::find(used, code[1]);
                if (slot == used.end()) slot = used.insert(used.end(), code[1]);
                // Rows playing macros 7, 3, 7 get slots 0, 1, 0, matching the list [7, 3] that
                // UsedMacrosInSlotOrder returns.
                code[1] = static_cast<uint8_t>(slot - used.begin());
            } else {
                code = record.defaultCode;
            }
        }
        std::ranges::copy(code, table.begin() + static_cast<std::ptrdiff_t>(at));
    });
    return table;
}

bool RestoreDanglingMacroDefaults(std::vector<KeyAssignmentRecord>& assignments, size_t macroCount) {
    bool changed = false;
    for (auto& record : assignments) {
        // Unlike BuildKeyTable this checks every record, mapped or not, and also restores the
        // default row.
        if (PlaysMacro(record.code) && record.code[1] >= macroCount) {
            record.row = record.defaultRow;
            record.code = record.defaultCode;
            changed = true;
        }
    }
    return changed;
}

} // namespace talonyx
