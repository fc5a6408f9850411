/*
 * Turns raw HID reports into data items for an HidInterface. BuildItemsFor makes one item per
 * button cap, with a zeroed usage list, and one item per usage of each value cap; UnpackReport
 * then fills only the items whose report id equals byte 0 of the report. Button items get the
 * pressed usages of their page, gathered once per report from every matching button cap. Value
 * items find their cap and field index, extract the field and scale it linearly onto the physical
 * range. All fields are read least-significant bit first from the bytes after the id byte.
 */
#include <algorithm>
#include <map>

#include "hid/hid_interface.h"

namespace talonyx {
namespace {

// Statuses that Scale returns for an item whose value cannot be scaled.
constexpr uint32_t kValueOutOfRange = 0xC0110005;
constexpr uint32_t kBadLogPhyValues = 0xC0110006;

__extension__ typedef __int128 Int128; // g++ and clang on every target we build for

// Bit offsets count from the first bit after the report id byte; fields are little-endian.
// False when the field does not lie within the report.
bool ExtractBits(const uint8_t* report, size_t length, uint64_t bitOffset, uint32_t bitSize, uint32_t& out) {
    // The payload is the length - 1 bytes after the id byte: length 3 gives 16 bits, so an 8-bit
    // field at offset 10 fails. The length check comes first so that length - 1 cannot wrap.
    if (length == 0 || bitOffset + bitSize > uint64_t(length - 1) * 8) return false;
    const uint32_t bits = std::min<uint32_t>(bitSize, 32); // wider fields: their low 32 bits
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits; ++i) {
        const uint64_t bit = bitOffset + i;
        if (report[1 + bit / 8] >> (bit % 8) & 1) value |= uint32_t(1) << i;
    }
    out = value;
    return true;
}

// Treats bit bitSize - 1 as the sign: raw 0xF of 4 bits gives (0xF ^ 8) - 8 = -1.
int64_t SignExtend(uint32_t raw, uint32_t bitSize) {
    if (bitSize == 0 || bitSize >= 32) return int32_t(raw);
    const uint32_t sign = uint32_t(1) << (bitSize - 1);
    return int64_t(int32_t((raw ^ sign) - sign));
}

// The usages of one page that a report marks as set, in the order of the caps and their fields.
void CollectUsages(const HidButtonCap& cap, const uint8_t* report, size_t length,
                   std::vector<uint16_t>& out) {
    // Array caps hold usage indices of bitSize bits per field; other caps hold one bit per usage.
    // Array example: logicalMin 1, usageMin 4 and field 3 give index 2, which is usage 6; field 0
    // gives index -1 and is skipped.
    for (uint32_t i = 0; i < cap.reportCount; ++i) {
        uint32_t field = 0;
        const uint32_t bitSize = cap.isArray ? cap.bitSize : 1;
        // A field past the end of the report stops this cap, and the usages already found are
        // kept.
        if (!ExtractBits(report, length, uint64_t(cap.bitOffset) + uint64_t(i) * bitSize, bitSize, field))
            return;
        uint32_t usage = 0;
        if (cap.isArray) {
            const int64_t v = cap.logicalMin < 0 ? SignExtend(field, cap.bitSize) : int64_t(field);
            const int64_t index = v - cap.logicalMin;
            if (index < 0 || index > int64_t(cap.usageMax) - cap.usageMin) continue;
            usage = uint32_t(cap.usageMin + index);
        } else {
            if (!field) continue;
            // A non-range cap maps every set bit to its single usage.
            usage = cap.isRange ? cap.usageMin + i : cap.usageMin;
            if (usage > cap.usageMax) continue;
        }
        if (usage != 0) out.push_back(uint16_t(usage)); // usage 0 is "no control" on every page
    }
}

// Returns the first cap of the item's report and page that holds its usage, with field set to the
// usage's index in that cap; field is left untouched when no cap matches.
const HidValueCap* FindValueCap(const HidReportCaps& caps, const HidDataItem& item, uint32_t& field) {
    for (const auto& cap : caps.values) {
        if (cap.reportId != item.reportId || cap.usagePage != item.usagePage) continue;
        if (cap.isRange) {
            if (item.usage < cap.usageMin || item.usage > cap.usageMax) continue;
            field = uint32_t(item.usage - cap.usageMin);
            return &cap;
        }
        if (cap.usages.empty()) {
            if (item.usage != cap.usageMin) continue;
            field = 0;
            return &cap;
        }
        auto it = std::find(cap.usages.begin(), cap.usages.end(), item.usage);
        if (it == cap.usages.end()) continue;
        field = uint32_t(it - cap.usages.begin());
        return &cap;
    }
    return nullptr;
}

// Physical = logical scaled linearly from the logical range onto the physical range (the logical
// range itself when no physical range is given).
uint32_t Scale(const HidValueCap& cap, uint32_t raw, int32_t& scaled) {
    // A degenerate logical range is refused here, which also keeps the division below from
    // dividing by zero.
    if (cap.logicalMin >= cap.logicalMax) return kBadLogPhyValues;
    const int64_t logical = cap.logicalMin < 0 ? SignExtend(raw, cap.bitSize) : int64_t(raw);
    if (logical < cap.logicalMin || logical > cap.logicalMax) return kValueOutOfRange;
    int64_t physMin = cap.physicalMin, physMax = cap.physicalMax;
    if (physMin == 0 && physMax == 0) {
        physMin = cap.logicalMin;
        physMax = cap.logicalMax;
    }
    // 32-bit ranges make the product pass 64 bits; the quotient lies within the physical range.
    const Int128 product = Int128(logical - cap.logicalMin) * (physMax - physMin);
    // Example: logical 0..255 onto physical 0..1000 with raw 128 gives 128000 / 255 = 501, because
    // the quotient is truncated toward zero.
    scaled = int32_t(product / (int64_t(cap.logicalMax) - cap.logicalMin) + physMin);
    return HidDataItem::kSuccess;
}

std::vector<HidDataItem> BuildItemsFor(const HidReportCaps& caps) {
    auto listLength = MaxUsageListLengths(caps);

    std::vector<HidDataItem> items;
    for (const auto& cap : caps.buttons) {
        HidDataItem item;
        item.isButtonData = true;
        item.usagePage = cap.usagePage;
        item.reportId = cap.reportId;
        item.usageMin = cap.usageMin;
        item.usageMax = cap.usageMax;
        item.usageList.assign(listLength[cap.usagePage], 0);
        items.push_back(std::move(item));
    }
    auto addValue = [&](const HidValueCap& cap, uint16_t usage) {
        HidDataItem item;
        item.usagePage = cap.usagePage;
        item.reportId = cap.reportId;
        item.usage = usage;
        items.push_back(std::move(item));
    };
    for (const auto& cap : caps.values) {
        if (cap.isRange) {
            // u is 32 bits wide, so a range ending at 0xFFFF still ends the loop.
            for (uint32_t u = cap.usageMin; u <= cap.usageMax; ++u)
                addValue(cap, uint16_t(u));
        } else if (!cap.usages.empty()) {
            for (uint16_t u : cap.usages)
                addValue(cap, u);
        } else {
            addValue(cap, cap.usageMin);
        }
    }
    return items;
}

} // namespace

