/*
 * Adapts a shared DeviceRegistry to the HidBackend interface, so emulated devices appear as
 * ordinary HID paths. Enumerate lists one path per collection of each plugged device. Open and
 * Exists resolve a path back to a device and collection index. The registry's eventfd and
 * removed-path list feed hotplug discovery. Every lookup goes through the registry's Plugged,
 * which drops devices that vanished on their own and records their paths as removed.
 */
#include "emulator/emu_backend.h"

#include "emulator/device_registry.h"

namespace talonyx::emu {
namespace {

class EmuBackend final : public HidBackend {
public:
    explicit EmuBackend(std::shared_ptr<DeviceRegistry> registry) : registry_(std::move(registry)) {}

    std::string_view Scheme() const override { return kEmuScheme; }

    bool Enumerate(std::vector<std::string>& paths) override {
        for (const auto& device : registry_->Plugged())
            for (size_t c = 0; c < device->Layout().collections.size(); ++c)
                paths.push_back(device->Path(c));
        return true;
    }

    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode) override {
        auto [device, collection] = Resolve(path);
        return device ? device->Open(collection, mode) : nullptr;
    }

    bool Exists(const std::string& path) override { return Resolve(path).first != nullptr; }

    int ChangeFd() const override { return registry_->changeFd; }
    void DrainChanges() override { registry_->Drain(); }
    void TakeRemoved(std::vector<std::string>& paths) override {
        registry_->Plugged(); // notes the devices that vanished on their own
        // The lock is taken only after Plugged returns, because Plugged locks the same
        // non-recursive mutex itself.
        std::lock_guard lock(registry_->mutex);
        paths.insert(paths.end(), registry_->removed.begin(), registry_->removed.end());
        registry_->removed.clear();
    }

private:
    // The plugged device and collection a path names; the whole path must be one this backend made.
    std::pair<std::shared_ptr<UsbDevice>, size_t> Resolve(const std::string& path) {
        const std::string prefix = std::string(kEmuScheme) + ":";
        const auto query = path.find('?');
        // A path without '?' cannot name a collection, so it is rejected before the name is cut
        // out; "emu:kb?vid_..." yields the name "kb", and the full path must still equal one the
        // device builds.
        if (!path.starts_with(prefix) || query == std::string::npos) return {};
        const std::string name = path.substr(prefix.size(), query - prefix.size());
        for (const auto& device : registry_->Plugged()) {
            if (device->Name() != name) continue;
            for (size_t c = 0; c < device->Layout().collections.size(); ++c)
                if (device->Path(c) == path) return {device, c};
        }
        return {};
    }

    std::shared_ptr<DeviceRegistry> registry_;
};

} // namespace

std::shared_ptr<HidBackend> MakeEmuBackend(std::shared_ptr<DeviceRegistry> registry) {
    return std::make_shared<EmuBackend>(std::move(registry));
}

} // namespace talonyx::emu
