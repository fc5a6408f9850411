// A profile list file and a file chosen for import, both from the input (split at "\n#####\n"):
// loading never loses the damaged file, what was stored reads back, a second start finds nothing to
// repair, a refused import changes nothing, and no temporary file is left behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "profiles/json_file.h"
#include "profiles/profile_id.h"
#include "profiles/profile_list.h"

namespace {

using namespace talonyx;
namespace fs = std::filesystem;

// Reduces a list to its (name, id) pairs in order, so two lists read from the same folder compare
// with == on just these fields.
std::vector<std::pair<std::string, std::string>> Listed(const CDeviceProfileList& list) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : list.Entries())
        entries.emplace_back(e.name, e.id);
    return entries;
}

// Looks only at the folder's top level, not below it, and is true when no file name there contains
// the temporary-file marker; an empty folder passes.
bool NoTemporaryFiles(const fs::path& folder) {
    return std::none_of(fs::directory_iterator(folder), fs::directory_iterator(), [](const auto& e) {
        return e.path().filename().string().find(".talonyx-") != std::string::npos;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [listBytes, importBytes] = fuzz::SplitInput({reinterpret_cast<const char*>(data), size});
    // The defaults and the import file go in a second folder so that snapshots of the user folder
    // see only what the list itself writes there.
    const fs::path user = fuzz::FreshFolder("user");
    const fs::path outside = fuzz::FreshFolder("outside");
    const fs::path defaults = outside / "default.Json";
    fuzz::WriteBytes(defaults, R"({"Device": [{"LightInfo": {"Light": 4}}]})");
    fuzz::WriteBytes(user / "ProfileList.ini", listBytes);
    // A document the list may or may not name, to be taken back when the list is damaged.
    fuzz::WriteBytes(user / "p0.Json", R"({"profilename": "kept", "profileUUID": "p0", "Device": []})");

    // Both lists draw ids from this one counter ("id1", "id2" and on), so the second list never
    // makes an id the first has already stored.
    int ids = 0;
    CDeviceProfileList list([&ids] { return "id" + std::to_string(++ids); });
    list.SetDeviceKind(1);
    list.SetFolders(user, defaults);
    const ProfileResult loaded = list.LoadList();
    // Any bytes, damaged or empty, must end in a stored list.
    fuzz::Check(loaded == ProfileResult::Done, "a list in a writable folder is always stored");
    const ListRecovery recovery = list.LastRecovery();
    // An empty badCopy path means no damaged copy was made.
    if (!recovery.badCopy.empty())
        fuzz::Check(fuzz::ReadBytes(recovery.badCopy) == listBytes,
                    "the damaged list is kept as it was read");
    fuzz::Check(!list.Entries().empty(), "a loaded list names a profile");
    // An id such as "../x" fails here: its document path must sit directly in the user folder.
    for (const auto& e : list.Entries())
        fuzz::Check(IsSafeProfileId(e.id) && ProfileDocumentPath(user, e.id).parent_path() == user,
                    "ids are file names inside the folder");

    // A second list over the same folders, as at a second start, must load the stored list
    // unchanged and find nothing to repair.
    CDeviceProfileList again([&ids] { return "id" + std::to_string(++ids); });
    again.SetFolders(user, defaults);
    fuzz::Check(again.LoadList() == ProfileResult::Done, "the stored list loads");
    fuzz::Check(Listed(again) == Listed(list), "what was stored reads back");
    fuzz::Check(!again.LastRecovery().damaged && again.LastRecovery().recovered.empty(),
                "a stored list needs no repair");
    fuzz::Check(NoTemporaryFiles(user), "no temporary file is left");

    const fs::path file = outside / "import.json";
    fuzz::WriteBytes(file, importBytes);
    // The snapshot follows the second load, so a refused import must leave the folder exactly as
    // that load stored it.
    const auto before = fuzz::Snapshot(user);
    const ProfileResult imported = again.ImportProfile(file);
    if (imported == ProfileResult::NotAProfile) {
        fuzz::Check(again.LastImportRefusal() != ImportRefusal::None, "a refusal has a reason");
        fuzz::Check(fuzz::Snapshot(user) == before, "a refused import changes nothing");
    } else if (imported == ProfileResult::Done) {
        const auto& added = again.Entries().back();
        fuzz::Check(ReadJsonFile(user / (added.id + ".Json")).isObject(), "the imported document reads back");
    }
    fuzz::Check(NoTemporaryFiles(user), "no temporary file is left");
    return 0;
}
