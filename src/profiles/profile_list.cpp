/*
 * Keeps one device's list file and its per-profile documents in step, on disk and in memory.
 * LoadList rebuilds everything from the list file: it drops entries whose ids cannot be used,
 * takes back unlisted documents from the folder and makes a first profile when none remain;
 * without SetFolders it returns WriteFailed. Each change builds a copy of entries_, writes it
 * through WriteList and takes it over only when that succeeds, so entries_, stored_ and
 * listDocument_ match the last list written.
 */
#include "profiles/profile_list.h"

#include <algorithm>
#include <system_error>

#include "profiles/folder_rules.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_exchange.h"
#include "profiles/profile_file.h"
#include "profiles/profile_id.h"
#include "profiles/profile_names.h"

namespace talonyx {
namespace {

// The device kind on which ResetProfile carries the custom equaliser members over into the new
// document.
constexpr int32_t kHeadsetKind = 7;
// The headset's custom equalisers are the user's own work, not settings of the model.
constexpr const char* kKeptOnHeadsetReset[] = {"CustomEQNameInfo", "CustomEQHzValueInfo"};
// Tries of the "_n" suffix before giving up on a new id; more would mean something is very wrong.
constexpr int kMaxIdSuffix = 1000;

// A file that exists and is not simply empty: something a user may want back.
bool HoldsSomething(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return false;
    // A size that cannot be read counts as content, so such a file is still copied before it is
    // replaced.
    if (std::filesystem::is_regular_file(status)) return std::filesystem::file_size(path, ec) != 0 || ec;
    // Directories, symlinks and failed look-ups also count, so only a missing or zero-length
    // regular file is treated as nothing to keep.
    return true;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // A failed look-up counts as taken: a new profile must never land on something already there.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    // A symlink is removed itself, never what it points to.
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink)
        std::filesystem::remove(path, ec);
}

bool WriteDocument(const std::filesystem::path& path, const Json::Value& document) {
    // An empty path is what DocumentPath gives for an unsafe id or an unset folder, so such ids
    // never reach the disk.
    if (path.empty()) return false;
    bool ok = false;
    WriteJsonFile(path, document, &ok);
    return ok;
}

} // namespace

std::string_view RenameMessageId(ProfileResult result) {
    switch (result) {
    case ProfileResult::NameTaken:
        return "message_text_5";
    case ProfileResult::EmptyName:
        return "message_text_25";
    default:
        return {};
    }
}

CDeviceProfileList::CDeviceProfileList() : CDeviceProfileList(MakeTimestampId) {}

CDeviceProfileList::CDeviceProfileList(IdSource makeId) : makeId_(std::move(makeId)) {}

void CDeviceProfileList::SetFolders(const std::filesystem::path& userFolder,
                                    const std::filesystem::path& defaultDocument) {
    userFolder_ = userFolder;
    defaultDocument_ = defaultDocument;
}

std::filesystem::path CDeviceProfileList::ListPath() const {
    return userFolder_.empty() ? std::filesystem::path() : userFolder_ / kListFileName;
}

std::filesystem::path CDeviceProfileList::DocumentPath(const std::string& id) const {
    return ProfileDocumentPath(userFolder_, id);
}

std::vector<std::string> CDeviceProfileList::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const ProfileEntry& entry : entries_)
        names.push_back(entry.name);
    return names;
}

bool CDeviceProfileList::HasSelection() const {
    return combo_ >= 0 && static_cast<size_t>(combo_) < entries_.size();
}

std::string CDeviceProfileList::GetSelectedName() const {
    return HasSelection() ? entries_[static_cast<size_t>(combo_)].name : std::string();
}

std::filesystem::path CDeviceProfileList::GetProfilePathAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return {};
    return DocumentPath(entries_[static_cast<size_t>(index)].id);
}

