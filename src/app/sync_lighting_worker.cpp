/*
 * Runs one common lighting effect on every registered device whose channel has the external colour
 * flag. Run starts the effect under the lock and wakes the thread. The thread calls Step, which
 * advances the effect by the ticks passed and hands its current entry to each device taking part.
 * Refresh keeps the thread active only while an effect was started and some device takes part.
 */
#include "app/sync_lighting_worker.h"

#include "devices/lighting_registry.h"
#include "devices/usb_device.h"

namespace talonyx {

SyncLightingWorker::SyncLightingWorker()
    : thread_(lighting::TickLength(lighting::Family::PadOrHeadset),
              [this](uint32_t ticks, bool) { return Step(ticks); }) {}

void SyncLightingWorker::Start() {
    thread_.Start();
    Refresh();
}

void SyncLightingWorker::Stop() {
    thread_.Stop();
}

void SyncLightingWorker::Run(lighting::CommonEffect effect, const LightInfo& parameters) {
    {
        std::lock_guard lock(lock_);
        sync_.Start(effect, parameters);
        running_ = true;
    }
    thread_.Wake();
    Refresh();
}

bool SyncLightingWorker::AnyDeviceTakesPart() {
    bool any = false;
    LightingRegistry::Instance().ForEach(
        [&](CTirevaleUSBDevice& device) { any = any || device.Channel().ExternalColour(); });
    return any;
}

void SyncLightingWorker::Refresh() {
    thread_.SetActive(running_ && AnyDeviceTakesPart());
}

uint32_t SyncLightingWorker::Step(uint32_t ticks) {
    uint32_t entry = 0;
    uint32_t next = 0;
    {
        std::lock_guard lock(lock_);
        if (!running_) return 0;
        sync_.Advance(ticks);
        entry = sync_.Entry();
        // Zero when the effect does not move, and Step also returns zero when no device took part,
        // so nothing is due until Run or Refresh stirs the thread again.
        next = sync_.Animated() ? sync_.TicksToNextStep() : 0;
    }
    bool any = false;
    LightingRegistry::Instance().ForEach([&](CTirevaleUSBDevice& device) {
        if (!device.Channel().ExternalColour()) return;
        any = true;
        device.ShowExternalEntry(entry);
    });
    return any ? next : 0;
}

} // namespace talonyx
