/*
 * Runs a profile switch on the keyboard and turns its result into what the user is told.
 * ApplyProfile prepares the profile in memory, then writes the settings, the macro image, the
 * custom colours and the key table in that order, returning at the first failure. OutcomeOf maps
 * the failed step, the macro overflow and the channel result code to one outcome.
 */
#include "devices/keyboard_profile_apply.h"

namespace talonyx {

ProfileApplyOutcome OutcomeOf(const ProfileApplyResult& r) {
    using Outcome = ProfileApplyOutcome;
    switch (r.failedStep) {
    case ProfileApplyStep::None:
        return Outcome::Applied;
    case ProfileApplyStep::LoadProfile:
        return Outcome::ProfileUnreadable;
    default:
        break;
    }
    // A macro overflow fails the macro image step with channel result kSuccess, so it is checked
    // before the connection and the channel code.
    if (r.macroOverflow > 0) return Outcome::MacrosTooLarge;
    // Once the channel was closed when the writes began, any later failure reads as NotConnected,
    // whatever its channel code.
    if (!r.connected) return Outcome::NotConnected;
    switch (r.channelResult) {
    case result::kLinkLost:
        return Outcome::OutOfReach;
    case result::kStatusFF:
    case result::kStatusFE:
        return Outcome::Refused;
    case result::kInvalidRequest:
    case result::kBadBank:
        return Outcome::Invalid;
    default:
        return Outcome::NoAnswer;
    }
}

ProfileApplyResult ApplyProfile(CTirevaleKeyboardDevice& keyboard) {
    using Step = ProfileApplyStep;
    // A load failure returns before the channel state is read, so connected keeps its default of
    // true.
    if (!keyboard.LoadProfile()) return {Step::LoadProfile, result::kSuccess};
    keyboard.DropDanglingMacros();
    keyboard.RefreshPage();

    ProfileApplyResult r;
    r.connected = keyboard.Channel().IsOpen();
    // Each failure returns a copy of r with the step and its code filled in, keeping connected and
    // macroOverflow as already set.
    auto failed = [&](Step step, int channelResult) {
        r.failedStep = step;
        r.channelResult = channelResult;
        return r;
    };
    if (const int w = keyboard.WriteSettings(0, 0, 1, 0, 0); w != result::kSuccess)
        return failed(Step::WriteSettings, w);
    // The macro image is written before the key table, so an overflow returns here and the key
    // table is never written.
    const MacroImageWriteResult image = keyboard.WriteMacroImageChecked(keyboard.CollectUsedMacros());
    if (image.overflow > 0) {
        r.macroOverflow = image.overflow;
        return failed(Step::WriteMacroImage, result::kSuccess);
    }
    if (image.channelResult != result::kSuccess) return failed(Step::WriteMacroImage, image.channelResult);
    const int group = keyboard.Profile().GetLightInfo().customGroup;
    if (const int w = keyboard.WriteCustomColours(group); w != result::kSuccess)
        return failed(Step::WriteCustomColours, w);
    if (const int w = keyboard.WriteCurrentKeyTable(0); w != result::kSuccess)
        return failed(Step::WriteKeyTable, w);
    return r;
}

} // namespace talonyx
