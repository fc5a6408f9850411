#pragma once
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_interface.h"
#include "hid/interface_slots.h"

namespace talonyx {

// Who hears about interfaces coming and going. Arrival and removal are called on the discovery
// thread and must be handled before they return (the main window forwards them to its own thread
// and waits), so a slot number always means the slot as it was when the call was made.
class DiscoveryOwner {
public:
    virtual ~DiscoveryOwner() = default;
    virtual void OnInterfaceArrived(int slot) = 0;
    virtual void OnInterfaceRemoved(int slot) = 0;
    // Once, after the first complete pass over the interfaces present.
    virtual void OnFirstPassComplete() = 0;
};

// Finds the supported interfaces among those present, claims a slot for each new one and frees the
// slots of those that went away. The thread sleeps until a backend reports a change (the kernel's
// hotplug events, an emulated plug); where a backend cannot report changes it looks every kCycle.
class Discovery {
public:
    static constexpr std::chrono::milliseconds kCycle{100};

    Discovery(InterfaceSlots& slots, DiscoveryOwner& owner, HidBackends& backends = HidBackends::System());
    ~Discovery();
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    void Start();
    // Asks the thread to end and waits for it; the thread only ever waits on its stop request, the
    // backends' change events or in a call bounded by a time-out, so this returns promptly.
    void Stop();
    bool Running() const;

    // One pass without waiting: consume the pending change events, let go of the interfaces that went
    // away, then claim the new ones. False when the interfaces could not be listed (the thread ends
    // on that).
    bool RunCycle();

private:
    void Run(std::stop_token stop);
    // Waits for a change, the cycle's end when a backend cannot report changes, or the stop request.
    void WaitForChange(std::stop_token stop);
    void CheckRemovals(const std::vector<std::string>& listed);
    // False when an interface that fits a free slot could not be opened.
    bool Probe(const std::vector<std::string>& listed);

    InterfaceSlots& slots_;
    DiscoveryOwner& owner_;
    HidBackends& backends_;
    HidInterface hid_;
    bool firstPassDone_ = false;

    bool fallbackLogged_ = false;
    static constexpr std::chrono::milliseconds kLongestRetry{5000};
    std::optional<std::chrono::milliseconds> retryDelay_; // set while an interface waits to be opened

    mutable std::mutex mutex_;
    int stopFd_ = -1; // an eventfd that wakes the thread's poll for Stop
    std::jthread thread_;
    bool running_ = false;
};

} // namespace talonyx
