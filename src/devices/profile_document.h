#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "devices/effect_code_list.h"
#include "profiles/profile_records.h"

namespace talonyx {

class CBasicProfiledata;
class CTirevaleUSBDevice;

// What the devices with a profile document (keyboard, mouse, mouse pad, headset) share: where the
// model's own files come from, its row of the effect list, and loading, restoring and saving the
// document.

// The program's DefaultData folder unless `chosen` names another.
std::filesystem::path ModelDataFolder(const std::filesystem::path& chosen);
// The model's default document in `dataFolder`; empty when the model has none.
std::filesystem::path ModelDefaultDocumentIn(const CTirevaleUSBDevice& device,
                                             const std::filesystem::path& dataFolder);

struct EffectLists {
    std::vector<uint8_t> codes;
    std::vector<EffectEntry> names;
};
// The model's row of the effect list in `dataFolder`.
EffectLists ReadEffectLists(const CTirevaleUSBDevice& device, const std::filesystem::path& dataFolder);

// The document's profile, default and configuration paths, and where its custom effects start.
void SetDocumentPaths(CBasicProfiledata& profile, const CTirevaleUSBDevice& device,
                      const std::filesystem::path& defaultDocument, size_t builtInEffects);
// The data files and paths again, then the profile's document; false (nothing taken) when it cannot be
// read.
bool LoadProfileDocument(CTirevaleUSBDevice& device, CBasicProfiledata& profile);
// The data files and paths again, then `defaults` in place of the profile's document; false (nothing
// taken) when there is no default or no profile.
bool LoadDefaultDocument(CTirevaleUSBDevice& device, CBasicProfiledata& profile,
                         const std::filesystem::path& defaults);
// The lighting state into the loaded document, which is written; nothing without a document.
void SaveProfileDocument(CBasicProfiledata& profile, const LightInfo& light);

} // namespace talonyx
