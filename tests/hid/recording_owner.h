/*
 * Records the slot numbers that discovery reports as arrived or removed, and each finished first
 * pass, in lists guarded by one mutex. Each record wakes every waiter, so a test thread can block
 * in WaitFor until a list reaches a count.
 */
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "hid/discovery.h"

namespace talonyx::test {

class RecordingOwner : public DiscoveryOwner {
public:
    void OnInterfaceArrived(int slot) override { Record(arrived, slot); }
    void OnInterfaceRemoved(int slot) override { Record(removed, slot); }
    // Only the number of first passes matters, so each pass records a zero.
    void OnFirstPassComplete() override { Record(firstPasses, 0); }

    // Waits (bounded) until `list` holds `count` entries.
    bool WaitFor(const std::vector<int>& list, size_t count,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before sleeping, so entries recorded earlier
        // still count; this returns false if the limit passes first.
        return changed.wait_for(lock, limit, [&] { return list.size() >= count; });
    }
    std::vector<int> Arrived() {
        std::lock_guard lock(mutex);
        return arrived;
    }
    std::vector<int> Removed() {
        std::lock_guard lock(mutex);
        return removed;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> arrived, removed, firstPasses;

private:
    void Record(std::vector<int>& list, int slot) {
        std::lock_guard lock(mutex);
        list.push_back(slot);
        changed.notify_all();
    }
};

} // namespace talonyx::test
