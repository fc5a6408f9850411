/*
 * Keeps one process-wide table that maps text ids to texts, filled from a JSON object file. Each
 * Load or Clear replaces the whole table and then emits LanguageChanged, so listeners read their
 * texts again through Find or Translate.
 */
#include "ui/language.h"

#include "profiles/json_file.h"
#include "ui/resources.h"

namespace talonyx {

CLanguage& CLanguage::Instance() {
    static CLanguage language;
    return language;
}

bool CLanguage::Load(const std::filesystem::path& file) {
    // The table is cleared before reading, so a failed or partial file never leaves texts of the
    // previous language behind.
    texts_.clear();
    const Json::Value document = ReadJsonFile(file);
    const bool ok = document.isObject();
    if (!ok) {
        qCWarning(lcUi).noquote() << QStringLiteral("language file %1 is missing or not a JSON object")
                                         .arg(QString::fromStdString(file.string()));
    } else {
        for (const std::string& id : document.getMemberNames()) {
            const Json::Value& text = document[id];
            if (!text.isString()) {
                qCWarning(lcUi).noquote()
                    << QStringLiteral("language file %1: text %2 is not a string")
                           .arg(QString::fromStdString(file.string()), QString::fromStdString(id));
                continue;
            }
            texts_[QString::fromStdString(id)] = QString::fromStdString(text.asString());
        }
    }
    // The signal is emitted even when loading failed, so open windows stop showing the old
    // language.
    ReloadTexts();
    return ok;
}

void CLanguage::Clear() {
    texts_.clear();
    ReloadTexts();
}

std::optional<QString> CLanguage::Find(const QString& id) const {
    auto it = texts_.find(id);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

QString CLanguage::Translate(const QString& id) const {
    // An id that is not in the table comes back unchanged.
    return Find(id).value_or(id);
}

void CLanguage::ReloadTexts() {
    emit LanguageChanged();
}

} // namespace talonyx
