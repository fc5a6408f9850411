#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

#include "hid/supported_devices.h"

namespace talonyx {

// The main window's list of supported interfaces: slot n starts as a copy of table row n and is
// claimed by the interface that discovery finds for it. The discovery thread claims and frees slots
// while the UI thread reads them, so every access goes through the lock.
class InterfaceSlots {
public:
    InterfaceSlots();

    size_t Count() const { return slots_.size(); }
    // A copy of slot n (a default record when n is out of range).
    InterfaceRecord Slot(size_t n) const;

    bool AllSlotsBusy() const;
    // True when the record's vendor, product, collection and interface number equal those of some free slot.
    bool MatchesFreeSlot(const InterfaceRecord& record) const;
    // Takes kind and role from the first table row matching the record's identity and usage, then
    // claims the first free slot with the same identity and usage. False when either search fails.
    bool ClaimSlot(InterfaceRecord& record, int* slot);
    // Marks slot n free again (present 0, empty path).
    void FreeSlot(size_t n);
    // Numbers of the slots that an interface occupies, with their paths.
    std::vector<std::pair<int, std::string>> PresentSlots() const;

private:
    static bool IsFree(const InterfaceRecord& slot) { return slot.present == 0 && slot.path.empty(); }

    mutable std::mutex mutex_;
    std::vector<InterfaceRecord> slots_;
};

} // namespace talonyx
