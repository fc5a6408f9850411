// A macro list and a macro file from the input (split at "\n#####\n"): an edit of a damaged list keeps
// it as it was read, what was saved reads back, and events survive a write and a read.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "macros/macro_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace talonyx;
    namespace fs = std::filesystem;
    const auto [listBytes, macroBytes] = fuzz::SplitInput({reinterpret_cast<const char*>(data), size});
    const fs::path folder = fuzz::FreshFolder("macros");
    const fs::path listPath = folder / kMacroListFileName;
    fuzz::WriteBytes(listPath, listBytes);

    const auto entries = ReadMacroList(folder);
    const MacroListEntry added{"fuzz", "2026_01_01_00_00_00_000"};
    if (AppendMacroEntry(folder, added)) {
        const auto now = ReadMacroList(folder);
        fuzz::Check(!now.empty() && now.back() == added, "the appended entry reads back");
        if (fs::exists(listPath.string() + ".bad"))
            fuzz::Check(fuzz::ReadBytes(listPath.string() + ".bad") == listBytes,
                        "the damaged list is kept as it was read");
        else
            fuzz::Check(std::vector(now.begin(), now.end() - 1) == entries, "the entries before stay");
    }

    fuzz::WriteBytes(folder / "m.mac", macroBytes);
    if (const auto events = ReadMacroFile(folder, "m")) {
        const MacroListEntry entry{"m", "m"};
        fuzz::Check(WriteMacroFile(folder, entry, *events), "the macro file is written");
        const auto back = ReadMacroFile(folder, "m");
        fuzz::Check(back && *back == *events, "the events read back");
    }
    return 0;
}
