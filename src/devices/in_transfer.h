#pragma once
#include "devices/command_channel.h"

namespace talonyx {

// Runs `body` between the begin and the end of a configuration transfer. The end goes out whenever the
// begin may have been carried out, also after a failure, so the device never stays inside a transfer:
// a begin whose reply was lost or echoed another command may well have been.
template <class F> int InTransfer(CommandChannel& channel, F&& body) {
    if (const int r = channel.Begin(); r != result::kSuccess) {
        if (r != result::kWriteFailed && r != result::kInvalidRequest && r != result::kLinkLost)
            channel.End();
        return r;
    }
    const int r = body();
    const int end = channel.End();
    return r != result::kSuccess ? r : end;
}

} // namespace talonyx
