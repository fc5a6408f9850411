/*
 * Helpers shared by the devices that keep a profile document: they find where a model's data files
 * lie, read its row of the effect list, point a CBasicProfiledata at its documents, and load or
 * save that document. Both load functions refresh the device's data files and profile paths before
 * reading, so the path used is the one derived from the current names.
 */
#include "devices/profile_document.h"

#include <algorithm>

#include "devices/usb_device.h"
#include "platform/folders.h"
#include "profiles/basic_profile_data.h"
#include "profiles/json_file.h"

namespace talonyx {

std::filesystem::path ModelDataFolder(const std::filesystem::path& chosen) {
    return chosen.empty() ? DefaultDataFolder() : chosen;
}

std::filesystem::path ModelDefaultDocumentIn(const CTirevaleUSBDevice& device,
                                             const std::filesystem::path& dataFolder) {
    const auto path = device.DefaultDocumentPath();
    // Only the file name of the device's default path is kept and placed in dataFolder; an empty
    // path stays empty.
    return path.empty() ? path : dataFolder / path.filename();
}

EffectLists ReadEffectLists(const CTirevaleUSBDevice& device, const std::filesystem::path& dataFolder) {
    // A negative lighting data index reads row 0.
    const auto row = static_cast<Json::ArrayIndex>(std::max(device.GetLightingDataIndex(), 0));
    const Json::Value document = ReadJsonFile(dataFolder / kEffectListFileName);
    return {EffectCodeList(document, row), EffectNameList(document, row)};
}

void SetDocumentPaths(CBasicProfiledata& profile, const CTirevaleUSBDevice& device,
                      const std::filesystem::path& defaultDocument, size_t builtInEffects) {
    profile.SetProfilePath(device.ProfileDocumentPath());
    profile.SetDefaultPath(defaultDocument);
    profile.SetConfigPath(device.ConfigurationDocumentPath());
    profile.SetCustomEffectOrigin(device.GetLightingDataIndex(), static_cast<int32_t>(builtInEffects));
}

bool LoadProfileDocument(CTirevaleUSBDevice& device, CBasicProfiledata& profile) {
    device.ReloadDataFiles();
    device.SetProfilePaths();
    const auto path = device.ProfileDocumentPath();
    return !path.empty() && !profile.Load(path).isNull();
}

bool LoadDefaultDocument(CTirevaleUSBDevice& device, CBasicProfiledata& profile,
                         const std::filesystem::path& defaults) {
    device.ReloadDataFiles();
    device.SetProfilePaths();
    // The profile's own path must be set as well, even though only the defaults file is read.
    return !defaults.empty() && !device.ProfileDocumentPath().empty() && !profile.Load(defaults).isNull();
}

void SaveProfileDocument(CBasicProfiledata& profile, const LightInfo& light) {
    // Without a loaded object document nothing is written, so a failed load never leads to saving
    // light state into an empty document.
    if (!profile.CurrentDocument().isObject()) return;
    profile.SetLightInfo(light);
    profile.Save();
}

} // namespace talonyx
