// Interface paths come from sysfs names and the emulator; any text must parse without a crash, and a
// number read from a path is the one the path carries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "hid/hid_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace talonyx;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    ParseVendorId(path);
    ParseProductId(path);
    ParseInterfaceNumber(path);
    ParseCollectionNumber(path);
    // A well-formed path built around the input's first bytes reads back its numbers.
    if (size >= 4) {
        const unsigned vid = data[0] << 8 | data[1], pid = data[2] << 8 | data[3];
        char built[64];
        std::snprintf(built, sizeof built, "hidraw:/dev/hidraw0?vid_%04X&pid_%04X&mi_01&col02", vid, pid);
        fuzz::Check(ParseVendorId(built) == vid && ParseProductId(built) == pid, "ids read back");
        fuzz::Check(ParseInterfaceNumber(built) == 1 && ParseCollectionNumber(built) == 2,
                    "numbers read back");
    }
    return 0;
}
