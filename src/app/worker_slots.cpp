/*
 * Owns workers by slot number and keeps a running flag. A worker put in after StartAll starts at
 * once, while one put in earlier waits for StartAll. StopAll clears the flag and stops the workers
 * one by one.
 */
#include "app/worker_slots.h"

#include <chrono>

#include "app/app_log.h"

namespace talonyx {

namespace {
constexpr std::chrono::milliseconds kStopBudget{1000};
}

bool WorkerSlots::Put(size_t slot, std::unique_ptr<Worker> worker) {
    if (slot >= kCount || slots_[slot] || !worker) return false;
    slots_[slot] = std::move(worker);
    if (running_) slots_[slot]->Start();
    return true;
}

void WorkerSlots::StartAll() {
    running_ = true;
    for (auto& worker : slots_)
        if (worker) worker->Start();
}

void WorkerSlots::StopAll() {
    running_ = false;
    for (size_t slot = 0; slot < kCount; ++slot) {
        if (!slots_[slot]) continue;
        // Stops run one after another on this thread, so a Stop that blocks holds up every later
        // slot. Each is timed on the steady clock to tell which one it was.
        const auto begin = std::chrono::steady_clock::now();
        slots_[slot]->Stop();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        if (took > kStopBudget)
            qCWarning(lcApp).noquote() << QStringLiteral("worker %1 (%2) took %3 ms to stop")
                                              .arg(slot)
                                              .arg(QString::fromStdString(slots_[slot]->Name()))
                                              .arg(took.count());
        else
            qCDebug(lcApp) << "worker" << slot << "stopped after" << took.count() << "ms";
    }
}

} // namespace talonyx
