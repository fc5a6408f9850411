/*
 * Runs the lighting step on its own thread, turning elapsed steady-clock time into whole ticks.
 * Run holds the mutex while it waits and releases it while the step runs, so Wake and SetActive
 * never block on a step. A stop request also ends a pending wait.
 */
#include "lighting/lighting_thread.h"

#include <algorithm>
#include <utility>

namespace talonyx::lighting {

LightingThread::LightingThread(std::chrono::microseconds tick, Step step)
    : tick_(tick), step_(std::move(step)) {}

LightingThread::~LightingThread() {
    Stop();
}

void LightingThread::Start() {
    if (thread_.joinable()) return;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void LightingThread::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
    // Resetting to an empty jthread makes Running report false and lets Start launch a new thread.
    thread_ = std::jthread();
}

void LightingThread::Wake() {
    {
        std::lock_guard guard(lock_);
        changed_ = true;
    }
    wake_.notify_all();
}

void LightingThread::SetActive(bool active) {
    {
        std::lock_guard guard(lock_);
        // Only the switch from inactive to active forces a run. Turning off just notifies, so a
        // timed wait sees !active_ and returns.
        if (active && !active_) changed_ = true;
        active_ = active;
    }
    wake_.notify_all();
}

bool LightingThread::Active() const {
    std::lock_guard guard(lock_);
    return active_;
}

void LightingThread::Run(const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(lock_);
    Clock::time_point last = Clock::now();
    Clock::time_point deadline{};
    bool hasDeadline = false;
    bool wasActive = false;
    while (!stop.stop_requested()) {
        if (!active_) wasActive = false;
        const auto due = [this] { return active_ && changed_; };
        if (!active_ || !hasDeadline) {
            wake_.wait(lock, stop, due);
        } else {
            wake_.wait_until(lock, stop, deadline, [this] { return changed_ || !active_; });
            if (!active_) {
                wasActive = false;
                continue;
            }
        }
        if (stop.stop_requested()) break;
        const bool changed = std::exchange(changed_, false);
        lock.unlock();
        const Clock::time_point now = Clock::now();
        // Time asleep while inactive is not animation time.
        if (!wasActive) last = now;
        wasActive = true;
        const auto ticks = static_cast<uint32_t>(std::min<int64_t>((now - last) / tick_, 1 << 20));
        // Last advances by ticks × tick_, not to now. With 10 ms ticks and 25 ms elapsed, 2 ticks
        // run and the 5 ms remainder carries into the next call.
        last += ticks * tick_;
        const uint32_t next = step_(ticks, changed);
        hasDeadline = next != 0;
        if (hasDeadline) deadline = last + next * tick_;
        lock.lock();
        // If the thread was deactivated during the step, the next activation restarts the clock
        // from that moment.
        wasActive = active_;
    }
}

} // namespace talonyx::lighting
