#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/function_code.h"

namespace talonyx {

// The function categories of the key assignment page (user data of the category combo items).
namespace key_category {
inline constexpr int kNone = -1; // a code the page cannot show: the editor is hidden
inline constexpr int kDefault = 0;
inline constexpr int kMouseButton = 1;
inline constexpr int kSwing = 2;
inline constexpr int kWheel = 3;
inline constexpr int kSensitivity = 4;
inline constexpr int kFire = 5;
inline constexpr int kKeyboardKey = 6;
inline constexpr int kMedia = 7;
inline constexpr int kSystem = 8;
inline constexpr int kMacro = 9;
inline constexpr int kGunKey = 10;
inline constexpr int kCombination = 11;
} // namespace key_category

// One choice of a category's combo: its code and the text key of its name.
struct CategoryRow {
    FunctionCode code;
    const char* name;
};

// The rows of the combo of categories 1, 4, 7, 8, 10 and 11; empty for the others.
std::span<const CategoryRow> CategoryRows(int category);

// The modifier options of the keyboard key category. Left and right keys share an option.
namespace modifier_option {
inline constexpr int kNone = -1;
inline constexpr int kNoModifier = 0;
inline constexpr int kCtrl = 1;
inline constexpr int kShift = 2;
inline constexpr int kAlt = 3;
inline constexpr int kWindows = 4;
} // namespace modifier_option

// The macro mode combo: rows 0-3 play modes, row 4 plays a number of times.
inline constexpr int kMacroModeRepeat = 4;

// What the page's controls hold, in numbers: rows of combos (-1 none selected), values of edits.
struct KeyPageState {
    int category = key_category::kNone;
    int mouseButtonRow = -1;
    int swingDirection = 0; // "keyset_mouseswing_combo" row
    int swingDelay = 0;
    int swingSpeed = 0;
    int wheelDirection = 0; // "keyset_mousewheel_combo" row
    int wheelCount = 0;
    int wheelDelay = 0;
    int wheelSpeed = 0;
    int sensitivityRow = -1;
    int fireInterval = 0;
    int fireCount = 0; // "keyset_mousefire_num_edit", the swing count as well
    int modifierOption = modifier_option::kNone;
    uint8_t keyUsage = 0; // the key shown in the key text edit; 0 when it is empty
    int mediaRow = -1;
    int systemRow = -1;
    int macroRow = -1;
    int macroMode = -1;
    int macroRepeat = 0;
    bool macroRepeatShown = false; // "keyset_macro_cycle_layout" visible
    int gunKeyRow = -1;
    int combinationRow = -1;
    bool operator==(const KeyPageState&) const = default;
};

struct DecodedFunction {
    KeyPageState state;
    // The code the page now stands for: the decoded one, except that a plain key the page has no name
    // for becomes the empty key.
    FunctionCode code{};
    bool operator==(const DecodedFunction&) const = default;
};

// The keys the key text edit can show: the ordinary (non-modifier) rows of the key-code table.
bool IsOrdinaryKeyUsage(uint8_t usage);

// The modifier option a single modifier bit selects; kNoModifier for none or several bits.
int ModifierOptionFor(uint8_t modifierBits);

// Function code -> controls. `macroCount` is the length of the macro list.
DecodedFunction DecodeFunctionCode(const FunctionCode& code, size_t macroCount);

// Controls -> the record's new current assignment (id and code); the default half stays. Category 0
// and unknown categories give the key its default; a category whose combo has nothing selected, or a
// macro choice without a macro, keeps the current assignment.
KeyAssignmentRecord EncodeFunctionCode(const KeyPageState& state, const KeyAssignmentRecord& record,
                                       size_t macroCount);

// A key captured while the key text edit has focus, given as its key-code row's code. A modifier
// selects its option and empties the key text; an ordinary key keeps the option (none becomes no
// modifier) and fills the text. Other codes change nothing.
KeyPageState CaptureKey(KeyPageState state, const FunctionCode& captured);

} // namespace talonyx
