#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace talonyx {

// Per-user settings of the program (the remembered language and the like), kept in
// ConfigFolder()/settings.ini. Values are written through at once; the file is replaced in one step.
class SettingsStore {
public:
    SettingsStore();                                           // the user's store
    explicit SettingsStore(const std::filesystem::path& file); // a store in a file of the caller's choice
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::optional<std::string> GetString(const std::string& name) const;
    std::optional<int> GetInt(const std::string& name) const;
    // False when the value could not be stored.
    bool SetString(const std::string& name, const std::string& value);
    bool SetInt(const std::string& name, int value);
    void Remove(const std::string& name);

private:
    bool Sync();
    std::unique_ptr<QSettings> settings_;
};

} // namespace talonyx
