#include "macros/macro_assignments.h"

namespace talonyx {
namespace {

// Play a macro, and play it a number of times: the first parameter is the macro's index in the list.
constexpr uint8_t kPlayMacro = 0x70;
constexpr uint8_t kPlayMacroRepeat = 0x71;

} // namespace

bool RenumberAfterMacroDeleted(std::vector<KeyAssignmentRecord>& assignments, size_t deleted) {
    bool changed = false;
    for (auto& record : assignments) {
        if (record.code[0] != kPlayMacro && record.code[0] != kPlayMacroRepeat) continue;
        if (record.code[1] == deleted) {
            record.row = record.defaultRow;
            record.code = record.defaultCode;
            changed = true;
        } else if (record.code[1] > deleted) {
            --record.code[1];
            changed = true;
        }
    }
    return changed;
}

} // namespace talonyx
