#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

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

// Finds the supported interfaces among those present every 100 ms, claims a slot for each new one and
// frees the slots of those that went away.
class Discovery {
public:
    static constexpr std::chrono::milliseconds kCycle{100};

    Discovery(InterfaceSlots& slots, DiscoveryOwner& owner, HidBackends& backends = HidBackends::System());
    ~Discovery();
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    void Start();
    // Asks the thread to end and waits for it; the thread only ever waits on its stop request or in a
    // call bounded by a time-out, so this returns within one cycle.
    void Stop();
    bool Running() const;

    // One cycle without the pause: probe for new interfaces, then check the present ones.
    // False when the interfaces could not be enumerated (the thread ends on that).
    bool RunCycle();

private:
    void Run(std::stop_token stop);
    bool Probe();
    void CheckRemovals();

    InterfaceSlots& slots_;
    DiscoveryOwner& owner_;
    HidBackends& backends_;
    HidInterface hid_;
    bool firstPassDone_ = false;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
    bool running_ = false;
};

} // namespace talonyx
