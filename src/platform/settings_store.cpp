#include "platform/settings_store.h"

#include <QSettings>

#include "platform/folders.h"

namespace talonyx {
namespace {

QString Key(const std::string& name) {
    return QString::fromStdString(name);
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(ConfigFolder() / "settings.ini") {}

SettingsStore::SettingsStore(const std::filesystem::path& file)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

std::optional<std::string> SettingsStore::GetString(const std::string& name) const {
    const QVariant value = settings_->value(Key(name));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

std::optional<int> SettingsStore::GetInt(const std::string& name) const {
    const QVariant value = settings_->value(Key(name));
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

bool SettingsStore::SetString(const std::string& name, const std::string& value) {
    settings_->setValue(Key(name), QString::fromStdString(value));
    return Sync();
}

bool SettingsStore::SetInt(const std::string& name, int value) {
    settings_->setValue(Key(name), value);
    return Sync();
}

void SettingsStore::Remove(const std::string& name) {
    settings_->remove(Key(name));
    Sync();
}

bool SettingsStore::Sync() {
    // QSettings writes through a temporary file and renames it, so a crash keeps the old file.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace talonyx
