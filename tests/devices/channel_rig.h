#pragma once
// A command channel over two fake transports (cable and receiver), opened and ready.
#include <memory>

#include "devices/command_channel.h"
#include "fake_hid.h"

namespace talonyx::fake {

struct ChannelRig {
    explicit ChannelRig(int mode = 1) {
        backends.Add(backend);
        channel.WiredTransport().Open("fake:wired", true, true, true, false);
        channel.WirelessTransport().Open("fake:receiver", true, true, true, false);
        channel.SetConnectionMode(mode);
        channel.SetOpen(true);
    }

    // The transport the current mode talks to.
    Device& Current() { return channel.Wireless() ? *receiver : *wired; }

    HidBackends backends;
    std::shared_ptr<Backend> backend = std::make_shared<Backend>();
    std::shared_ptr<Device> wired = backend->Add("wired");
    std::shared_ptr<Device> receiver = backend->Add("receiver");
    CommandChannel channel{backends};
};

} // namespace talonyx::fake
