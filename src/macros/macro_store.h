#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "macros/macro_files.h"

namespace talonyx {

// What an operation on the macros did. Every failure leaves the list, the files and the entries in
// memory as they were.
enum class MacroResult {
    Done,
    NothingToDo, // no such macro, or an empty path
    ListFull,    // the list holds kMaxMacros macros
    EmptyName,   // rename: the name is only white space
    NameTaken,   // rename: a macro has that name already (ignoring case, itself included)
    NameTooLong, // rename: longer than kMaxMacroNameLength bytes
    WriteFailed, // a file could not be written or removed
    FileLeft,    // remove: the macro is gone from the list but its file could not be removed
    NotAMacro,   // import: the file is not a macro file (see LastImportRefusal)
    Refused,     // export: the target is one of the program's own files
};

// Why a file chosen for import is not taken.
enum class MacroImportRefusal {
    None,
    Unreadable,    // missing, not a regular file, empty or unreadable
    TooLarge,      // larger than kMaxMacroFileSize
    NotJson,       // not JSON with an object at the top
    NoEvents,      // lacks an "Events" array
    BadEvent,      // an element of "Events" is not an event object
    TooManyEvents, // more than kMaxRecordedEvents events
};

// Names are shown in one list row and in the key page's macro choices.
inline constexpr size_t kMaxMacroNameLength = 64;
// A macro file is far below this; an import larger than it is not one.
inline constexpr std::uintmax_t kMaxMacroFileSize = 1u << 20;
// The most events a macro can hold for recording and import.
inline constexpr size_t kMaxRecordedEvents = 4000;

struct ImportedMacro {
    Json::Value document; // null when refused; its events rewritten in the program's own form
    std::vector<MacroEvent> events;
    MacroImportRefusal refusal = MacroImportRefusal::None;
};

// Reads a file chosen for import: a JSON object whose "Events" is an array of at most
// kMaxRecordedEvents objects with a text "Action" and integer "Type" and "Button". Delays are held to
// 0..65535. The file's other members ("MacroName", "Guid", ...) are kept in the document.
ImportedMacro ReadMacroForImport(const std::filesystem::path& path);

// The macro list of one device and the macro files beside it, in the device's user folder. The
// entries in memory follow the list file: each change is written first and taken over only when the
// file is in place. Not thread-safe: the UI thread uses it.
class CMacroStore {
public:
    using IdSource = std::function<std::string()>;
    CMacroStore();
    explicit CMacroStore(IdSource makeId);

    void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Exports never write inside this folder (the program's user data; the macro folder when unset).
    void SetProtectedFolder(const std::filesystem::path& folder) { protected_ = folder; }

    // Reads the list file; a missing or unreadable one is an empty list.
    void Load();
    const std::vector<MacroListEntry>& Entries() const { return entries_; }
    std::vector<std::string> Names() const;
    size_t Count() const { return entries_.size(); }

    // Appends "macro_<n>" with a new id; it has no file until its first save.
    MacroResult Add();
    MacroResult Rename(size_t index, const std::string& name);
    // Removes the entry and then its file. When the file cannot be removed the entry is gone all the
    // same (the list is what names macros) and FileLeft tells the caller.
    MacroResult Remove(size_t index);
    // Adds a macro holding the events of the file at `path`, under a new name and id. The file's own
    // "MacroName" stays in the copy until the macro is saved.
    MacroResult Import(const std::filesystem::path& path);
    MacroImportRefusal LastImportRefusal() const { return importRefusal_; }
    // Writes macro `index` (an empty macro when it has no file yet) to `path`.
    MacroResult Export(size_t index, const std::filesystem::path& path) const;

    // The events of macro `index`; empty for a macro without a readable file.
    std::vector<MacroEvent> Events(size_t index) const;
    MacroResult Save(size_t index, const std::vector<MacroEvent>& events);
    std::filesystem::path FileOf(size_t index) const;

private:
    std::string NewId() const;

    IdSource makeId_;
    std::filesystem::path folder_;
    std::filesystem::path protected_;
    std::vector<MacroListEntry> entries_;
    MacroImportRefusal importRefusal_ = MacroImportRefusal::None;
};

} // namespace talonyx
