#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace talonyx {

enum class HidReportType { Input = 0, Output = 1, Feature = 2 };

// One main item of a report (Input, Output or Feature) that carries buttons: a one-bit field per usage,
// or an array of usage indices.
struct HidButtonCap {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0; // equal to usageMax when the item names a single usage
    uint16_t usageMax = 0;
    bool isArray = false;   // array item: each field holds the index of a pressed usage
    int32_t logicalMin = 0; // array items: the field value that stands for usageMin
    uint32_t bitOffset = 0; // from the first bit after the report id byte
    uint16_t bitSize = 0;
    uint16_t reportCount = 0;
};

// One main item that carries values.
struct HidValueCap {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0;
    uint16_t usageMax = 0;
    std::vector<uint16_t> usages; // the listed usages when the item names several single usages
    uint32_t bitOffset = 0;
    uint16_t bitSize = 0;
    uint16_t reportCount = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
};

struct HidReportCaps {
    std::vector<HidButtonCap> buttons;
    std::vector<HidValueCap> values;
    // Length of the longest report of this type in bytes, counting the report id byte that the
    // transport always puts in front (0 when the collection has no report of this type).
    uint16_t byteLength = 0;
};

// One top-level collection of a report descriptor: what one interface path stands for.
struct HidCollection {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::vector<uint8_t> reportIds; // empty when the descriptor uses no report ids
    HidReportCaps input;
    HidReportCaps output;
    HidReportCaps feature;

    const HidReportCaps& Caps(HidReportType type) const {
        return type == HidReportType::Input ? input : type == HidReportType::Output ? output : feature;
    }
};

// How many usages of each usage page one report of this type can set at once: every variable button
// bit and every array field (an array spread over several caps is one set of fields). It is the length
// of the usage list each button item of that page gets.
std::map<uint16_t, uint32_t> MaxUsageListLengths(const HidReportCaps& caps);

// What the decoded items of a collection may hold at most, per report type: the usage lists of the
// button items together, and the value items (one per usage of a value cap). Far above any real device;
// a descriptor that asks for more is refused, so that what it costs stays linear in its length.
inline constexpr uint64_t kMaxUsageListSlots = 1u << 18;
inline constexpr uint64_t kMaxValueItems = 1u << 14;

// The number of value items a value cap gives: one per usage of a range, one per listed usage.
uint32_t ValueItemCount(const HidValueCap& cap);

// The top-level collections of a report descriptor, in descriptor order; nullopt when the descriptor
// is truncated or malformed, or its items would pass the bounds above.
std::optional<std::vector<HidCollection>> ParseReportDescriptor(std::span<const uint8_t> descriptor);

} // namespace talonyx
