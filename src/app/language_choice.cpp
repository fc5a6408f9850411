#include "app/language_choice.h"

// Placeholder until the language choice lands.
namespace talonyx {

LanguageChoice::LanguageChoice(SettingsStore& store, std::filesystem::path languageConfig)
    : store_(store), config_(std::move(languageConfig)) {}

int LanguageChoice::ReadLanguageIndex() const {
    return 0;
}

bool LanguageChoice::ApplyLanguage(int index) {
    if (index == current_) return false;
    current_ = index;
    return true;
}

} // namespace talonyx
