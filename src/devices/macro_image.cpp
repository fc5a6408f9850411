/*
 * Builds the byte image of the device's macro memory from per-slot event records, and loads those
 * records from the macro files the macro list names. The folder overload reads the list, loads the
 * used macros in slot order and hands them to the record overload. The record overload sizes the
 * image and, when it exceeds the capacity, returns only an overflow count. Otherwise it writes the
 * header, the offset table and the records.
 */
#include "devices/macro_image.h"

#include <algorithm>

#include "profiles/json_file.h"

namespace talonyx {
namespace {

// Little-endian, low byte first; values above 0xFFFF lose their high bits.
void PutU16(std::vector<uint8_t>& image, size_t at, size_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

size_t MacroImageSize(std::span<const std::vector<MacroEventRecord>> records) {
    size_t size = kMacroImageHeaderSize;
    for (const auto& events : records)
        size += 2 + kMacroRecordHeaderSize + events.size() * kMacroEventSize;
    return size;
}

MacroImage BuildMacroImage(std::span<const std::vector<MacroEventRecord>> records, size_t capacity) {
    if (records.empty()) return {};
    // Every size field is 16 bits wide; no device has more memory than that.
    capacity = std::min<size_t>(capacity, 0xFFFF);
    const size_t size = MacroImageSize(records);
    if (size > capacity) {
        const size_t excess = size - capacity;
        // The excess is rounded up to whole events. For example, 5 bytes over gives (5 + 3) / 4 =
        // 2 events.
        const size_t events = (excess + kMacroEventSize - 1) / kMacroEventSize;
        // Clamped so the count fits an int.
        return {{}, static_cast<int>(std::min<size_t>(events, 0x7FFFFFFF))};
    }
    MacroImage image;
    auto& bytes = image.bytes;
    bytes.assign(size, 0);
    PutU16(bytes, 0, kMacroImageMagic);
    PutU16(bytes, 2, size);
    PutU16(bytes, 4, records.size());
    // Records start after the header and the offset table. For example, 2 records start at 16 + 4
    // = 20.
    size_t at = kMacroImageHeaderSize + 2 * records.size();
    for (size_t slot = 0; slot < records.size(); ++slot) {
        // The offset table entry of this slot points at the record about to be written.
        PutU16(bytes, kMacroImageHeaderSize + 2 * slot, at);
        PutU16(bytes, at, records[slot].size());
        at += kMacroRecordHeaderSize;
        for (const auto& event : records[slot]) {
            // Each event's 4 bytes are copied as they are.
            std::ranges::copy(event, bytes.begin() + static_cast<std::ptrdiff_t>(at));
            at += kMacroEventSize;
        }
    }
    return image;
}

std::vector<std::vector<MacroEventRecord>> LoadMacroRecords(const std::filesystem::path& folder,
                                                            std::span<const MacroListEntry> list,
                                                            std::span<const int> used) {
    std::vector<std::vector<MacroEventRecord>> records(used.size());
    for (size_t slot = 0; slot < used.size(); ++slot) {
        const int index = used[slot];
        // A negative index, or one past the list, leaves its slot empty.
        if (index < 0 || static_cast<size_t>(index) >= list.size()) continue;
        const auto events = ReadMacroFile(folder, list[static_cast<size_t>(index)].id);
        if (!events) continue;
        records[slot].reserve(events->size());
        for (const auto& event : *events)
            records[slot].push_back(ToMacroEventRecord(event));
    }
    return records;
}

MacroImage BuildMacroImage(const std::filesystem::path& folder, std::span<const int> used, size_t capacity) {
    if (used.empty()) return {};
    const Json::Value document = ReadJsonFile(folder / kMacroListFileName);
    // An unreadable list gives an empty image, so nothing is written.
    if (document.isNull()) return {};
    const auto list = MacroListEntries(document);
    const auto records = LoadMacroRecords(folder, list, used);
    return BuildMacroImage(records, capacity);
}

} // namespace talonyx
