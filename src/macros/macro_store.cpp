/*
 * CMacroStore caches the entries of the macro list in folder_ and routes each change through the
 * macro file functions. After every successful list write it calls Load, so cached indices match
 * the file. Add makes a free id and the next default name. Import checks a foreign file, adds an
 * entry, then writes the document and takes the entry back if that write fails. Remove reports a
 * macro file that outlived its entry, and Export refuses targets inside the protected folder.
 */
#include "macros/macro_store.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "profiles/folder_rules.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

// Ids made within the same millisecond get a suffix; this many tries is far more than enough.
constexpr int kMaxIdSuffix = 99;

// Delay is not required, since ParseMacroDelay turns a missing value into 0.
bool IsEventObject(const Json::Value& event) {
    return event.isObject() && MemberOf(event, "Action").isString() && MemberOf(event, "Type").isInt() &&
           MemberOf(event, "Button").isInt();
}

std::string Trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    // base() gives one past the last non-blank character. For all-blank text first is not before
    // last, so the result is empty.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

ImportedMacro ReadMacroForImport(const std::filesystem::path& path) {
    std::error_code ec;
    // The cheap checks come first: not a regular file, empty or unsized files, then the size cap,
    // all before any parsing.
    if (!std::filesystem::is_regular_file(path, ec)) return {{}, {}, MacroImportRefusal::Unreadable};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return {{}, {}, MacroImportRefusal::Unreadable};
    if (size > kMaxMacroFileSize) return {{}, {}, MacroImportRefusal::TooLarge};
    std::string bytes;
    Json::Value document = ReadJsonFile(path, &bytes);
    // Having no bytes means the read failed, while bytes that did not parse are NotJson.
    if (document.isNull())
        return {{}, {}, bytes.empty() ? MacroImportRefusal::Unreadable : MacroImportRefusal::NotJson};
    const Json::Value events = MemberOf(document, "Events"); // a copy: the document's is replaced below
    if (!events.isArray()) return {{}, {}, MacroImportRefusal::NoEvents};
    // The count is checked before any event, so a huge array is refused without converting it.
    if (events.size() > kMaxRecordedEvents) return {{}, {}, MacroImportRefusal::TooManyEvents};
    ImportedMacro result;
    // Events is rebuilt from parsed events, so the stored file holds only Action, Type, Button and
    // text Delay per event. Other top-level members stay.
    Json::Value& copied = document["Events"] = Json::Value(Json::arrayValue);
    for (const Json::Value& event : events) {
        // One malformed event refuses the whole file.
        if (!IsEventObject(event)) return {{}, {}, MacroImportRefusal::BadEvent};
        result.events.push_back(MacroEventFromJson(event));
        copied.append(MacroEventToJson(result.events.back()));
    }
    result.document = std::move(document);
    return result;
}

CMacroStore::CMacroStore() : CMacroStore(MakeTimestampId) {}

CMacroStore::CMacroStore(IdSource makeId) : makeId_(std::move(makeId)) {}

void CMacroStore::Load() {
    // Without a folder the store is empty.
    entries_ = folder_.empty() ? std::vector<MacroListEntry>() : ReadMacroList(folder_);
}

std::vector<std::string> CMacroStore::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.push_back(entry.name);
    return names;
}

std::filesystem::path CMacroStore::FileOf(size_t index) const {
    if (folder_.empty() || index >= entries_.size()) return {};
    return MacroFilePath(folder_, entries_[index].id);
}

std::string CMacroStore::NewId() const {
    const std::string base = makeId_ ? makeId_() : std::string();
    // A taken base "X" is tried as "X_1" up to "X_99". An id that fails IsValidMacroId ends the
    // search with an empty result.
    for (int n = 0; n <= kMaxIdSuffix; ++n) {
        std::string id = n == 0 ? base : base + "_" + std::to_string(n);
        if (!IsValidMacroId(id)) return {};
        const bool listed =
            std::ranges::any_of(entries_, [&](const MacroListEntry& e) { return e.id == id; });
        std::error_code ec;
        // An id is free only when no entry names it and no file of that name exists. An error
        // checking for the file counts as not free.
        if (!listed && !std::filesystem::exists(MacroFilePath(folder_, id), ec) && !ec) return id;
    }
    return {};
}

