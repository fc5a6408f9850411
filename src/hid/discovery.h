#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_interface.h"
#include "hid/interface_slots.h"

namespace talonyx {

// A supported interface that is there but that this user may not open.
struct DeniedInterface {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool operator==(const DeniedInterface&) const = default;
};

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
    // The supported interfaces this user may not open, whenever that list changes (on the discovery
    // thread, after the arrivals of the same pass). Each stays tried on the retry cycle, so one whose
    // access is granted arrives by itself.
    virtual void OnAccessChanged(const std::vector<DeniedInterface>& denied) { (void)denied; }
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
    // The supported interfaces the last pass could not open for want of access.
    std::vector<DeniedInterface> Denied() const;

private:
    void Run(std::stop_token stop);
    // Waits for a change, the cycle's end when a backend cannot report changes, or the stop request.
    void WaitForChange(std::stop_token stop);
    void CheckRemovals(const std::vector<std::string>& listed);
    // False when an interface that fits a free slot could not be opened; those denied to this user
    // go into `denied`.
    bool Probe(const std::vector<std::string>& listed, std::vector<DeniedInterface>& denied);

    InterfaceSlots& slots_;
    DiscoveryOwner& owner_;
    HidBackends& backends_;
    HidInterface hid_;
    bool firstPassDone_ = false;

    bool fallbackLogged_ = false;
    static constexpr std::chrono::milliseconds kLongestRetry{5000};
    std::optional<std::chrono::milliseconds> retryDelay_; // set while an interface waits to be opened
    std::vector<DeniedInterface> denied_;                 // guarded by mutex_

    mutable std::mutex mutex_;
    int stopFd_ = -1; // an eventfd that wakes the thread's poll for Stop
    std::jthread thread_;
    bool running_ = false;
};

} // namespace talonyx
