#include "app/device_profile_apply.h"

#include "app/app_log.h"
#include "app/page_event_routing.h"
#include "devices/profile_apply.h"

namespace talonyx {

ProfileApplyStop ApplyProfileAndTell(RoutingHost& host, CTirevaleUSBDevice& device) {
    const QSize screen = host.ScreenSize();
    const ProfileApplyResult r = ApplyProfile(device, screen.width(), screen.height());
    if (r.failedStep == ProfileApplyStep::LoadProfile) {
        qCWarning(lcApp) << "the profile" << QString::fromStdString(device.ProfileName()) << "of device kind"
                         << device.Kind() << "cannot be loaded";
        return ProfileApplyStop::ProfileUnreadable;
    }
    if (r.macroOverflow > 0) {
        // The keys would play macros the device does not hold: its key table stays as it is.
        host.ShowMessage(FormatTextId(host, QStringLiteral("message_text_16"), r.macroOverflow), false, 0);
        return ProfileApplyStop::MacrosTooLarge;
    }
    if (r.noMacroMemory) {
        host.ShowMessage(QStringLiteral("message_text_7"), true, 0);
        return ProfileApplyStop::NoMacroMemory;
    }
    if (r.failedStep == ProfileApplyStep::None) return ProfileApplyStop::Applied;
    qCWarning(lcApp) << "switching profiles: step" << static_cast<int>(r.failedStep) << "failed with"
                     << r.channelResult << (r.connected ? "" : "(not connected)");
    // A device that is not connected has nothing to be told; its page says so already.
    if (r.connected)
        host.ShowMessage(r.failedStep == ProfileApplyStep::WriteMacroImage
                             ? QStringLiteral("message_text_7")
                             : QStringLiteral("profile_write_failed_text"),
                         true, 0);
    return ProfileApplyStop::NotWritten;
}

} // namespace talonyx
