// Any byte string handed to the descriptor parser must give a result or nullopt, never a crash, a hang
// or a read outside the input; what it accepts stays within the bounds that keep decoding linear.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace talonyx;
    const auto collections = ParseReportDescriptor({data, size});
    if (!collections) return 0;
    for (const auto& c : *collections) {
        for (const auto* caps : {&c.input, &c.output, &c.feature}) {
            fuzz::Check(caps->byteLength <= 16384 + 1, "a report is at most 16 KB");
            const auto lengths = MaxUsageListLengths(*caps);
            uint64_t slots = 0, values = 0;
            for (const auto& cap : caps->buttons) {
                fuzz::Check(cap.usageMin <= cap.usageMax, "button usages run upwards");
                const auto length = lengths.find(cap.usagePage);
                slots += length == lengths.end() ? 0 : length->second;
            }
            for (const auto& cap : caps->values)
                values += ValueItemCount(cap);
            fuzz::Check(slots <= kMaxUsageListSlots, "usage lists within their bound");
            fuzz::Check(values <= kMaxValueItems, "value items within their bound");
        }
    }
    return 0;
}
