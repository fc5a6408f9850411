// A language list and a language file, both from the input (split at "\n#####\n"), read as the program
// reads them at start and at a language switch.
//
// Invariants: reading changes no file; the list keeps one entry per row, in place, and the lookup by
// id finds the first row with it; a language file loads exactly when it is a JSON object, then every
// text it holds is found (the last one where two ids read the same), an unknown id translates to
// itself, and a file that cannot be loaded afterwards leaves no text of the earlier one behind.
#include <cstddef>
#include <cstdint>
#include <map>

#include <QLoggingCategory>

#include "app/language_list.h"
#include "fuzz_support.h"
#include "profiles/json_file.h"
#include "ui/language.h"

namespace {

using namespace talonyx;
namespace fs = std::filesystem;

void CheckList(const fs::path& file) {
    std::string error;
    const auto list = ReadLanguageList(file, error);
    const Json::Value document = ReadJsonFile(file);
    const bool hasRows = document.isObject() && document["Language"].isArray();
    fuzz::Check(list.has_value() == hasRows, "a list is read exactly when it has a \"Language\" array");
    fuzz::Check(list.has_value() == error.empty(), "a list that cannot be read says why");
    if (!list) return;
    fuzz::Check(list->size() == document["Language"].size(), "every row keeps its place");
    for (size_t i = 0; i < list->size(); ++i) {
        const LanguageEntry& entry = (*list)[i];
        fuzz::Check(entry.name.empty() || !entry.text.empty(), "a named language has a text to show");
        if (!entry.id) continue;
        const auto found = FindLanguageIndex(*list, *entry.id);
        fuzz::Check(found && *found >= 0 && static_cast<size_t>(*found) <= i &&
                        (*list)[*found].id == entry.id,
                    "an id leads to the first row that has it");
    }
}

void CheckLanguage(const fs::path& file) {
    CLanguage& language = CLanguage::Instance();
    const Json::Value document = ReadJsonFile(file);
    const bool loaded = language.Load(file);
    fuzz::Check(loaded == document.isObject(), "a language file loads exactly when it is a JSON object");
    std::map<QString, QString> texts; // what the file says, the last member winning as in the loader
    if (loaded)
        for (const std::string& id : document.getMemberNames())
            if (document[id].isString())
                texts[QString::fromStdString(id)] = QString::fromStdString(document[id].asString());
    for (const auto& [id, text] : texts)
        fuzz::Check(language.Find(id) == text, "every text of the file is found");
    const QString unknown = QStringLiteral("\x01 no text has this id");
    if (!texts.contains(unknown)) fuzz::Check(language.Translate(unknown) == unknown, "an unknown id stays");

    fuzz::Check(!language.Load(file.parent_path() / "missing.json"), "a missing file does not load");
    for (const auto& entry : texts)
        fuzz::Check(!language.Find(entry.first), "no text outlives its file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLoggingCategory::setFilterRules(QStringLiteral("talonyx.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [listBytes, languageBytes] = fuzz::SplitInput({reinterpret_cast<const char*>(data), size});
    const fs::path folder = fuzz::FreshFolder("language");
    fuzz::WriteBytes(folder / "Language.config", listBytes);
    fuzz::WriteBytes(folder / "English.json", languageBytes);
    const auto before = fuzz::Snapshot(folder);
    CheckList(folder / "Language.config");
    CheckLanguage(folder / "English.json");
    fuzz::Check(fuzz::Snapshot(folder) == before, "reading changes no file");
    return 0;
}
