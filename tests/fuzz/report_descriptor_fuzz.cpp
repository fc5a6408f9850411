// libFuzzer entry: any byte string handed to the descriptor parser must give a result or nullopt,
// never a crash, a hang or a read outside the input.
#include <cstddef>
#include <cstdint>

#include "hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto collections = talonyx::ParseReportDescriptor({data, size});
    if (collections) {
        // Everything a caller derives from the caps must stay within the bounds the parser promises.
        for (const auto& c : *collections)
            for (const auto* caps : {&c.input, &c.output, &c.feature})
                if (caps->byteLength > 16384 + 1) __builtin_trap();
    }
    return 0;
}
