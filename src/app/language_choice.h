#pragma once
#include <filesystem>

#include <QString>

#include "platform/settings_store.h"

namespace talonyx {

// The user's language: the list of languages in DefaultData/Language.config, the id remembered in
// the settings store under "LANGUAGE", and the language file loaded into the UI layer.
class LanguageChoice {
public:
    // The id compared when the store remembers none; no language of ours has it, so a first start
    // takes the first language of the list.
    static constexpr int kUnsetLanguageId = 0x208;
    static constexpr char kStoreValue[] = "LANGUAGE";

    // An empty `languageConfig` means DefaultData/Language.config of the program.
    explicit LanguageChoice(SettingsStore& store, std::filesystem::path languageConfig = {});

    // The position in the language list of the remembered id (0 when anything is missing).
    int ReadLanguageIndex() const;
    // Loads the language at `index`, re-translates every open window, remembers its id and returns
    // true; does nothing and returns false when `index` is the current one or not in the list.
    bool ApplyLanguage(int index);
    int CurrentIndex() const { return current_; }
    const std::filesystem::path& ConfigPath() const { return config_; }

    // Whether a switch between these indexes replaces the font set (-1: no language yet).
    static bool FontSetChanges(int from, int to);
    // The face of every numbered font: one face with Chinese coverage serves all languages.
    static QString InterfaceFace();

private:
    SettingsStore& store_;
    std::filesystem::path config_;
    int current_ = -1;
};

} // namespace talonyx
