#include "hid/report_descriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace talonyx {
namespace {

// Bounds that no real device comes near; past them the descriptor is taken as garbage rather than
// letting it make us allocate or loop without end.
constexpr uint32_t kMaxReportSize = 256;          // bits of one field
constexpr uint64_t kMaxReportBits = 16384ull * 8; // one report, as large as the kernel passes on
constexpr size_t kMaxUsagesPerItem = 4096;
constexpr size_t kMaxCollectionDepth = 64;
constexpr size_t kMaxPushDepth = 16;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag { kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEndCollection = 12 };
enum GlobalTag {
    kUsagePage = 0,
    kLogicalMin = 1,
    kLogicalMax = 2,
    kPhysicalMin = 3,
    kPhysicalMax = 4,
    kReportSize = 7,
    kReportId = 8,
    kReportCount = 9,
    kPush = 10,
    kPop = 11,
};
enum LocalTag { kUsage = 0, kUsageMin = 1, kUsageMax = 2, kDelimiter = 10 };

constexpr uint32_t kConstantFlag = 0x01;
constexpr uint32_t kVariableFlag = 0x02;

struct GlobalState {
    uint16_t usagePage = 0;
    int64_t logicalMin = 0;
    int64_t logicalMax = 0;
    int64_t physicalMin = 0;
    int64_t physicalMax = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// A run of usages on one page named by the local items: a single usage (min == max) or a range.
struct UsageSpan {
    uint16_t page = 0;
    uint16_t min = 0;
    uint16_t max = 0;
    uint32_t Size() const { return uint32_t(max) - min + 1; }
};

// Usages are kept as they were written; a 16-bit usage takes the usage page in force at the main item.
struct PendingUsage {
    uint32_t value = 0;
    bool extended = false;
};

struct LocalState {
    std::vector<std::pair<PendingUsage, PendingUsage>> spans; // single usage: first == second
    std::optional<PendingUsage> rangeMin, rangeMax;
    bool inDelimiter = false;
    bool delimiterUsageTaken = false;
};

struct Item {
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t size = 0;
    uint32_t data = 0;

    int64_t Signed() const {
        switch (size) {
        case 1:
            return int8_t(data);
        case 2:
            return int16_t(data);
        case 4:
            return int32_t(data);
        default:
            return 0;
        }
    }
};

// True when the items built from `caps` stay within the bounds of decoded items. The sums are taken
// over the caps, so checking costs no more than the caps themselves.
bool ItemsWithinBounds(const HidReportCaps& caps) {
    const auto lengths = MaxUsageListLengths(caps);
    uint64_t slots = 0;
    for (const auto& cap : caps.buttons) {
        // A page that only shares an array's fields with another page has no fields of its own.
        const auto length = lengths.find(cap.usagePage);
        slots += length == lengths.end() ? 0 : length->second;
        if (slots > kMaxUsageListSlots) return false;
    }
    uint64_t values = 0;
    for (const auto& cap : caps.values)
        values += ValueItemCount(cap);
    return values <= kMaxValueItems;
}

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

class Parser {
public:
    std::optional<std::vector<HidCollection>> Run(std::span<const uint8_t> d);

private:
    bool Global(const Item& item);
    bool Local(const Item& item);
    bool Main(const Item& item);
    bool Field(HidReportType type, uint32_t flags);
    bool ResolveUsages(std::vector<UsageSpan>& out) const;
    uint16_t PageOf(const PendingUsage& u) const {
        return u.extended ? uint16_t(u.value >> 16) : global_.usagePage;
    }
    void AddButtons(HidReportCaps& caps, const std::vector<UsageSpan>& spans, bool isArray,
                    uint32_t bitOffset);
    void AddValues(HidReportCaps& caps, const std::vector<UsageSpan>& spans, uint32_t bitOffset);

