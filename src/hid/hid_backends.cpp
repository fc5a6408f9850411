/*
 * Combines several HidBackend sources into one set keyed by scheme. Each path is routed to the
 * backend whose scheme prefixes it, while listing, draining and removal queries go to every
 * backend. One epoll descriptor watches each backend's change descriptor plus an internal eventfd
 * written whenever a backend is added or removed, so a single poll on ChangeFd covers both. The
 * backend list is guarded by mutex_. Calls into backends use a copy or a shared_ptr taken under
 * the lock, so a concurrent Remove leaves a backend alive until the call ends.
 */
#include <algorithm>
#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "hid/hid_backend.h"
#include "hid/hidraw_backend.h"

namespace talonyx {

HidBackends::HidBackends() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    setChangedFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    // Any failure here sets watchFailed_, which makes Watched false so discovery looks on its
    // cycle instead.
    if (epollFd_ < 0 || setChangedFd_ < 0 || epoll_ctl(epollFd_, EPOLL_CTL_ADD, setChangedFd_, &event) != 0)
        watchFailed_ = true;
}

HidBackends::~HidBackends() {
    if (epollFd_ >= 0) close(epollFd_);
    if (setChangedFd_ >= 0) close(setChangedFd_);
}

void HidBackends::Watch(const HidBackend& backend, bool watch) {
    const int fd = backend.ChangeFd();
    // A backend without a change descriptor is not added to epoll; Watched reports it through its
    // ChangeFd instead.
    if (fd < 0 || epollFd_ < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    // Once a watch fails, watchFailed_ stays set for the life of the set.
    if (watch && epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) watchFailed_ = true;
    if (!watch) epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
}

void HidBackends::SignalSetChanged() {
    const uint64_t one = 1;
    if (setChangedFd_ >= 0) [[maybe_unused]]
        const ssize_t n = write(setChangedFd_, &one, sizeof one);
}

void HidBackends::Add(std::shared_ptr<HidBackend> backend) {
    {
        std::lock_guard lock(mutex_);
        // Add keeps at most one backend per scheme: an earlier one with the same scheme is
        // unwatched and dropped first.
        std::erase_if(backends_, [&](const auto& b) {
            if (b->Scheme() != backend->Scheme()) return false;
            Watch(*b, false);
            return true;
        });
        Watch(*backend, true);
        backends_.push_back(std::move(backend));
    }
    // Written outside the lock; it wakes discovery so the new set is listed.
    SignalSetChanged();
}

void HidBackends::Remove(std::string_view scheme) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(backends_, [&](const auto& b) {
            if (b->Scheme() != scheme) return false;
            Watch(*b, false);
            return true;
        });
    }
    SignalSetChanged();
}

std::shared_ptr<HidBackend> HidBackends::For(std::string_view path) {
    std::lock_guard lock(mutex_);
    for (const auto& backend : backends_) {
        const auto scheme = backend->Scheme();
        // Example: scheme "ab" serves "ab:x" but not "abc:x", and not "ab" alone.
        if (path.size() > scheme.size() && path.starts_with(scheme) && path[scheme.size()] == ':')
            return backend;
    }
    return nullptr;
}

std::vector<std::shared_ptr<HidBackend>> HidBackends::Copy() {
    std::lock_guard lock(mutex_);
    return backends_;
}

bool HidBackends::Enumerate(std::vector<std::string>& paths) {
    bool ok = true;
    for (const auto& backend : Copy())
        ok = backend->Enumerate(paths) && ok;
    return ok;
}

std::shared_ptr<HidDevice> HidBackends::Open(const std::string& path, const HidOpenMode& mode) {
    auto backend = For(path);
    return backend ? backend->Open(path, mode) : nullptr;
}

bool HidBackends::Exists(const std::string& path) {
    auto backend = For(path);
    return backend && backend->Exists(path);
}

bool HidBackends::AccessDenied(const std::string& path) {
    auto backend = For(path);
    return backend && backend->AccessDenied(path);
}

bool HidBackends::Watched() {
    std::lock_guard lock(mutex_);
    // An empty set counts as watched.
    return !watchFailed_ && std::ranges::all_of(backends_, [](const auto& b) { return b->ChangeFd() >= 0; });
}

void HidBackends::DrainChanges() {
    uint64_t count = 0;
    // Reading resets the eventfd counter; the descriptor is non-blocking, so nothing waits.
    if (setChangedFd_ >= 0) [[maybe_unused]]
        const ssize_t n = read(setChangedFd_, &count, sizeof count);
    for (const auto& backend : Copy())
        backend->DrainChanges();
}

void HidBackends::TakeRemoved(std::vector<std::string>& paths) {
    for (const auto& backend : Copy())
        backend->TakeRemoved(paths);
}

HidBackends& HidBackends::System() {
    static HidBackends* system = [] {
        // Never deleted, so the set remains valid for threads still running at exit.
        auto* set = new HidBackends; // lives as long as the process; device threads may outlast main
        set->Add(MakeHidrawBackend("/sys", "/dev", OpenUdevMonitor()));
        return set;
    }();
    return *system;
}

} // namespace talonyx