// Tries the base id, then base_1 up to base_1000, e.g. "X" then "X_1" when "X" is taken; empty
// when no folder or source is set, a candidate is unsafe, or all are taken.
std::string CDeviceProfileList::NewId() const {
    if (userFolder_.empty() || !makeId_) return {};
    const std::string base = makeId_();
    for (int n = 0; n <= kMaxIdSuffix; ++n) {
        std::string id = n == 0 ? base : base + "_" + std::to_string(n);
        // A suffix adds only "_" and digits and never shortens the id, so once one candidate is
        // unsafe every later one is too.
        if (!IsSafeProfileId(id)) return {};
        const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                        [&id](const ProfileEntry& e) { return e.id == id; });
        // Both the list and the folder are checked, so a document no entry names is never
        // overwritten.
        if (!listed && !Exists(DocumentPath(id))) return id;
    }
    return {};
}

bool CDeviceProfileList::WriteList(const std::vector<ProfileEntry>& entries, int32_t stored) {
    const auto path = ListPath();
    if (path.empty()) return false;
    // The damaged file is copied once, from the bytes read at load; when the copy fails nothing is
    // written and the flag stays, so the next write tries again.
    if (needsBadCopy_) {
        // A missing or zero-length file needs no copy, and the flag is cleared all the same.
        if (HoldsSomething(path)) {
            recovery_.badCopy = KeepBadCopy(path, badBytes_);
            if (recovery_.badCopy.empty()) return false;
        }
        needsBadCopy_ = false;
        badBytes_.clear();
    }
    // Starts from the top-level members as read, so unknown members survive; only profilelist and
    // profileselect are replaced.
    Json::Value document = listDocument_;
    Json::Value list(Json::arrayValue);
    for (const ProfileEntry& entry : entries) {
        // Each element keeps the members read for it; the four known ones are then set from the
        // entry whatever they held.
        Json::Value element = entry.members.isObject() ? entry.members : Json::Value(Json::objectValue);
        element["profilename"] = entry.name;
        element["profileUUID"] = entry.id;
        element["profileislink"] = 0;
        element["profilelinkmame"] = "";
        list.append(std::move(element));
    }
    document["profilelist"] = std::move(list);
    document["profileselect"] = stored;
    if (!WriteDocument(path, document)) return false;
    // Taken over only after a successful write, so listDocument_ matches the file last written.
    listDocument_ = std::move(document);
    return true;
}

