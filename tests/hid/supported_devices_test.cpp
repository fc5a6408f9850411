/*
 * Checks the static table of supported HID interfaces and the slot allocator that is built on it.
 * The first two tests walk the SupportedInterfaces and DeviceKinds tables. They require unique
 * interface identities, a usage page that fits each role, partner links that point back at each
 * other, and that FindInterfaceRow and FindKindRow lead back to each other's rows. The
 * InterfaceSlots tests feed records made by Probed, as enumeration would report them. ClaimSlot
 * must fill in kind and role and take the first free slot, must refuse a second device until
 * FreeSlot, and must refuse a record whose usage does not match.
 */
#include "hid/supported_devices.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

#include "hid/interface_slots.h"

namespace talonyx {
namespace {

TEST(SupportedInterfaces, TableIsConsistent) {
    const auto& rows = SupportedInterfaces();
    // The set collects the four-field identity of every row, and emplace's second member is false
    // on a repeat, so two rows with the same identity fail here.
    std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>> identities;
    for (size_t n = 0; n < rows.size(); ++n) {
        const auto& r = rows[n];
        SCOPED_TRACE(n);
        EXPECT_NE(r.productId, 0) << "a product id of 0 would match only devices that report 0";
        EXPECT_TRUE(
            identities.emplace(r.vendorId, r.productId, r.interfaceNumber, r.collectionNumber).second);
        // Commands go to the vendor collection, events come from consumer control (the headset's only one).
        if (r.kind != kKindHeadset) {
            EXPECT_EQ(r.usagePage, r.role == kRoleConfiguration ? kUsagePageVendor : kUsagePageConsumer);
        }
        if (r.hasPartner) {
            // at() throws on an out-of-range partnerRow, which fails the test instead of reading
            // past the table.
            const auto& partner = rows.at(r.partnerRow);
            EXPECT_EQ(partner.role, r.role);
            EXPECT_EQ(partner.partnerRow, n) << "partners point at each other";
            EXPECT_NE(partner.productId, r.productId) << "a partner is the other way of connection";
        }
        // The table's own rows must hold no runtime state: present is 0 and the path is empty.
        EXPECT_EQ(r.present, 0);
        EXPECT_TRUE(r.path.empty());
    }
}

TEST(SupportedInterfaces, KindRowsAndInterfaceRowsFindEachOther) {
    const auto& kinds = DeviceKinds();
    for (size_t k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        const int row = FindInterfaceRow(kind.vendorId, kind.productId, kind.kind, kind.subKind);
        ASSERT_GE(row, 0) << kind.modelName;
        const auto& iface = SupportedInterfaces()[static_cast<size_t>(row)];
        EXPECT_EQ(iface.role, kRoleConfiguration);
        // FindKindRow is asked with sub-kind 0 and must land on the kind row the lookup started
        // from.
        EXPECT_EQ(FindKindRow(iface.vendorId, iface.productId, iface.kind, 0), static_cast<int>(k));
    }
    // Both lookups return -1 on a miss: the keyboard receiver has no kind row, and an unknown
    // product id has no interface row.
    EXPECT_EQ(FindKindRow(kVendorTirevale, kProductKeyboardReceiver, kKindKeyboardReceiver, 0), -1);
    EXPECT_EQ(FindInterfaceRow(kVendorTirevale, 0x1234, kKindMouse, 0), -1);
}

// Kind and role are left at their defaults, so any value they hold after ClaimSlot was written by
// the claim.
InterfaceRecord Probed(uint16_t pid, uint16_t mi, uint16_t col, uint16_t page, uint16_t usage,
                       std::string path) {
    InterfaceRecord r;
    r.vendorId = kVendorTirevale;
    r.productId = pid;
    r.interfaceNumber = mi;
    r.collectionNumber = col;
    r.usagePage = page;
    r.usage = usage;
    r.path = std::move(path);
    return r;
}

TEST(InterfaceSlots, ClaimTakesKindAndRoleAndTheFirstFreeSlotOfTheRow) {
    InterfaceSlots slots;
    auto vendor = Probed(kProductKeyboard, 1, 4, kUsagePageVendor, kUsageVendor, "emu:kb?col04");
    auto consumer = Probed(kProductKeyboard, 1, 3, kUsagePageConsumer, kUsageConsumerControl, "emu:kb?col03");
    ASSERT_TRUE(slots.MatchesFreeSlot(vendor));
    int slot = -1;
    // Slot 0 goes to the vendor collection because it is the first to be claimed; the consumer
    // collection then gets slot 1.
    ASSERT_TRUE(slots.ClaimSlot(vendor, &slot));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(vendor.kind, kKindKeyboard);
    EXPECT_EQ(vendor.role, kRoleConfiguration);
    ASSERT_TRUE(slots.ClaimSlot(consumer, &slot));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(consumer.role, kRoleNotification);
    EXPECT_EQ(slots.Slot(1).path, "emu:kb?col03");

    // A second identical keyboard finds its rows taken.
    auto second = Probed(kProductKeyboard, 1, 4, kUsagePageVendor, kUsageVendor, "emu:kb2?col04");
    // Both rows for this product are held by the first keyboard, so there is no free slot to
    // match.
    EXPECT_FALSE(slots.MatchesFreeSlot(second));
    EXPECT_FALSE(slots.ClaimSlot(second, &slot));

    slots.FreeSlot(0);
    EXPECT_TRUE(slots.MatchesFreeSlot(second));
    // Only the consumer slot of the first keyboard is still present after slot 0 is freed.
    EXPECT_EQ(slots.PresentSlots().size(), 1u);
}

TEST(InterfaceSlots, WrongInterfaceOrUsageClaimsNothing) {
    InterfaceSlots slots;
    int slot = -1;
    auto bootInterface = Probed(kProductKeyboard, 0, 0, 0x0001, 0x06, "emu:kb?mi_00");
    EXPECT_FALSE(slots.MatchesFreeSlot(bootInterface));
    // Interface 1 and collection 4 match a free slot, but the usage page and usage do not, so
    // MatchesFreeSlot passes while ClaimSlot refuses.
    auto otherUsage = Probed(kProductKeyboard, 1, 4, 0xFF00, 0x01, "emu:kb?col04");
    EXPECT_TRUE(slots.MatchesFreeSlot(otherUsage));
    EXPECT_FALSE(slots.ClaimSlot(otherUsage, &slot));
    // No claim succeeded, so slots remain free.
    EXPECT_FALSE(slots.AllSlotsBusy());
}

} // namespace
} // namespace talonyx
