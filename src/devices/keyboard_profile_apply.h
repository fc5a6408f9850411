#pragma once
#include "devices/keyboard_device.h"

namespace talonyx {

// The steps of switching the keyboard to another profile, in the order they run.
enum class ProfileApplyStep {
    None, // every step went through
    LoadProfile,
    WriteSettings,
    WriteMacroImage,
    WriteCustomColours,
    WriteKeyTable,
};

// What the user is to be told about a profile switch.
enum class ProfileApplyOutcome {
    Applied,
    ProfileUnreadable, // neither the profile nor the model's defaults could be loaded
    MacrosTooLarge,    // show the overflow count; the key table on the keyboard is unchanged
    NotConnected,      // the document is loaded, the keyboard was not written
    NoAnswer,          // the keyboard did not answer (or vanished) while being written
    OutOfReach,        // the receiver no longer hears the keyboard
    Refused,           // the keyboard refused a command
    Invalid,           // the keyboard's layout does not fit what the program knows of it
};

struct ProfileApplyResult {
    ProfileApplyStep failedStep = ProfileApplyStep::None;
    int channelResult = result::kSuccess; // of the failing step
    int macroOverflow = 0;                // with MacrosTooLarge: events too many
    bool connected = true;                // the channel was open when the writes began
    bool operator==(const ProfileApplyResult&) const = default;
};

ProfileApplyOutcome OutcomeOf(const ProfileApplyResult& result);

// Loads the keyboard's current profile (its profile name is set before) and writes it into the
// keyboard: the profile document, assignments of macros that no longer exist dropped (in memory), the
// page refreshed, then the settings block, the macro image, the custom colours and the key table. It
// stops at the first step that fails; when the macros do not fit the device's memory the key table is
// not written, so the keys never play macros the keyboard does not hold. The document is not saved.
ProfileApplyResult ApplyProfile(CTirevaleKeyboardDevice& keyboard);

} // namespace talonyx
