/*
 * Runs a background thread that lists the HID interface paths through the backend set, frees the
 * slots of interfaces that went away, and claims slots for new ones that match, telling the owner
 * about each. Start spawns a jthread running Run, which alternates RunCycle and WaitForChange
 * until a stop is requested or listing fails. Stop requests the stop and writes the eventfd so a
 * sleeping poll wakes. WaitForChange sleeps on that eventfd and the backends' change descriptor,
 * bounded by a time-out when changes cannot be watched or an open is waiting to be retried. The
 * denied list and running_ are shared with other threads under mutex_.
 */
#include "hid/discovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "hid/hid_path.h"

namespace talonyx {

// If eventfd fails, stopFd_ is -1: poll ignores that entry and WaitForChange treats the set as
// unwatched, so the thread wakes on the cycle instead.
Discovery::Discovery(InterfaceSlots& slots, DiscoveryOwner& owner, HidBackends& backends)
    : slots_(slots), owner_(owner), backends_(backends), hid_(backends),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Discovery::~Discovery() {
    // The thread is joined before the eventfd is closed, so its poll never sees a closed
    // descriptor.
    Stop();
    if (stopFd_ >= 0) close(stopFd_);
}

void Discovery::Start() {
    std::lock_guard lock(mutex_);
    // A thread that ended by itself after a listing failure still counts as running here until
    // Stop joins it.
    if (thread_.joinable()) return;
    uint64_t count = 0;
    // Reading an eventfd resets its counter, and the descriptor is non-blocking, so this returns
    // at once when nothing is pending.
    [[maybe_unused]] const ssize_t n = read(stopFd_, &count, sizeof count); // a stop of an earlier run
    running_ = true;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void Discovery::Stop() {
    std::jthread thread;
    {
        std::lock_guard lock(mutex_);
        // The thread is joined outside the lock because Run takes mutex_ as it ends; joining while
        // holding the lock would deadlock.
        thread = std::move(thread_);
    }
    if (!thread.joinable()) return;
    // The stop flag is set before the wake-up is written, so the loop sees the request once poll
    // returns.
    thread.request_stop();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
    thread.join();
}

bool Discovery::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void Discovery::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (!RunCycle()) break; // without an interface list nothing new can be found; removals stop too
        WaitForChange(stop);
    }
    // Cleared on every exit, including a listing failure, so Running turns false even while
    // thread_ is still joinable.
    std::lock_guard lock(mutex_);
    running_ = false;
}

void Discovery::WaitForChange(std::stop_token stop) {
    const bool watched = stopFd_ >= 0 && backends_.Watched();
    if (!watched && !fallbackLogged_) {
        fallbackLogged_ = true;
        std::fprintf(stderr,
                     "talonyx: no hotplug events for the HID interfaces (no udev monitor); "
                     "looking for devices every %lld ms instead\n",
                     static_cast<long long>(kCycle.count()));
    }
    // An interface that matched but could not be opened (busy, its permissions not set yet) is tried
    // again after a pause that grows, so that one that stays closed costs nearly nothing.
    std::optional<std::chrono::milliseconds> pause;
    if (!watched) pause = kCycle;
    // Worked cases: watched with no retry gives no pause and poll waits without limit. Watched
    // with a 400 ms retry gives 400. Unwatched with a 400 ms retry gives min(100, 400) = 100.
    if (retryDelay_) pause = std::min(pause.value_or(*retryDelay_), *retryDelay_);
    // The deadline is fixed once, so an EINTR restart does not lengthen the wait. The kCycle
    // fallback only fills it when there is no pause, and then it is unused.
    const auto deadline = std::chrono::steady_clock::now() + pause.value_or(kCycle);
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {backends_.ChangeFd(), POLLIN, 0}};
        int timeout = -1;
        if (pause) {
            // Rounding up keeps 0.4 ms left from becoming a zero time-out. A deadline already past
            // is clamped to 0, so poll returns at once.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        const int n = poll(fds, 2, timeout);
        if (n < 0 && errno == EINTR) continue;
        // A poll that fails must not become a busy loop: the cycle's pause, still woken by Stop.
        if (n < 0) poll(fds, 1, static_cast<int>(kCycle.count()));
        // Any poll result ends the wait. The events are not read here; RunCycle drains them.
        return;
    }
}

