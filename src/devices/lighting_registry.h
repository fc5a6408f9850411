#pragma once
#include <algorithm>
#include <mutex>
#include <vector>

namespace talonyx {

class CTirevaleUSBDevice;

// The devices whose lighting thread runs, for synchronised lighting. A device is in it from
// StartLighting to StopLighting; ForEach holds the list's lock, so a device leaving waits until a
// synchronisation step that reaches it has finished.
class LightingRegistry {
public:
    static LightingRegistry& Instance();

    void Add(CTirevaleUSBDevice* device);
    void Remove(CTirevaleUSBDevice* device);
    template <class F> void ForEach(F&& f) {
        std::lock_guard lock(lock_);
        for (CTirevaleUSBDevice* device : devices_)
            f(*device);
    }

private:
    std::mutex lock_;
    std::vector<CTirevaleUSBDevice*> devices_;
};

} // namespace talonyx