MacroResult CMacroStore::Add() {
    if (folder_.empty()) return MacroResult::NothingToDo;
    // At most kMaxMacros entries.
    if (entries_.size() >= kMaxMacros) return MacroResult::ListFull;
    const std::string id = NewId();
    if (id.empty()) return MacroResult::WriteFailed;
    const MacroListEntry entry{NextMacroName(Names()), id};
    if (!AppendMacroEntry(folder_, entry)) return MacroResult::WriteFailed;
    Load();
    return MacroResult::Done;
}

MacroResult CMacroStore::Rename(size_t index, const std::string& name) {
    if (index >= entries_.size()) return MacroResult::NothingToDo;
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty()) return MacroResult::EmptyName;
    if (trimmed.size() > kMaxMacroNameLength) return MacroResult::NameTooLong;
    // Names() includes the entry being renamed, so keeping its current name gives NameTaken.
    if (!IsUsableMacroName(trimmed, Names())) return MacroResult::NameTaken;
    if (!RenameMacroEntry(folder_, index, trimmed)) return MacroResult::WriteFailed;
    Load();
    return MacroResult::Done;
}

MacroResult CMacroStore::Remove(size_t index) {
    if (index >= entries_.size()) return MacroResult::NothingToDo;
    const auto file = FileOf(index);
    // RemoveMacroEntry deletes the file once the list no longer names it; whether that worked shows
    // afterwards.
    if (!RemoveMacroEntry(folder_, index)) return MacroResult::WriteFailed;
    // The file path was taken before removal, because afterwards index names the next entry.
    Load();
    std::error_code ec;
    return !file.empty() && std::filesystem::exists(file, ec) ? MacroResult::FileLeft : MacroResult::Done;
}

MacroResult CMacroStore::Import(const std::filesystem::path& path) {
    importRefusal_ = MacroImportRefusal::None;
    if (path.empty()) return MacroResult::NothingToDo;
    if (entries_.size() >= kMaxMacros) return MacroResult::ListFull;
    ImportedMacro imported = ReadMacroForImport(path);
    if (imported.refusal != MacroImportRefusal::None) {
        importRefusal_ = imported.refusal;
        return MacroResult::NotAMacro;
    }
    // Add appends and reloads, so the last index is the new entry.
    if (const MacroResult added = Add(); added != MacroResult::Done) return added;
    bool ok = false;
    // The imported document keeps its own members, its Guid and MacroName included, under the new
    // entry's file name.
    WriteJsonFile(FileOf(entries_.size() - 1), imported.document, &ok);
    // If taking the entry back also fails, entries_ is not reloaded and keeps the entry.
    if (ok) return MacroResult::Done;
    // A macro that says it holds the imported events must hold them: take the entry back.
    if (RemoveMacroEntry(folder_, entries_.size() - 1)) Load();
    return MacroResult::WriteFailed;
}

MacroResult CMacroStore::Export(size_t index, const std::filesystem::path& path) const {
    if (index >= entries_.size() || path.empty()) return MacroResult::NothingToDo;
    // Without a protected folder set, the store's own folder is the one refused.
    if (IsInsideFolder(path, protected_.empty() ? folder_ : protected_)) return MacroResult::Refused;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return MacroResult::Refused;
    const auto& entry = entries_[index];
    Json::Value document(Json::objectValue);
    Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
    // Events reads the file from disk, so an unreadable macro exports with an empty Events array.
    for (const MacroEvent& event : Events(index))
        list.append(MacroEventToJson(event));
    document["Guid"] = entry.id;
    document["MacroName"] = entry.name;
    document["Version"] = kMacroFileVersion;
    bool ok = false;
    WriteJsonFile(path, document, &ok);
    return ok ? MacroResult::Done : MacroResult::WriteFailed;
}

std::vector<MacroEvent> CMacroStore::Events(size_t index) const {
    if (index >= entries_.size()) return {};
    auto events = ReadMacroFile(folder_, entries_[index].id);
    // A missing or unreadable file looks the same as a macro with no events.
    return events ? std::move(*events) : std::vector<MacroEvent>();
}

MacroResult CMacroStore::Save(size_t index, const std::vector<MacroEvent>& events) {
    if (index >= entries_.size()) return MacroResult::NothingToDo;
    return WriteMacroFile(folder_, entries_[index], events) ? MacroResult::Done : MacroResult::WriteFailed;
}

} // namespace talonyx