bool Discovery::RunCycle() {
    // Draining comes before listing, so a change that lands after the drain leaves the descriptor
    // readable and triggers one more pass rather than being lost.
    backends_.DrainChanges();
    if (!hid_.EnumerateInterfaces()) {
        std::fprintf(stderr, "talonyx: the HID interfaces cannot be listed; device discovery stops\n");
        return false;
    }
    std::vector<std::string> listed;
    while (const char* path = hid_.NextInterfacePath())
        listed.emplace_back(path);
    hid_.ReleaseInterfaceList();
    // Removals first: a device plugged out and in again frees its slots before it claims them anew.
    CheckRemovals(listed);
    std::vector<DeniedInterface> denied;
    if (Probe(listed, denied))
        retryDelay_.reset();
    else
        retryDelay_ = retryDelay_ ? std::min(*retryDelay_ * 2, kLongestRetry) : kCycle;
    bool accessChanged = false;
    {
        std::lock_guard lock(mutex_);
        // The comparison is order-sensitive. The owner is notified outside the lock.
        accessChanged = denied != denied_;
        if (accessChanged) denied_ = denied;
    }
    if (accessChanged) owner_.OnAccessChanged(denied);
    // Sent after the first pass that could list interfaces, even if some opens failed.
    if (!firstPassDone_) {
        firstPassDone_ = true;
        owner_.OnFirstPassComplete();
    }
    return true;
}

void Discovery::CheckRemovals(const std::vector<std::string>& listed) {
    std::vector<std::string> gone;
    backends_.TakeRemoved(gone);
    // Sorted so that each present path can be looked up with binary_search.
    std::sort(gone.begin(), gone.end());
    for (const auto& [slot, path] : slots_.PresentSlots()) {
        const bool stillListed = std::find(listed.begin(), listed.end(), path) != listed.end();
        // A slot is freed when its path is no longer listed or a backend reported it removed. A
        // path that is back already is claimed again by Probe later in the same cycle.
        if (stillListed && !std::binary_search(gone.begin(), gone.end(), path)) continue;
        slots_.FreeSlot(static_cast<size_t>(slot));
        owner_.OnInterfaceRemoved(slot);
    }
}

std::vector<DeniedInterface> Discovery::Denied() const {
    std::lock_guard lock(mutex_);
    return denied_;
}

bool Discovery::Probe(const std::vector<std::string>& listed, std::vector<DeniedInterface>& denied) {
    const auto present = slots_.PresentSlots();
    bool allOpened = true;
    for (const auto& path : listed) {
        // Once every slot is taken, the remaining paths are skipped without counting as failed
        // opens.
        if (slots_.AllSlotsBusy()) break;
        if (std::ranges::any_of(present, [&](const auto& slot) { return slot.second == path; })) continue;
        InterfaceRecord record;
        record.path = path;
        // The ids are parsed from the path so that slots can be matched without opening. Once the
        // device opens, they are replaced by its own attributes.
        record.vendorId = ParseVendorId(path);
        record.productId = ParseProductId(path);
        record.interfaceNumber = ParseInterfaceNumber(path);
        record.collectionNumber = ParseCollectionNumber(path);
        if (!slots_.MatchesFreeSlot(record)) continue;
        if (!hid_.Open(path, true, false, true, false)) { // busy, gone or not ours to open: tried again
            allOpened = false;
            // Busy and denied interfaces are both retried, but only denied ones are reported to
            // the owner.
            if (backends_.AccessDenied(path)) denied.push_back({path, record.vendorId, record.productId});
            continue;
        }
        record.vendorId = hid_.VendorId();
        record.productId = hid_.ProductId();
        record.usagePage = hid_.UsagePage();
        record.usage = hid_.Usage();
        // The device is closed right after its identity is read; probing holds no handle.
        hid_.Close();
        int slot = -1;
        // The owner hears of an arrival only when ClaimSlot succeeds.
        if (slots_.ClaimSlot(record, &slot)) owner_.OnInterfaceArrived(slot);
    }
    return allOpened;
}

} // namespace talonyx