ProfileResult CDeviceProfileList::LoadList() {
    // All state is reset first, so an early return leaves an empty list with no selection instead
    // of the previous one.
    entries_.clear();
    combo_ = -1;
    selectedId_.clear();
    stored_ = 0;
    needsBadCopy_ = false;
    badBytes_.clear();
    recovery_ = {};
    listDocument_ = Json::Value(Json::objectValue);
    const auto path = ListPath();
    if (path.empty()) return ProfileResult::WriteFailed;
    RemoveStrayTempFiles(userFolder_);

    std::string bytes;
    Json::Value file = ReadJsonFile(path, &bytes); // an object or null
    // Null with bytes present means damaged; a missing or zero-length file is simply a fresh
    // start.
    bool damaged = file.isNull() && HoldsSomething(path);
    if (file.isObject()) listDocument_ = std::move(file);

    const Json::Value& list = MemberOf(listDocument_, "profilelist");
    // A profilelist of another type, or one longer than kMaxProfiles, marks the file damaged so it
    // is kept before being rewritten.
    if (!list.isNull() && !list.isArray()) damaged = true;
    if (list.isArray() && list.size() > kMaxProfiles) damaged = true;
    std::vector<size_t> unnamed;
    const Json::ArrayIndex count = BoundedSize(list, kMaxProfiles);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& element = list[i];
        const Json::Value& id = MemberOf(element, "profileUUID");
        // Two entries on one document would lose it to the first delete.
        const bool usable = id.isString() && IsSafeProfileId(id.asString()) &&
                            std::none_of(entries_.begin(), entries_.end(),
                                         [&id](const ProfileEntry& e) { return e.id == id.asString(); });
        // Entries with a missing, unsafe or repeated id are dropped, and the file is marked
        // damaged so the original survives as a bad copy.
        if (!usable) {
            damaged = true;
            continue;
        }
        const Json::Value& name = MemberOf(element, "profilename");
        if (!name.isString()) {
            damaged = true;
            unnamed.push_back(entries_.size());
        }
        entries_.push_back({TextOf(name), id.asString(), element});
    }
    // Naming waits until every entry is read, so a made-up name cannot clash with a later one:
    // names "profile1", none and "profile2" give the unnamed entry "profile3".
    for (size_t index : unnamed)
        entries_[index].name = FreeNewProfileName(Names());
    // The bytes as read are kept only for a damaged file, for the copy WriteList makes before
    // first replacing it.
    needsBadCopy_ = damaged;
    if (damaged) badBytes_ = std::move(bytes);
    recovery_.damaged = damaged;
    stored_ = IntOf(MemberOf(listDocument_, "profileselect"), 0);
    // Folder documents are taken back only for a damaged or empty list, so a sound list never
    // picks up stray files.
    if (damaged || entries_.empty()) ListDocumentsPresent();

    std::filesystem::path created;
    // Only when neither the list nor the folder gave a profile; the entry is added even if its
    // document could not be written, and created then stays empty.
    if (entries_.empty()) {
        const std::string id = NewId();
        if (id.empty()) return ProfileResult::WriteFailed;
        Json::Value document = ReadJsonFile(defaultDocument_);
        if (!document.isObject()) document = Json::Value(Json::objectValue);
        document["profilename"] = "profile1";
        document["profileUUID"] = id;
        if (WriteDocument(DocumentPath(id), document)) created = DocumentPath(id);
        entries_.push_back({"profile1", id, Json::Value(Json::objectValue)});
        stored_ = 0;
    }
    // An index outside the list, say 5 with 3 entries or a negative one, falls back to the first
    // profile.
    if (stored_ < 0 || static_cast<size_t>(stored_) >= entries_.size()) stored_ = 0;
    // SelectProfile writes the list, which is also where a damaged file is first copied aside.
    const ProfileResult result = SelectProfile(stored_);
    recovery_.notStored = result != ProfileResult::Done;
    // No list names a document made now: it goes again, and with it the profile, so that the device
    // does not make its document either.
    if (result != ProfileResult::Done && !created.empty()) {
        RemoveFile(created);
        entries_.clear();
        combo_ = -1;
        selectedId_.clear();
    }
    return result;
}

// Adds entries for .Json documents in the user folder that no entry names, in path order so each
// load gives the same result, until kMaxProfiles entries.
void CDeviceProfileList::ListDocumentsPresent() {
    std::vector<std::filesystem::path> documents;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(userFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& file = it->path();
        // The stem must pass IsSafeProfileId, so DocumentPath later rebuilds this same path from
        // the id.
        if (file.extension() == ".Json" && IsSafeProfileId(file.stem().string())) documents.push_back(file);
    }
    std::sort(documents.begin(), documents.end());
    for (const auto& file : documents) {
        if (entries_.size() >= kMaxProfiles) break;
        const std::string id = file.stem().string();
        if (std::any_of(entries_.begin(), entries_.end(),
                        [&id](const ProfileEntry& e) { return e.id == id; }))
            continue;
        const Json::Value document = ReadJsonFile(file);
        // Only what the program writes as a profile: settings per device, or the ids it gives them.
        const Json::Value& ownId = MemberOf(document, "profileUUID");
        if (!MemberOf(document, "Device").isArray() && !(ownId.isString() && ownId.asString() == id))
            continue;
        const Json::Value& name = MemberOf(document, "profilename");
        // A usable name is made unique with "(n)" suffixes against all names so far, including
        // ones recovered just before; a blank or missing one gets "profile<n>".
        std::string shown = name.isString() && !IsBlankProfileName(name.asString())
                                ? ImportProfileName(Names(), name.asString())
                                : FreeNewProfileName(Names());
        recovery_.recovered.push_back(shown);
        entries_.push_back({std::move(shown), id, Json::Value(Json::objectValue)});
    }
}

