#pragma once
#include <filesystem>

#include "platform/settings_store.h"

namespace talonyx {

// The user's language: the list of languages in DefaultData/Language.config, the id remembered in
// the settings store under "LANGUAGE", and the language file loaded into the UI layer.
class LanguageChoice {
public:
    explicit LanguageChoice(SettingsStore& store, std::filesystem::path languageConfig = {});

    // The position in the language list of the remembered id (0 when anything is missing).
    int ReadLanguageIndex() const;
    // Loads the language at `index`, re-translates every open window, remembers its id and returns
    // true; does nothing and returns false when `index` is the current one.
    bool ApplyLanguage(int index);
    int CurrentIndex() const { return current_; }

private:
    SettingsStore& store_;
    std::filesystem::path config_;
    int current_ = -1;
};

} // namespace talonyx
