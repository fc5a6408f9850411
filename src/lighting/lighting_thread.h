#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace talonyx::lighting {

// A thread that runs a lighting step at the deadlines the step asks for, and at once when woken. It
// never polls: between deadlines, and while inactive or without a deadline, it sleeps on a condition
// variable until a change, an activation or a stop.
class LightingThread {
public:
    // Gets the whole ticks elapsed since its last call and whether a change woke it; returns the ticks
    // until it wants to run again, 0 for "only when woken".
    using Step = std::function<uint32_t(uint32_t ticks, bool changed)>;

    LightingThread(std::chrono::microseconds tick, Step step);
    ~LightingThread();
    LightingThread(const LightingThread&) = delete;
    LightingThread& operator=(const LightingThread&) = delete;

    void Start();
    // Returns once the thread has ended; a running step is finished first.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // Something changed: run the step soon.
    void Wake();
    // Inactive: nobody needs the frames; the thread waits without waking until it is active again,
    // and then runs the step at once.
    void SetActive(bool active);
    bool Active() const;

private:
    void Run(const std::stop_token& stop);

    const std::chrono::microseconds tick_;
    const Step step_;
    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    bool changed_ = true;
    bool active_ = false;
    std::jthread thread_;
};

} // namespace talonyx::lighting