ProfileResult CDeviceProfileList::SelectProfile(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return ProfileResult::NothingToDo;
    // combo_ and selectedId_ change before the write and keep their new values when it fails;
    // stored_ follows only a successful write.
    combo_ = index;
    selectedId_ = entries_[static_cast<size_t>(index)].id;
    if (!WriteList(entries_, index)) return ProfileResult::WriteFailed;
    stored_ = index;
    return ProfileResult::Done;
}

ProfileResult CDeviceProfileList::AddProfile(std::string name, Json::Value document, bool storeAsSelected) {
    const std::string id = NewId();
    if (id.empty()) return ProfileResult::WriteFailed;
    // A null read, such as missing defaults, gives an empty object, so the document still carries
    // its name and id.
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    document["profilename"] = name;
    document["profileUUID"] = id;
    const auto path = DocumentPath(id);
    if (!WriteDocument(path, document)) return ProfileResult::WriteFailed;

    std::vector<ProfileEntry> entries = entries_;
    entries.push_back({std::move(name), id, Json::Value(Json::objectValue)});
    // The new entry's index when asked, e.g. 3 after three entries, else the current stored
    // selection; combo_ is not changed.
    const int32_t stored = storeAsSelected ? static_cast<int32_t>(entries.size() - 1) : stored_;
    if (!WriteList(entries, stored)) {
        RemoveFile(path);
        return ProfileResult::WriteFailed;
    }
    entries_ = std::move(entries);
    stored_ = stored;
    return ProfileResult::Done;
}

ProfileResult CDeviceProfileList::NewProfile() {
    // Counts every entry, including copies and imports, so with 50 or more New does nothing while
    // copy and import go on.
    if (entries_.size() >= kMaxNewProfiles) return ProfileResult::NothingToDo;
    return AddProfile(FreeNewProfileName(Names()), ReadJsonFile(defaultDocument_), true);
}

ProfileResult CDeviceProfileList::CopyProfile() {
    if (!HasSelection()) return ProfileResult::NothingToDo;
    if (entries_.size() >= kMaxProfiles) return ProfileResult::ListFull;
    const ProfileEntry& source = entries_[static_cast<size_t>(combo_)];
    // The copy is of the profile as saved; a profile without a document yet copies as one that gets
    // the defaults when it is loaded, which is what the source would get too.
    return AddProfile(CopyProfileName(Names(), source.name), ReadJsonFile(DocumentPath(source.id)), false);
}

ProfileResult CDeviceProfileList::DeleteProfile() {
    // The last profile cannot be deleted, so entries_ never becomes empty here.
    if (!HasSelection() || entries_.size() <= 1) return ProfileResult::NothingToDo;
    const auto removed = static_cast<size_t>(combo_);
    // Removing index 2 selects 1; removing 0 selects the entry that moves up into place 0.
    const int32_t selection = combo_ == 0 ? 0 : combo_ - 1;
    std::vector<ProfileEntry> entries = entries_;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(removed));
    if (!WriteList(entries, selection)) return ProfileResult::WriteFailed;
    // Only now: a list that still named the document must not lose it.
    RemoveFile(DocumentPath(entries_[removed].id));
    entries_ = std::move(entries);
    stored_ = selection;
    combo_ = selection;
    selectedId_ = entries_[static_cast<size_t>(selection)].id;
    return ProfileResult::Done;
}