    GlobalState global_;
    std::vector<GlobalState> pushed_;
    LocalState local_;
    size_t depth_ = 0;
    bool usesReportIds_ = false;
    std::vector<HidCollection> collections_;
    // Report ids each top-level collection sends or receives, per report type.
    std::vector<std::array<std::vector<uint8_t>, 3>> idsByType_;
    // Bits so far of each report, keyed by report type and id; offsets run across the whole descriptor.
    std::map<std::pair<int, uint8_t>, uint64_t> bits_;
};

std::optional<std::vector<HidCollection>> Parser::Run(std::span<const uint8_t> d) {
    size_t pos = 0;
    while (pos < d.size()) {
        const uint8_t prefix = d[pos++];
        if (prefix == 0xFE) { // long item: size, tag, data; nothing we use
            if (d.size() - pos < 2) return std::nullopt;
            const size_t size = d[pos];
            pos += 2;
            if (d.size() - pos < size) return std::nullopt;
            pos += size;
            continue;
        }
        Item item;
        item.size = prefix & 3;
        if (item.size == 3) item.size = 4;
        item.type = (prefix >> 2) & 3;
        item.tag = prefix >> 4;
        if (d.size() - pos < item.size) return std::nullopt;
        for (uint8_t i = 0; i < item.size; ++i)
            item.data |= uint32_t(d[pos + i]) << (8 * i);
        pos += item.size;

        bool ok = true;
        if (item.type == kMain)
            ok = Main(item);
        else if (item.type == kGlobal)
            ok = Global(item);
        else if (item.type == kLocal)
            ok = Local(item);
        if (!ok) return std::nullopt;
    }
    if (depth_ != 0 || collections_.empty()) return std::nullopt;

    for (size_t c = 0; c < collections_.size(); ++c) {
        for (int type = 0; type < 3; ++type) {
            uint64_t longest = 0;
            for (uint8_t id : idsByType_[c][type])
                longest = std::max(longest, bits_[{type, id}]);
            auto& caps = type == 0   ? collections_[c].input
                         : type == 1 ? collections_[c].output
                                     : collections_[c].feature;
            caps.byteLength = idsByType_[c][type].empty() ? 0 : uint16_t((longest + 7) / 8 + 1);
            if (!ItemsWithinBounds(caps)) return std::nullopt;
        }
        if (!usesReportIds_) collections_[c].reportIds.clear();
    }
    return std::move(collections_);
}

bool Parser::Global(const Item& item) {
    switch (item.tag) {
    case kUsagePage:
        global_.usagePage = uint16_t(item.data);
        break;
    case kLogicalMin:
        global_.logicalMin = item.Signed();
        break;
    case kLogicalMax:
        // Many descriptors write 0..255 as 0x00, 0xFF; like the kernel, a non-negative minimum makes the
        // maximum unsigned.
        global_.logicalMax = global_.logicalMin < 0 ? item.Signed() : int64_t(item.data);
        break;
    case kPhysicalMin:
        global_.physicalMin = item.Signed();
        break;
    case kPhysicalMax:
        global_.physicalMax = global_.physicalMin < 0 ? item.Signed() : int64_t(item.data);
        break;
    case kReportSize:
        if (item.data > kMaxReportSize) return false;
        global_.reportSize = item.data;
        break;
    case kReportCount:
        if (item.data > 0xFFFF) return false;
        global_.reportCount = item.data;
        break;
    case kReportId:
        if (item.data == 0 || item.data > 0xFF) return false;
        global_.reportId = uint8_t(item.data);
        usesReportIds_ = true;
        break;
    case kPush:
        if (pushed_.size() >= kMaxPushDepth) return false;
        pushed_.push_back(global_);
        break;
    case kPop:
        if (pushed_.empty()) return false;
        global_ = pushed_.back();
        pushed_.pop_back();
        break;
    default: // units, exponents: not needed to decode reports
        break;
    }
    return true;
}

bool Parser::Local(const Item& item) {
    const PendingUsage usage{item.data, item.size == 4};
    switch (item.tag) {
    case kUsage:
        // Within a delimiter set the usages are alternatives for one control; the first one stands.
        if (local_.inDelimiter) {
            if (local_.delimiterUsageTaken) return true;
            local_.delimiterUsageTaken = true;
        }
        if (local_.spans.size() >= kMaxUsagesPerItem) return false;
        local_.spans.emplace_back(usage, usage);
        break;
    case kUsageMin:
    case kUsageMax:
        (item.tag == kUsageMin ? local_.rangeMin : local_.rangeMax) = usage;
        if (local_.rangeMin && local_.rangeMax) {
            if (local_.spans.size() >= kMaxUsagesPerItem) return false;
            local_.spans.emplace_back(*local_.rangeMin, *local_.rangeMax);
            local_.rangeMin.reset();
            local_.rangeMax.reset();
        }
        break;
    case kDelimiter:
        if ((item.data == 1) == local_.inDelimiter) return false; // nested or unopened set
        local_.inDelimiter = item.data == 1;
        local_.delimiterUsageTaken = false;
        break;
    default: // designators, strings
        break;
    }
    return true;
}

bool Parser::ResolveUsages(std::vector<UsageSpan>& out) const {
    auto spans = local_.spans;
    // A lone minimum or maximum names one usage rather than losing the control.
    if (local_.rangeMin) spans.emplace_back(*local_.rangeMin, *local_.rangeMin);
    if (local_.rangeMax) spans.emplace_back(*local_.rangeMax, *local_.rangeMax);
    for (const auto& [lo, hi] : spans) {
        const uint16_t page = PageOf(lo);
        if (PageOf(hi) != page) return false;
        const uint16_t min = uint16_t(lo.value), max = uint16_t(hi.value);
        if (min > max) return false;
        out.push_back({page, min, max});
    }
    return true;
}

bool Parser::Main(const Item& item) {
    bool ok = true;
    switch (item.tag) {
    case kCollection:
        if (depth_ >= kMaxCollectionDepth) return false;
        if (depth_ == 0) {
            std::vector<UsageSpan> usages;
            if (!ResolveUsages(usages)) return false;
            HidCollection collection;
            collection.usagePage = usages.empty() ? global_.usagePage : usages.front().page;
            collection.usage = usages.empty() ? 0 : usages.front().min;
            collections_.push_back(std::move(collection));
            idsByType_.emplace_back();
        }
        ++depth_;
        break;
    case kEndCollection:
        if (depth_ == 0) return false;
        --depth_;
        break;
    case kInput:
        ok = Field(HidReportType::Input, item.data);
        break;
    case kOutput:
        ok = Field(HidReportType::Output, item.data);
        break;
    case kFeature:
        ok = Field(HidReportType::Feature, item.data);
        break;
    default:
        break;
    }
    local_ = LocalState{};
    return ok;
}

bool Parser::Field(HidReportType type, uint32_t flags) {
    if (depth_ == 0) return false; // a report field belongs to a collection
    const uint64_t fieldBits = uint64_t(global_.reportSize) * global_.reportCount;
    uint64_t& bits = bits_[{int(type), global_.reportId}];
    const uint32_t bitOffset = uint32_t(bits);
    bits += fieldBits;
    if (bits > kMaxReportBits) return false;

    HidCollection& collection = collections_.back();
    auto& ids = idsByType_.back()[int(type)];
    if (std::find(ids.begin(), ids.end(), global_.reportId) == ids.end()) ids.push_back(global_.reportId);
    auto& allIds = collection.reportIds;
    if (std::find(allIds.begin(), allIds.end(), global_.reportId) == allIds.end())
        allIds.push_back(global_.reportId);

    std::vector<UsageSpan> spans;
    if (!ResolveUsages(spans)) return false;
    if ((flags & kConstantFlag) || fieldBits == 0) return true; // padding
    // A data field without usages still takes its bits; it is reported under usage 0 so that its
    // bytes are not silently unaccounted for.
    if (spans.empty()) spans.push_back({global_.usagePage, 0, 0});

    auto& caps = type == HidReportType::Input    ? collection.input
                 : type == HidReportType::Output ? collection.output
                                                 : collection.feature;
    const bool isArray = !(flags & kVariableFlag);
    if (isArray || global_.reportSize == 1)
        AddButtons(caps, spans, isArray, bitOffset);
    else
        AddValues(caps, spans, bitOffset);
    return true;
}

// Arrays: each field holds an index into the item's usages (offset by the logical minimum), so every
// usage span becomes one cap over the same fields. Variables: the spans are laid over the fields in
// order, the last span taking whatever fields remain.
void Parser::AddButtons(HidReportCaps& caps, const std::vector<UsageSpan>& spans, bool isArray,
                        uint32_t bitOffset) {
    HidButtonCap cap;
    cap.reportId = global_.reportId;
    cap.isArray = isArray;
    cap.bitSize = uint16_t(global_.reportSize);
    if (isArray) {
        int64_t index = global_.logicalMin;
        for (const auto& span : spans) {
            cap.usagePage = span.page;
            cap.isRange = span.min != span.max;
            cap.usageMin = span.min;
            cap.usageMax = span.max;
            cap.logicalMin = ClampToInt32(index);
            cap.bitOffset = bitOffset;
            cap.reportCount = uint16_t(global_.reportCount);
            caps.buttons.push_back(cap);
            index += span.Size();
        }
        return;
    }
    uint32_t field = 0;
    for (size_t i = 0; i < spans.size() && field < global_.reportCount; ++i) {
        const auto& span = spans[i];
        const uint32_t left = global_.reportCount - field;
        const bool last = i + 1 == spans.size();
        const uint32_t count = last ? left : std::min(left, span.Size());
        cap.usagePage = span.page;
        cap.usageMin = span.min;
        cap.usageMax = uint16_t(span.min + std::min(count, span.Size()) - 1);
        cap.isRange = cap.usageMin != cap.usageMax;
        cap.bitOffset = bitOffset + field;
        cap.reportCount = uint16_t(count);
        caps.buttons.push_back(cap);
        field += count;
    }
}

// Values: consecutive single usages on one page share a cap with a usage list; ranges get their own.
void Parser::AddValues(HidReportCaps& caps, const std::vector<UsageSpan>& spans, uint32_t bitOffset) {
    HidValueCap base;
    base.reportId = global_.reportId;
    base.bitSize = uint16_t(global_.reportSize);
    base.logicalMin = ClampToInt32(global_.logicalMin);
    base.logicalMax = ClampToInt32(global_.logicalMax);
    base.physicalMin = ClampToInt32(global_.physicalMin);
    base.physicalMax = ClampToInt32(global_.physicalMax);

    uint32_t field = 0;
    size_t i = 0;
    while (i < spans.size() && field < global_.reportCount) {
        HidValueCap cap = base;
        cap.usagePage = spans[i].page;
        cap.bitOffset = bitOffset + field * global_.reportSize;
        const uint32_t left = global_.reportCount - field;
        uint32_t count = 0;
        if (spans[i].min != spans[i].max) {
            count = std::min(left, spans[i].Size());
            cap.isRange = true;
            cap.usageMin = spans[i].min;
            cap.usageMax = uint16_t(spans[i].min + count - 1);
            ++i;
        } else {
            while (i < spans.size() && spans[i].min == spans[i].max && spans[i].page == cap.usagePage &&
                   count < left) {
                cap.usages.push_back(spans[i].min);
                ++count;
                ++i;
            }
            cap.usageMin = *std::min_element(cap.usages.begin(), cap.usages.end());
            cap.usageMax = *std::max_element(cap.usages.begin(), cap.usages.end());
            if (cap.usages.size() == 1) cap.usages.clear();
        }
        // The last usage of an item covers the fields left over (a buffer of bytes under one usage).
        if (i == spans.size()) count = left;
        cap.reportCount = uint16_t(count);
        caps.values.push_back(std::move(cap));
        field += count;
    }
}

} // namespace

std::map<uint16_t, uint32_t> MaxUsageListLengths(const HidReportCaps& caps) {
    std::map<uint16_t, uint32_t> lengths;
    std::set<std::pair<uint8_t, uint32_t>> arrayFields;
    for (const auto& cap : caps.buttons) {
        if (cap.isArray && !arrayFields.insert({cap.reportId, cap.bitOffset}).second) continue;
        lengths[cap.usagePage] += cap.reportCount;
    }
    return lengths;
}

uint32_t ValueItemCount(const HidValueCap& cap) {
    if (cap.isRange) return uint32_t(cap.usageMax) - cap.usageMin + 1;
    return cap.usages.empty() ? 1 : uint32_t(cap.usages.size());
}

std::optional<std::vector<HidCollection>> ParseReportDescriptor(std::span<const uint8_t> descriptor) {
    return Parser().Run(descriptor);
}

} // namespace talonyx
