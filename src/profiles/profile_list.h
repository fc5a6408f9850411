#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "profiles/profile_exchange.h"

namespace talonyx {

// What a profile operation did. The values of the rename results are the ones the page turns into
// messages (RenameMessageId); the others are never shown.
enum class ProfileResult : int32_t {
    NameTaken = 0, // rename: another profile has that name (ignoring case)
    Done = 1,
    EmptyName = 2,        // rename: the name is only white space
    NothingToDo = -1,     // no profile selected, the last profile, or 50 profiles made with "new"
    WriteFailed = -2,     // a file could not be written; the list and the documents are as before
    NotAProfile = -3,     // import: the file is not a profile document; export: the profile has none yet
    ListFull = -4,        // the list holds kMaxProfiles entries
    Refused = -5,         // export: the target is inside the user folder
    MissingDefaults = -6, // reset: the model's default document cannot be read
};

// The message text id the page shows for a rename result; empty when it shows none.
std::string_view RenameMessageId(ProfileResult result);

// What the last LoadList found wrong with the list file and made good, for telling the user once.
struct ListRecovery {
    bool damaged = false;               // the list file could not be used as it was
    std::filesystem::path badCopy;      // where the damaged file was kept (empty: not yet copied)
    std::vector<std::string> recovered; // names of profiles taken back from their documents
    bool notStored = false;             // the list file cannot be written (not a regular file, ...)
};

// One profile of the list, in display order.
struct ProfileEntry {
    std::string name; // "profilename"
    std::string id;   // "profileUUID": names the document "<id>.Json" in the user folder
    Json::Value members{Json::objectValue}; // the element as read, so members we do not know survive
};

// The profiles of one device: the list file "ProfileList.ini" (a JSON document) in the device's user
// folder, one document "<id>.Json" per profile, and the selection of the page's drop-down list. The
// page's profile control drives it and mirrors Entries() and GetComboSelection() in its widgets.
//
// The list as last read or written is what the operations work on: every change is made to a copy,
// written, and taken over only when the list file is in place, so a failed write leaves the list, the
// documents and the page as they were. New documents are written before the list names them and
// removed again when the list cannot be written. Ids read from files must pass IsSafeProfileId before
// they become file names; entries whose ids do not are dropped when the list is loaded, after the list
// file was kept as "ProfileList.ini.bad".
//
// Not thread-safe: all operations run on the UI thread.
class CDeviceProfileList {
public:
    // "New" stops at this many profiles; copy and import go on up to kMaxProfiles, which also bounds
    // what is read from a list file.
    static constexpr size_t kMaxNewProfiles = 50;
    static constexpr size_t kMaxProfiles = 500;
    static constexpr const char* kListFileName = "ProfileList.ini";

    // `makeId` gives the base of every new id (MakeTimestampId); ids made within the same millisecond
    // get a suffix "_n" so no two profiles share one.
    using IdSource = std::function<std::string()>;
    CDeviceProfileList();
    explicit CDeviceProfileList(IdSource makeId);

    // Device kind: 1 keyboard, 2 mouse, 3 mouse pad, 7 headset.
    void SetDeviceKind(int32_t kind) { kind_ = kind; }
    int32_t GetDeviceKind() const { return kind_; }
    void SetFolders(const std::filesystem::path& userFolder, const std::filesystem::path& defaultDocument);
    const std::filesystem::path& UserFolder() const { return userFolder_; }
    std::filesystem::path ListPath() const;

    // Reads the list file and selects the stored profile. Temporary files that an earlier run left in
    // the user folder are removed first. When the list is damaged or names no usable profile, the
    // profile documents present in the folder that it does not name are listed again (in file name
    // order, under the names they carry); only when there are none is "profile1" made from the default
    // document. A damaged list is kept as "ProfileList.ini.bad" (its bytes as read) before it is
    // replaced; when no copy can be made the list is used in memory and the file is not touched
    // (WriteFailed). Usable profiles of a damaged list are kept. When the list cannot be written no
    // new document is left behind either: the list is then empty. LastRecovery() says what happened.
    ProfileResult LoadList();
    const ListRecovery& LastRecovery() const { return recovery_; }

    // Selects entry `index`, makes its id the selected id and stores the index as "profileselect".
    ProfileResult SelectProfile(int32_t index);
    int32_t GetComboSelection() const { return combo_; }
    // The drop-down list's selection as the user changed it, which the operations on "the selected
    // profile" act on; the selected id and "profileselect" follow only with SelectProfile.
    void SetComboSelection(int32_t index) {
        combo_ = index >= 0 && static_cast<size_t>(index) < entries_.size() ? index : -1;
    }
    const std::string& GetSelectedId() const { return selectedId_; }
    // The name of the drop-down selection, for the name edit box; empty without a selection.
    std::string GetSelectedName() const;
    // "profileselect" as last written: the profile selected at the next start.
    int32_t GetStoredSelection() const { return stored_; }

    const std::vector<ProfileEntry>& Entries() const { return entries_; }
    int32_t GetProfileCount() const { return static_cast<int32_t>(entries_.size()); }
    // The document of entry `index`; empty for an index out of range.
    std::filesystem::path GetProfilePathAt(int32_t index) const;

    // Adds "profile<n>" (the first free n) made from the default document and stores it as the profile
    // of the next start; the drop-down selection stays. NothingToDo at kMaxNewProfiles entries.
    ProfileResult NewProfile();
    // Adds "<name> copy" holding the saved document of the drop-down selection.
    ProfileResult CopyProfile();
    // Removes the drop-down selection and its document; the entry before it (or the first) becomes the
    // selection, which the page then switches to. NothingToDo for the last profile.
    ProfileResult DeleteProfile();
    // NameTaken, EmptyName or Done; the selected document's "profilename" follows when it exists.
    ProfileResult RenameProfile(const std::string& name);
    // Replaces the selection's document with the model's defaults, keeping its name and id (and on a
    // headset the user's custom equalisers).
    ProfileResult ResetProfile();
    // Adds the profile document at `path` under the file's title and a new id; the file's own
    // "profileUUID" is never used. A file that is not a profile document changes nothing
    // (NotAProfile, with the reason in LastImportRefusal()).
    ProfileResult ImportProfile(const std::filesystem::path& path);
    ImportRefusal LastImportRefusal() const { return importRefusal_; }
    // Writes the saved document of the drop-down selection to `path`.
    ProfileResult ExportProfile(const std::filesystem::path& path);

private:
    std::vector<std::string> Names() const;
    std::filesystem::path DocumentPath(const std::string& id) const;
    std::string NewId() const;
    bool WriteList(const std::vector<ProfileEntry>& entries, int32_t stored);
    ProfileResult AddProfile(std::string name, Json::Value document, bool storeAsSelected);
    bool HasSelection() const;
    void ListDocumentsPresent();

    IdSource makeId_;
    int32_t kind_ = 0;
    std::filesystem::path userFolder_;
    std::filesystem::path defaultDocument_;
    Json::Value listDocument_{Json::objectValue}; // top-level members as read
    std::vector<ProfileEntry> entries_;
    int32_t stored_ = 0;
    int32_t combo_ = -1;
    std::string selectedId_;
    bool needsBadCopy_ = false; // the list file is damaged: copy it before it is first replaced
    std::string badBytes_;      // the damaged list file as read
    ListRecovery recovery_;
    ImportRefusal importRefusal_ = ImportRefusal::None;
};

} // namespace talonyx