ProfileResult CDeviceProfileList::RenameProfile(const std::string& name) {
    if (IsBlankProfileName(name)) return ProfileResult::EmptyName;
    if (!HasSelection()) return ProfileResult::NothingToDo;
    const auto selected = static_cast<size_t>(combo_);
    // Case is ignored and the selection skips itself, so changing only the case of its own name is
    // allowed.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (i != selected && SameProfileName(entries_[i].name, name)) return ProfileResult::NameTaken;

    std::vector<ProfileEntry> entries = entries_;
    entries[selected].name = name;
    // The stored selection stays; renaming does not change which profile opens next.
    if (!WriteList(entries, stored_)) return ProfileResult::WriteFailed;
    entries_ = std::move(entries);

    // The document repeats the name only for exchange; the list is what names the profile. A missing
    // or unreadable document is left to the loader, which makes or repairs it.
    const auto path = DocumentPath(entries_[selected].id);
    Json::Value document = ReadJsonFile(path);
    if (document.isObject()) {
        document["profilename"] = name;
        // A failed document write still gives Done, because the list already carries the new name.
        WriteDocument(path, document);
    }
    return ProfileResult::Done;
}

ProfileResult CDeviceProfileList::ResetProfile() {
    if (!HasSelection()) return ProfileResult::NothingToDo;
    const ProfileEntry& entry = entries_[static_cast<size_t>(combo_)];
    Json::Value document = ReadJsonFile(defaultDocument_);
    // Only a read that yields null stops the reset; the entry's name and id are then written into
    // the defaults.
    if (document.isNull()) return ProfileResult::MissingDefaults;
    document["profilename"] = entry.name;
    document["profileUUID"] = entry.id;
    const auto path = DocumentPath(entry.id);

    if (kind_ == kHeadsetKind) {
        // Reads the document as saved on disk, so only equaliser members already saved are kept.
        const Json::Value current = ReadJsonFile(path);
        const Json::Value& saved = DeviceSettings(current, 0);
        for (const char* member : kKeptOnHeadsetReset) {
            const Json::Value& value = MemberOf(saved, member);
            if (!value.isNull())
                ObjectMember(ArrayElement(ObjectMember(document, "Device"), 0), member) = value;
        }
    }
    return WriteDocument(path, document) ? ProfileResult::Done : ProfileResult::WriteFailed;
}

ProfileResult CDeviceProfileList::ImportProfile(const std::filesystem::path& path) {
    // Cleared first, so a ListFull return does not show an earlier import's refusal.
    importRefusal_ = ImportRefusal::None;
    if (entries_.size() >= kMaxProfiles) return ProfileResult::ListFull;
    ImportedProfile imported = ReadProfileForImport(path);
    importRefusal_ = imported.refusal;
    if (imported.refusal != ImportRefusal::None) return ProfileResult::NotAProfile;
    Json::Value document = std::move(imported.document);
    std::string title = FileTitle(path);
    // An empty file title falls back to "profile<n>"; either is then made unique with "(n)"
    // suffixes.
    if (title.empty()) title = FreeNewProfileName(Names());
    const ProfileResult result =
        AddProfile(ImportProfileName(Names(), std::move(title)), std::move(document), false);
    // Left behind by versions that could make a profile with an empty id.
    if (result == ProfileResult::Done) RemoveFile(userFolder_ / ".Json");
    return result;
}

ProfileResult CDeviceProfileList::ExportProfile(const std::filesystem::path& path) {
    if (!HasSelection() || path.empty()) return ProfileResult::NothingToDo;
    // The user folder holds the list and the profiles; an export must not replace one of them.
    if (IsInsideFolder(path, userFolder_)) return ProfileResult::Refused;
    const ProfileEntry& entry = entries_[static_cast<size_t>(combo_)];
    Json::Value document = ReadJsonFile(DocumentPath(entry.id));
    if (document.isNull()) return ProfileResult::NotAProfile;
    // Import takes only documents that carry both; give an older document what it lacks.
    if (!MemberOf(document, "profilename").isString()) document["profilename"] = entry.name;
    if (!MemberOf(document, "profileUUID").isString()) document["profileUUID"] = entry.id;
    return WriteDocument(path, document) ? ProfileResult::Done : ProfileResult::WriteFailed;
}

} // namespace talonyx
