/*
 * Scans every .ui layout under the skin folder for text ids, adds the ids listed in two JSON
 * files, and checks that each id has a text in every language that Language.config names. It also
 * checks that all language files hold the same ids, and that the id pattern accepts ids and
 * rejects ordinary words. Layout and language reading report problems through non-fatal
 * expectations, so one bad file does not hide the others.
 */
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <json/reader.h>

#include "app/language_list.h"
#include "app_test_support.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

// Every text id a layout shows must have a text in every language the program offers; a missing one
// shows the bare id to the user, and nothing at run time reports it.
namespace talonyx::test {
namespace {

// Properties that always name a text id, and shown texts that are ids when they look like one.
const std::set<std::string> kIdProperties{"textid", "titleid", "tooltipid", "placeholderid"};
// Values of these properties count only when LooksLikeId accepts them, so plain words such as "OK"
// are skipped.
const std::set<std::string> kTextProperties{"text", "title", "toolTip", "placeholderText", "windowTitle"};

bool LooksLikeId(const std::string& text) {
    // A lowercase letter, then lowercase letters or digits, then at least one underscore group
    // whose letters may be upper case. "keyboard_key_A" passes, while "profile" (no underscore)
    // and "Delete_this" (capital first letter) fail.
    static const std::regex id("[a-z][a-z0-9]*(_[A-Za-z0-9]+)+");
    return std::regex_match(text, id);
}

// Text id → the layouts that use it.
std::map<std::string, std::set<std::string>> LayoutTextIds() {
    std::map<std::string, std::set<std::string>> ids;
    // Device pages and composite controls live in subfolders.
    const std::filesystem::path skin = SourceFolder("skin");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(skin)) {
        if (entry.path().extension() != ".ui") continue;
        // The path relative to the skin folder names the layout in messages and in the usage map.
        const std::string layout = entry.path().lexically_relative(skin).string();
        QFile file(QString::fromStdString(entry.path().string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << layout;
        QXmlStreamReader xml(&file);
        std::string property;
        while (!xml.atEnd()) {
            xml.readNext();
            // The property name holds until that property ends, so a string outside any property
            // has an empty name and matches neither set.
            if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
                property = xml.attributes().value(QLatin1String("name")).toString().toStdString();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("string")) {
                const std::string text = xml.readElementText().toStdString();
                // For id properties any non-empty string is an id.
                if ((kIdProperties.count(property) && !text.empty()) ||
                    (kTextProperties.count(property) && LooksLikeId(text))) {
                    ids[text].insert(layout);
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("property")) {
                property.clear();
            }
        }
        // A malformed layout is reported by name, but the ids read before the error are still
        // kept.
        EXPECT_FALSE(xml.hasError()) << layout << ": " << xml.errorString().toStdString();
    }
    return ids;
}

// Ids the program shows from code, listed by the developers of those windows: an object of language
// code → {id → text}, an object of id → text, or an array of ids. A list not written yet is no fault.
std::set<std::string> ListedIds(const std::filesystem::path& file) {
    std::set<std::string> ids;
    // A missing list yields no ids.
    if (!std::filesystem::exists(file)) return ids;
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(ReadWholeFile(file));
    // A parse failure is reported, and the loops then work on whatever document holds.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &document, &errors)) << file << ": " << errors;
    // For a non-array document this iterates an empty array. Non-string elements are skipped.
    for (const Json::Value& id : document.isArray() ? document : Json::Value(Json::arrayValue)) {
        if (id.isString()) ids.insert(id.asString());
    }
    if (!document.isObject()) return ids;
    for (const std::string& member : document.getMemberNames()) {
        // A member whose value is an object is a language code whose members are the ids. Any
        // other member is itself an id: {"en": {"a_b": "x"}, "c_d": "y"} gives a_b and c_d.
        if (!document[member].isObject()) {
            ids.insert(member);
            continue;
        }
        for (const std::string& id : document[member].getMemberNames())
            ids.insert(id);
    }
    return ids;
}

struct Language {
    std::string file;
    std::set<std::string> ids;
};

std::vector<Language> ProgramLanguages() {
    std::string error;
    const auto list = ReadLanguageList(SourceFolder("DefaultData") / "Language.config", error);
    EXPECT_TRUE(list.has_value()) << error;
    std::vector<Language> languages;
    // Without a list no languages are returned, and the coverage test stops at its non-empty
    // assertion.
    if (!list) return languages;
    std::set<int> seenIds;
    for (const LanguageEntry& entry : *list) {
        EXPECT_TRUE(entry.id.has_value()) << entry.file;
        EXPECT_FALSE(entry.name.empty()) << entry.file;
        if (entry.id) {
            // An id seen before makes insert return false.
            EXPECT_TRUE(seenIds.insert(*entry.id).second) << "id " << *entry.id << " twice";
        }
        const Json::Value texts = ReadJsonFile(SourceFolder("DefaultData") / entry.file);
        EXPECT_TRUE(texts.isObject()) << entry.file << " is missing or not a JSON object";
        Language language{entry.file, {}};
        for (const std::string& id : texts.getMemberNames()) {
            // Every text must be a non-empty string. The id is kept either way, so the coverage
            // checks still run.
            EXPECT_TRUE(texts[id].isString() && !texts[id].asString().empty()) << entry.file << ": " << id;
            language.ids.insert(id);
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

TEST(TextIdCoverage, EveryIdShownHasATextInEveryLanguage) {
    const std::vector<Language> languages = ProgramLanguages();
    ASSERT_FALSE(languages.empty());
    std::map<std::string, std::set<std::string>> used = LayoutTextIds();
    EXPECT_FALSE(used.empty()) << "no text ids found in the layouts";
    for (const char* list : {"skin/text_ids_shell.json", "DefaultData/text_ids_profiles.json"}) {
        const std::filesystem::path file = SourceFolder("") / list;
        for (const std::string& id : ListedIds(file))
            used[id].insert(file.filename().string());
    }
    for (const Language& language : languages) {
        for (const auto& [id, users] : used) {
            EXPECT_TRUE(language.ids.count(id))
                << language.file << " has no text for \"" << id << "\" (used by " << *users.begin() << ")";
        }
    }
}

TEST(TextIdCoverage, AllLanguagesHaveTheSameIds) {
    const std::vector<Language> languages = ProgramLanguages();
    // Each language is compared with the first one in both directions. With zero or one language
    // nothing is checked.
    for (size_t i = 1; i < languages.size(); ++i) {
        for (const std::string& id : languages[0].ids)
            EXPECT_TRUE(languages[i].ids.count(id)) << languages[i].file << " lacks " << id;
        for (const std::string& id : languages[i].ids)
            EXPECT_TRUE(languages[0].ids.count(id)) << languages[0].file << " lacks " << id;
    }
}

TEST(TextIdCoverage, IdPatternTellsIdsFromWords) {
    for (const char* id : {"message_text_2", "keyboard_key_A", "msg_confirm_text"})
        EXPECT_TRUE(LooksLikeId(id)) << id;
    for (const char* word : {"OK", "Cancel", "500 Hz", "TALONYX", "✕", "profile", "Delete_this"})
        EXPECT_FALSE(LooksLikeId(word)) << word;
}

} // namespace
} // namespace talonyx::test
