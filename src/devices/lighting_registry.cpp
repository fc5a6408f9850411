/*
 * Keeps the one process-wide list of lighting devices behind a mutex. Add ignores a pointer
 * already listed, and Remove erases it.
 */
#include "devices/lighting_registry.h"

namespace talonyx {

LightingRegistry& LightingRegistry::Instance() {
    static LightingRegistry registry;
    return registry;
}

void LightingRegistry::Add(CTirevaleUSBDevice* device) {
    std::lock_guard lock(lock_);
    if (std::ranges::find(devices_, device) == devices_.end()) devices_.push_back(device);
}

void LightingRegistry::Remove(CTirevaleUSBDevice* device) {
    std::lock_guard lock(lock_);
    std::erase(devices_, device);
}

} // namespace talonyx
