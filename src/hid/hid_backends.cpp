#include <algorithm>

#include "hid/hid_backend.h"
#include "hid/hidraw_backend.h"

namespace talonyx {

void HidBackends::Add(std::shared_ptr<HidBackend> backend) {
    std::lock_guard lock(mutex_);
    std::erase_if(backends_, [&](const auto& b) { return b->Scheme() == backend->Scheme(); });
    backends_.push_back(std::move(backend));
}

void HidBackends::Remove(std::string_view scheme) {
    std::lock_guard lock(mutex_);
    std::erase_if(backends_, [&](const auto& b) { return b->Scheme() == scheme; });
}

std::shared_ptr<HidBackend> HidBackends::For(std::string_view path) {
    std::lock_guard lock(mutex_);
    for (const auto& backend : backends_) {
        const auto scheme = backend->Scheme();
        if (path.size() > scheme.size() && path.starts_with(scheme) && path[scheme.size()] == ':')
            return backend;
    }
    return nullptr;
}

bool HidBackends::Enumerate(std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<HidBackend>> backends;
    {
        std::lock_guard lock(mutex_);
        backends = backends_;
    }
    bool ok = true;
    for (const auto& backend : backends)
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

HidBackends& HidBackends::System() {
    static HidBackends* system = [] {
        auto* set = new HidBackends; // lives as long as the process; device threads may outlast main
        set->Add(MakeHidrawBackend());
        return set;
    }();
    return *system;
}

} // namespace talonyx