void HidInterface::BuildItems() {
    inputItems_ = BuildItemsFor(collection_.input);
    outputItems_ = BuildItemsFor(collection_.output);
    featureItems_ = BuildItemsFor(collection_.feature);
}

bool HidInterface::UnpackReport(const uint8_t* report, size_t length, HidReportType type,
                                std::vector<HidDataItem>& items) {
    // A missing report leaves every item unchanged and counts as success.
    if (!report || length == 0) return true;
    const HidReportCaps& caps = collection_.Caps(type);
    const uint8_t reportId = report[0];
    // The pressed usages of each page are collected once per report, not once per item of the page.
    std::map<uint16_t, std::vector<uint16_t>> pressedByPage;
    for (auto& item : items) {
        if (item.reportId != reportId) continue;
        if (item.isButtonData) {
            auto [found, isNew] = pressedByPage.try_emplace(item.usagePage);
            std::vector<uint16_t>& pressed = found->second;
            if (isNew)
                for (const auto& cap : caps.buttons)
                    if (cap.reportId == reportId && cap.usagePage == item.usagePage)
                        CollectUsages(cap, report, length, pressed);
            // Pressed usages outside the item's own range are skipped, and any beyond the list's
            // capacity are dropped; a shorter list ends at a 0.
            size_t kept = 0;
            for (uint16_t usage : pressed) {
                if (kept == item.usageList.size()) break;
                if (usage >= item.usageMin && usage <= item.usageMax) item.usageList[kept++] = usage;
            }
            if (kept < item.usageList.size()) item.usageList[kept] = 0;
            item.status = HidDataItem::kSuccess;
        } else {
            uint32_t field = 0;
            const HidValueCap* cap = FindValueCap(caps, item, field);
            uint32_t raw = 0;
            // Returning here leaves later items of the report untouched.
            if (!cap ||
                !ExtractBits(report, length, uint64_t(cap->bitOffset) + uint64_t(field) * cap->bitSize,
                             cap->bitSize, raw)) {
                item.status = HidDataItem::kUsageNotFound;
                return false;
            }
            item.rawValue = raw;
            item.status = Scale(*cap, raw, item.scaledValue);
        }
        item.isDataSet = true;
    }
    return true;
}

} // namespace talonyx
