#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace talonyx {

// A background job of the main window. Stop asks it to end and waits for its thread, which only ever
// waits on its stop request or in calls bounded by a time-out, so Stop returns in bounded time.
class Worker {
public:
    virtual ~Worker() = default;
    virtual std::string Name() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The main window's 20 worker slots. Slot 0 is device discovery; the audio daemon (slot 1) and
// synchronised lighting (slot 8) take theirs when they exist.
class WorkerSlots {
public:
    static constexpr size_t kCount = 20;
    static constexpr size_t kDiscovery = 0;
    static constexpr size_t kAudioDaemon = 1;
    static constexpr size_t kSynchronisedLighting = 8;

    WorkerSlots() = default;
    ~WorkerSlots() { StopAll(); }
    WorkerSlots(const WorkerSlots&) = delete;
    WorkerSlots& operator=(const WorkerSlots&) = delete;

    // Puts a worker into a free slot; false when the slot is out of range or taken.
    bool Put(size_t slot, std::unique_ptr<Worker> worker);
    Worker* At(size_t slot) const { return slot < kCount ? slots_[slot].get() : nullptr; }
    void StartAll();
    // Stops every worker in slot order and logs one that took longer than a second.
    void StopAll();

private:
    std::array<std::unique_ptr<Worker>, kCount> slots_;
    bool running_ = false;
};

} // namespace talonyx
