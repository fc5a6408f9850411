// The keyboard's profile document and the files beside it: loading, defaults, macros, effect codes.
#include <system_error>

#include "devices/effect_code_list.h"
#include "devices/keyboard_device.h"
#include "devices/keyboard_key_table.h"
#include "devices/profile_document.h"
#include "macros/macro_files.h"
#include "platform/folders.h"
#include "profiles/json_file.h"

namespace talonyx {

std::filesystem::path CTirevaleKeyboardDevice::DataFolder() const {
    return ModelDataFolder(dataFolder_);
}

std::filesystem::path CTirevaleKeyboardDevice::DefaultDocument() const {
    return ModelDefaultDocumentIn(*this, DataFolder());
}

// Passes the number of effect codes now loaded, which is 0 until ReloadDataFiles has filled
// effectCodes_.
void CTirevaleKeyboardDevice::SetProfilePaths() {
    SetDocumentPaths(profile_, *this, DefaultDocument(), effectCodes_.size());
}

std::filesystem::path CTirevaleKeyboardDevice::GetProfilePath() const {
    return ProfileDocumentPath();
}

void CTirevaleKeyboardDevice::ReloadDataFiles() {
    auto [codes, names] = ReadEffectLists(*this, DataFolder());
    effectCodes_ = std::move(codes);
    effectNames_ = std::move(names);
}

void CTirevaleKeyboardDevice::TakeDocument() {
    assignments_ = profile_.GetKeyList();
    ApplyLighting();
    system_ = profile_.GetKeyboardSystem();
}

int CTirevaleKeyboardDevice::LoadProfile() {
    // A failed load leaves the key list, lighting and system values of the previous document in
    // place.
    if (!LoadProfileDocument(*this, profile_)) return 0;
    TakeDocument();
    return 1;
}

int CTirevaleKeyboardDevice::ApplyLighting() {
    // Without a document the state stays what it is.
    if (!DocumentLoaded()) return 0;
    const LightInfo light = profile_.GetLightInfo();
    // The custom colour effect shows the selected group's colours.
    const auto colours =
        profile_.GetCustomColours(light.customGroup, CKeyboardProfiledata::kMaxColoursPerGroup);
    std::vector<uint32_t> packed(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        packed[i] = colours[i].red | colours[i].green << 8 | colours[i].blue << 16 | 0xFFu << 24;
    Engine().SetCustomColours(std::move(packed));
    const AudioLightInfo audio = profile_.GetAudioLightInfo();
    // The base keeps the packed three-value form, the same form SetColourSelection receives from
    // the page, while the engine takes the unpacked settings.
    const auto selection = PackAudioLightInfo(audio);
    CTirevaleUSBDevice::SetColourSelection(selection[0], selection[1], selection[2]);
    Engine().SetAudioColours(audio);
    StoreLightState(light);
    return 1;
}

void CTirevaleKeyboardDevice::SetColourSelection(int a, int b, int c) {
    // The reverse of ApplyLighting's audio path: the packed values go to the base, their unpacked
    // form to the engine and, only with a document loaded, into it unsaved; the lighting thread is
    // then woken.
    CTirevaleUSBDevice::SetColourSelection(a, b, c);
    const AudioLightInfo audio = UnpackAudioLightInfo(a, b, c);
    Engine().SetAudioColours(audio);
    if (DocumentLoaded()) profile_.SetAudioLightInfo(audio);
    WakeLighting();
}

void CTirevaleKeyboardDevice::FeedAudioSpectrum(std::span<const int32_t> values, int /*count*/) {
    Engine().FeedAudioSpectrum(values);
}

void CTirevaleKeyboardDevice::FeedAudioLevels(std::span<const int32_t> values, int /*count*/) {
    Engine().FeedAudioLevels(values);
    // Only effect 30 draws with the external colour, so only then does a new level need a fresh
    // frame.
    if (CurrentEffect() == 30) WakeLighting();
}

void CTirevaleKeyboardDevice::RestoreDefaults() {
    // When the default document cannot be loaded, the profile, lighting state and page stay
    // untouched.
    if (!LoadDefaultDocument(*this, profile_, DefaultDocument())) return;
    TakeDocument();
    profile_.Save();
    RefreshPage();
}

// The lighting state the page changed goes into the document with it.
void CTirevaleKeyboardDevice::SaveProfile() {
    SaveProfileDocument(profile_, CurrentLight());
}

void CTirevaleKeyboardDevice::RefreshPage() {
    DevicePageBinding* page = PageBinding();
    if (!page) return;
    std::vector<KeyFunctionView> keys;
    const auto& defaults = KeyboardPositionDefaults();
    // Index p is a key position; the loop stops at the shorter of the assignment list and the
    // position defaults, and positions without a key button are left out.
    for (size_t p = 0; p < assignments_.size() && p < defaults.size(); ++p) {
        if (const auto button = KeyButton(static_cast<int>(p)))
            keys.push_back({*button, defaults[p], assignments_[p].code});
    }
    page->ShowKeyFunctions(keys, MacroNames());
    ShowKeyAvailability();
    page->ShowLighting(Kind(), effectNames_, CurrentLight());
    page->Refresh();
}

std::vector<std::string> CTirevaleKeyboardDevice::MacroNames() const {
    const auto folder = UserFolderPath();
    // Without a user folder there is no macro list, so no names.
    if (folder.empty()) return {};
    std::vector<std::string> names;
    for (auto& entry : MacroListEntries(ReadJsonFile(folder / kMacroListFileName)))
        names.push_back(std::move(entry.name));
    return names;
}

std::optional<size_t> CTirevaleKeyboardDevice::MacroCount() const {
    const auto folder = UserFolderPath();
    // No user folder also counts as an unknown count, not as zero macros.
    if (folder.empty()) return std::nullopt;
    return MacroListCount(folder);
}

std::vector<int> CTirevaleKeyboardDevice::CollectUsedMacros() {
    // With the count unknown, 0 is used, so no assignment names an existing macro and the list
    // comes back empty.
    return UsedMacrosInSlotOrder(maps_, assignments_, MacroCount().value_or(0));
}

void CTirevaleKeyboardDevice::DropDanglingMacros() {
    ReloadDataFiles();
    // An unreadable list says nothing about which macros exist; dropping them all would lose the
    // user's assignments.
    const auto count = MacroCount();
    // The document and page change only when some assignment was restored.
    if (!count || !RestoreDanglingMacroDefaults(assignments_, *count)) return;
    if (DocumentLoaded()) profile_.SetKeyList(assignments_);
    RefreshPage();
}

void CTirevaleKeyboardDevice::SetUpPage() {
    if (!PageBinding()) return;
    PageBinding()->SetUpMacroEditor(UserFolderPath());
    PageBinding()->SetUpKeyEditor(kKindKeyboard, MacroNames());
}

void CTirevaleKeyboardDevice::SelectKey(int row) {
    if (row < 0 || static_cast<size_t>(row) >= kKeyboardPositions) return;
    // A position whose key this keyboard does not have (or that cannot be told) takes no assignment.
    if (tableKeys_ > 0 && maps_.keys[static_cast<size_t>(row)] == PositionMaps::kNone) return;
    CTirevaleUSBDevice::SelectKey(row);
    if (const auto record = SelectedAssignment(); record && PageBinding())
        PageBinding()->ShowKeyAssignment(*record, MacroNames());
}

void CTirevaleKeyboardDevice::StoreKeyAssignment(const KeyAssignmentRecord& record) {
    const int row = SelectedKey();
    // With no selection, or one past the key list, the record is dropped; a stored record goes
    // into the document unsaved.
    if (row < 0 || static_cast<size_t>(row) >= assignments_.size()) return;
    assignments_[static_cast<size_t>(row)] = record;
    if (DocumentLoaded()) profile_.SetKeyList(assignments_);
    RefreshPage();
}

std::optional<KeyAssignmentRecord> CTirevaleKeyboardDevice::SelectedAssignment() const {
    const int row = SelectedKey();
    if (row < 0 || static_cast<size_t>(row) >= assignments_.size()) return std::nullopt;
    return assignments_[static_cast<size_t>(row)];
}

} // namespace talonyx
