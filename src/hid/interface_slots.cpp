/*
 * Keeps one slot per row of the supported-interface table, starting as copies of the rows.
 * ClaimSlot fills kind and role from the table and marks the first free matching slot present with
 * the record's path; FreeSlot clears it. Every access holds one mutex, and reads return copies.
 */
#include "hid/interface_slots.h"

#include <algorithm>
#include <tuple>

namespace talonyx {
namespace {

// Compares vendor, product, collection and interface number as a tuple of references, without
// usage.
auto Identity(const InterfaceRecord& r) {
    return std::tie(r.vendorId, r.productId, r.collectionNumber, r.interfaceNumber);
}

auto IdentityAndUsage(const InterfaceRecord& r) {
    return std::tie(r.vendorId, r.productId, r.collectionNumber, r.interfaceNumber, r.usagePage, r.usage);
}

} // namespace

InterfaceSlots::InterfaceSlots() {
    const auto& rows = SupportedInterfaces();
    slots_.assign(rows.begin(), rows.end());
}

InterfaceRecord InterfaceSlots::Slot(size_t n) const {
    std::lock_guard lock(mutex_);
    return n < slots_.size() ? slots_[n] : InterfaceRecord{};
}

bool InterfaceSlots::AllSlotsBusy() const {
    std::lock_guard lock(mutex_);
    return std::none_of(slots_.begin(), slots_.end(), IsFree);
}

// Only identity is compared, so a record whose usage differs from that slot's still matches here,
// yet ClaimSlot rejects it.
bool InterfaceSlots::MatchesFreeSlot(const InterfaceRecord& record) const {
    std::lock_guard lock(mutex_);
    return std::any_of(slots_.begin(), slots_.end(), [&](const InterfaceRecord& s) {
        return IsFree(s) && Identity(s) == Identity(record);
    });
}

bool InterfaceSlots::ClaimSlot(InterfaceRecord& record, int* slot) {
    const auto& rows = SupportedInterfaces();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const InterfaceRecord& r) {
        return IdentityAndUsage(r) == IdentityAndUsage(record);
    });
    // Kind and role are set before the slot search, so a record with no free slot keeps them even
    // though false is returned.
    if (row == rows.end()) return false;
    record.kind = row->kind;
    record.role = row->role;

    std::lock_guard lock(mutex_);
    // With two identical interfaces, the first takes the lower-numbered matching slot and the
    // second the next one.
    for (size_t n = 0; n < slots_.size(); ++n) {
        auto& s = slots_[n];
        if (!IsFree(s) || IdentityAndUsage(s) != IdentityAndUsage(record)) continue;
        s.present = 1;
        s.path = record.path;
        if (slot) *slot = static_cast<int>(n);
        return true;
    }
    return false;
}

void InterfaceSlots::FreeSlot(size_t n) {
    std::lock_guard lock(mutex_);
    if (n >= slots_.size()) return;
    slots_[n].present = 0;
    slots_[n].path.clear();
}

std::vector<std::pair<int, std::string>> InterfaceSlots::PresentSlots() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<int, std::string>> present;
    for (size_t n = 0; n < slots_.size(); ++n)
        if (slots_[n].present) present.emplace_back(static_cast<int>(n), slots_[n].path);
    return present;
}

} // namespace talonyx
