/*
 * Switches a device to its profile by a fixed order of writes, then turns the record of that run
 * into the one outcome the user is told. ApplyProfile fills a ProfileApplyResult and keeps only
 * the first failing step with its channel code. OutcomeOf reads that record, checking in turn the
 * step, a macro overflow, whether the channel was open, and the channel code. WriteMacros picks
 * the checked macro writer of a keyboard or a mouse and otherwise uses the device's plain writer,
 * which reports no channel failure.
 */
#include "devices/profile_apply.h"

#include <algorithm>

#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"

namespace talonyx {

ProfileApplyOutcome OutcomeOf(const ProfileApplyResult& r) {
    using Outcome = ProfileApplyOutcome;
    // Only a clean run or an unloadable document is decided by the step alone; every other failed
    // step falls through to the checks below, which look at why it failed.
    switch (r.failedStep) {
    case ProfileApplyStep::None:
        return Outcome::Applied;
    case ProfileApplyStep::LoadProfile:
        return Outcome::ProfileUnreadable;
    default:
        break;
    }
    // Overflow is checked before the connection, so a macro image too large is reported as such
    // even when the channel was closed.
    if (r.macroOverflow > 0) return Outcome::MacrosTooLarge;
    if (!r.connected) return Outcome::NotConnected;
    // Channel codes without an outcome of their own, unknown ones included, are told as NoAnswer;
    // for example a failed WriteSettings with kLinkLost becomes OutOfReach.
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

namespace {

// The macro image as the keyboard reports it, and as any other device does.
MacroImageWriteResult WriteMacros(CTirevaleUSBDevice& device) {
    // The used macros are collected once and handed to whichever writer fits the device's dynamic
    // type.
    const std::vector<int> macros = device.CollectUsedMacros();
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(&device))
        return keyboard->WriteMacroImageChecked(macros);
    if (auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(&device))
        return mouse->WriteMacroImageChecked(macros);
    return {result::kSuccess, device.WriteMacroImage(macros)};
}

} // namespace

ProfileApplyResult ApplyProfile(CTirevaleUSBDevice& device, int screenWidth, int screenHeight) {
    using Step = ProfileApplyStep;
    ProfileApplyResult r;
    // Records only the first failure: if WriteSettings and then the key table both fail, the
    // result still names WriteSettings and its channel code.
    const auto failed = [&](Step step, int channelResult) {
        if (r.failedStep != Step::None) return;
        r.failedStep = step;
        r.channelResult = channelResult;
    };
    // Nothing has been written yet, so returning here leaves the device as it was; the key table
    // is marked unwritten so the key changes stay pending.
    if (!device.LoadProfile()) {
        failed(Step::LoadProfile, result::kSuccess);
        r.keyTableWritten = false;
        return r;
    }
    device.DropDanglingMacros();
    device.RefreshPage();

    // Taken once before the writes; OutcomeOf uses it to tell NotConnected for a later failed
    // step.
    r.connected = device.Channel().IsOpen();
    // A failed settings write is only noted; the macro image and the key table are still written.
    if (const int w = device.WriteSettings(0, 0, 1, screenWidth, screenHeight); w != result::kSuccess)
        failed(Step::WriteSettings, w);
    // A mouse pad or a headset has no keys: no macros, no key table.
    if (device.Kind() != kKindKeyboard && device.Kind() != kKindMouse) return r;
    const MacroImageWriteResult image = WriteMacros(device);
    // Only a positive overflow or a channel failure stops here; an overflow of -1 passes on and is
    // flagged as noMacroMemory below.
    if (image.overflow > 0 || image.channelResult != result::kSuccess) {
        // Clamped so macroOverflow is never negative; when only the channel failed it stays 0 and
        // OutcomeOf judges by the connection and the channel code.
        r.macroOverflow = std::max(image.overflow, 0);
        failed(Step::WriteMacroImage, image.channelResult);
        r.keyTableWritten = false;
        return r;
    }
    r.noMacroMemory = image.overflow == -1;
    // Custom colours exist only for keyboards; a failure is noted and the key table is still
    // written.
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(&device)) {
        const int group = keyboard->Profile().GetLightInfo().customGroup;
        if (const int w = keyboard->WriteCustomColours(group); w != result::kSuccess)
            failed(Step::WriteCustomColours, w);
    }
    if (const int w = device.WriteCurrentKeyTable(0); w != result::kSuccess) {
        failed(Step::WriteKeyTable, w);
        r.keyTableWritten = false;
    }
    return r;
}

} // namespace talonyx
