#pragma once
#include <json/reader.h>
#include <json/value.h>
#include <memory>
#include <stdexcept>
#include <string>

#include "profiles/basic_profile_data.h"
#include "support/temp_dir.h"

namespace talonyx::test {

// JSON text of a test case as a value (comments allowed); throws on a typo in the test itself.
inline Json::Value Parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        throw std::invalid_argument("bad test JSON: " + errors + text);
    return value;
}

// Writes a profile file holding `settings` as "Device"[0] and loads it into `doc`.
inline void LoadSettings(const TempDir& dir, CBasicProfiledata& doc, const std::string& settings) {
    const auto file = dir.Write("profile.Json", "{\"Device\": [" + settings + "]}");
    doc.Load(file);
}

} // namespace talonyx::test
