#pragma once
#include <filesystem>
#include <map>
#include <optional>

#include <QObject>
#include <QString>

namespace talonyx {

// The texts of the current language: a JSON object of text id → text. Loading a file makes every
// open window show the new texts.
class CLanguage : public QObject {
    Q_OBJECT
public:
    static CLanguage& Instance();

    // False (with a warning) when the file is missing, is not JSON or is not an object; the texts
    // are then empty, so every control falls back to the text of its layout. Members whose value
    // is not a string are skipped.
    bool Load(const std::filesystem::path& file);
    void Clear();

    void SetLanguageName(const QString& name) { name_ = name; }
    const QString& LanguageName() const { return name_; }

    std::optional<QString> Find(const QString& id) const;
    // The text, or the id itself when the language has none.
    QString Translate(const QString& id) const;

    // Makes every open window show the current texts again.
    void ReloadTexts();

signals:
    void LanguageChanged();

private:
    std::map<QString, QString> texts_;
    QString name_;
};

} // namespace talonyx
