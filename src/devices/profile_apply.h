#pragma once
#include <optional>

#include "devices/usb_device.h"

namespace talonyx {

// The steps of switching a device to another profile, in the order they run.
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
    MacrosTooLarge,    // show the overflow count; the key table on the device is unchanged
    NotConnected,      // the document is loaded, the device was not written
    NoAnswer,          // the device did not answer (or vanished) while being written
    OutOfReach,        // the receiver no longer hears the device
    Refused,           // the device refused a command
    Invalid,           // the device's layout does not fit what the program knows of it
};

struct ProfileApplyResult {
    ProfileApplyStep failedStep = ProfileApplyStep::None; // the first step that failed
    int channelResult = result::kSuccess;                 // of that step
    int macroOverflow = 0;                                // with MacrosTooLarge: events too many
    bool noMacroMemory = false;                           // the macro image could not be built
    bool connected = true;                                // the channel was open when the writes began
    // The key table on the device is the profile's now. When it is not, the key changes stay pending:
    // the user can write them again.
    bool keyTableWritten = true;
    bool operator==(const ProfileApplyResult&) const = default;
};

ProfileApplyOutcome OutcomeOf(const ProfileApplyResult& result);

// Switches `device` to its current profile (its profile name is set before): loads the document,
// drops assignments of macros that no longer exist (in memory), refreshes the page, then writes the
// settings block, then for a keyboard or mouse the macro image, a keyboard's custom colours and the
// key table. The screen size goes into a mouse's settings. The document is not saved.
//
// A document that cannot be loaded stops it before anything is written. Macros that do not fit the
// device's memory, or a macro image that did not reach it, stop it before the key table, so the keys
// never play macros the device does not hold. Any other failure is noted and the next step still
// runs: the settings, the colours and the key table do not depend on each other.
ProfileApplyResult ApplyProfile(CTirevaleUSBDevice& device, int screenWidth = 0, int screenHeight = 0);

} // namespace talonyx
