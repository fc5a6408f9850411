#pragma once
#include <mutex>

#include "app/worker_slots.h"
#include "lighting/lighting_thread.h"
#include "lighting/sync_lighting.h"

namespace talonyx {

// Synchronised lighting (worker slot 8): one colour for every LED of every device whose channel has
// the external colour flag. Its thread sleeps without waking while no device has the flag or the
// common effect does not move.
class SyncLightingWorker : public Worker {
public:
    SyncLightingWorker();
    std::string Name() const override { return "synchronised lighting"; }
    void Start() override;
    void Stop() override;

    // Starts the common effect with `parameters` (brightness, speed, variant, colourful flag, colour).
    void Run(lighting::CommonEffect effect, const LightInfo& parameters);
    // A device's external colour flag changed: the thread wakes or goes to sleep.
    void Refresh();

private:
    uint32_t Step(uint32_t ticks);
    static bool AnyDeviceTakesPart();

    std::mutex lock_;
    lighting::SyncLighting sync_;
    bool running_ = false; // an effect was started
    lighting::LightingThread thread_;
};

} // namespace talonyx
