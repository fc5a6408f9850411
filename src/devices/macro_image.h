#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "devices/command_report.h"
#include "macros/macro_files.h"

namespace talonyx {

// The image of the macros the keys use, as the device keeps it in its macro memory (the mouse's
// macros and its shooting patterns use the same layout), little-endian:
//   0 u16 magic 0x55AA | 2 u16 total size | 4 u16 record count | 6 10 zero bytes
//   16 a u16 offset per record from the image start, in device slot order
//   then the records: u16 event count, 2 zero bytes, 4 bytes per event.
inline constexpr uint16_t kMacroImageMagic = 0x55AA;
inline constexpr size_t kMacroImageHeaderSize = 16;
inline constexpr size_t kMacroRecordHeaderSize = 4;
inline constexpr size_t kMacroEventSize = 4;
// The information block gives the macro memory in units of this many bytes.
inline constexpr size_t kMacroMemoryUnit = 128;

constexpr size_t MacroMemoryCapacity(uint8_t units) {
    return size_t{units} * kMacroMemoryUnit;
}

// 16 + 6 per record + 4 per event.
size_t MacroImageSize(std::span<const std::vector<MacroEventRecord>> records);

struct MacroImage {
    std::vector<uint8_t> bytes; // empty: nothing to write
    // > 0: the image does not fit and nothing is to be written; the number of events too many, which
    // is what the message for that case shows.
    int overflow = 0;
    bool operator==(const MacroImage&) const = default;
};

// The image of `records` (one per device slot) for a macro memory of `capacity` bytes: an image of
// exactly the capacity fits. Nothing to write without records.
MacroImage BuildMacroImage(std::span<const std::vector<MacroEventRecord>> records, size_t capacity);

// The device records of the macros `used` (indices into the list, in slot order) from the macro files
// in `folder`. A macro whose file is missing or unreadable, or an index past the list, keeps its slot
// with no events, so the slots of the others stay as the key table numbers them.
std::vector<std::vector<MacroEventRecord>> LoadMacroRecords(const std::filesystem::path& folder,
                                                            std::span<const MacroListEntry> list,
                                                            std::span<const int> used);

// Both steps for the files in `folder`: nothing to write when the list cannot be read or no macro is
// used.
MacroImage BuildMacroImage(const std::filesystem::path& folder, std::span<const int> used, size_t capacity);

// What writing the macro image came to.
struct MacroImageWriteResult {
    int channelResult = result::kSuccess; // the first failing command's result
    // > 0: the macros the keys use need this many 4-byte events more than the device's macro memory
    // holds; nothing was written.
    int overflow = 0;
    size_t bytesWritten = 0; // 0 also when no key plays a macro
    bool operator==(const MacroImageWriteResult&) const = default;
};

} // namespace talonyx
