/*
 * Lists the supported HID interfaces without a window. It runs one discovery cycle with an owner
 * that only counts arrivals and keeps the latest denied-interface list, prints each present slot,
 * then prints the no-access lines. It returns the arrival count and the number of no-access lines.
 */
#include "app/list_devices.h"

#include <cstdio>
#include <ostream>

#include "app/device_access.h"
#include "hid/discovery.h"

namespace talonyx {
namespace {

// Collects what one pass finds; the listing needs no window.
class CountingOwner : public DiscoveryOwner {
public:
    // Only arrivals are counted; removals and the end of the pass need nothing here.
    void OnInterfaceArrived(int) override { ++arrived; }
    void OnInterfaceRemoved(int) override {}
    void OnFirstPassComplete() override {}
    // Each report replaces the previous one, so only the last list is printed.
    void OnAccessChanged(const std::vector<DeniedInterface>& list) override { denied = list; }
    int arrived = 0;
    std::vector<DeniedInterface> denied;
};

} // namespace

ListedDevices ListDevices(HidBackends& backends, std::ostream& out) {
    InterfaceSlots slots;
    CountingOwner owner;
    Discovery discovery(slots, owner, backends);
    discovery.RunCycle();
    for (const auto& [n, path] : slots.PresentSlots()) {
        const InterfaceRecord slot = slots.Slot(static_cast<size_t>(n));
        // snprintf cuts off any text that does not fit the buffer instead of writing past it.
        char ids[64];
        std::snprintf(ids, sizeof ids, "%04X:%04X  mi %02u  col %02u  %04X:%04X", slot.vendorId,
                      slot.productId, slot.interfaceNumber, slot.collectionNumber, slot.usagePage,
                      slot.usage);
        char head[48];
        std::snprintf(head, sizeof head, "slot %2d  %-17s  %-13s  ", n, KindName(slot.kind).data(),
                      RoleName(slot.role).data());
        out << head << ids << "  " << path << '\n';
    }
    // The fix text is passed only when some interface was denied.
    const auto noAccess = NoAccessLines(owner.denied, owner.denied.empty() ? std::string() : AccessFix());
    for (const std::string& line : noAccess)
        out << line << '\n';
    // The message appears only when nothing was claimed and nothing was denied.
    if (owner.arrived == 0 && noAccess.empty()) out << "no supported device found\n";
    return {owner.arrived, static_cast<int>(noAccess.size())};
}

} // namespace talonyx
