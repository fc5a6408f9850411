// The mouse's profile document and the files beside it: loading, defaults, macros, the page's values.
#include "devices/effect_code_list.h"
#include "devices/keyboard_key_table.h"
#include "devices/mouse_device.h"
#include "devices/profile_document.h"
#include "devices/shooting_files.h"
#include "macros/macro_files.h"
#include "platform/folders.h"
#include "profiles/json_file.h"

namespace talonyx {

// ModelDataFolder works from the folder given to SetDefaultDataFolder, which is empty when it was
// never set.
std::filesystem::path CTirevaleMouseDevice::DataFolder() const {
    return ModelDataFolder(dataFolder_);
}

std::filesystem::path CTirevaleMouseDevice::DefaultDocument() const {
    return ModelDefaultDocumentIn(*this, DataFolder());
}

void CTirevaleMouseDevice::SetProfilePaths() {
    // The effect-code count goes with the paths. Before ReloadDataFiles has filled the list, that
    // count is 0.
    SetDocumentPaths(profile_, *this, DefaultDocument(), effectCodes_.size());
}

void CTirevaleMouseDevice::ReloadDataFiles() {
    // Both lists are replaced from the same read, so codes and names always come from one data
    // folder.
    auto [codes, names] = ReadEffectLists(*this, DataFolder());
    effectCodes_ = std::move(codes);
    effectNames_ = std::move(names);
}

// Copies the document's key list, stages, active stage and system values into the members that the
// page and the writes read, then pushes its lighting into the lighting state.
void CTirevaleMouseDevice::TakeDocument() {
    assignments_ = profile_.GetKeyList();
    stages_ = profile_.GetDpiStages();
    activeStage_ = profile_.GetActiveStage();
    system_ = profile_.GetMouseSystem();
    ApplyLighting();
}

int CTirevaleMouseDevice::LoadProfile() {
    // On 0 the members keep their old values; 1 comes only after they were taken from the loaded
    // document.
    if (!LoadProfileDocument(*this, profile_)) return 0;
    TakeDocument();
    return 1;
}

int CTirevaleMouseDevice::ApplyLighting() {
    // Without a loaded document, the current lighting state stays as it is.
    if (!DocumentLoaded()) return 0;
    StoreLightState(profile_.GetLightInfo());
    return 1;
}

void CTirevaleMouseDevice::RestoreDefaults() {
    // If the default document fails to load, the profile, its file and the page all stay
    // untouched.
    if (!LoadDefaultDocument(*this, profile_, DefaultDocument())) return;
    TakeDocument();
    profile_.Save();
    RefreshPage();
}

void CTirevaleMouseDevice::SaveProfile() {
    SaveProfileDocument(profile_, CurrentLight());
}

void CTirevaleMouseDevice::RefreshPage() {
    // A stage the mouse reported by itself is taken first, so the page shows it.
    TakeNotifiedStage();
    DevicePageBinding* page = PageBinding();
    if (!page) return;
    std::vector<KeyFunctionView> keys;
    // Rows beyond either the key list or the standard functions are skipped, and a row that
    // KeyButton cannot place gets no entry.
    for (size_t row = 0; row < assignments_.size() && row < kMouseStandardFunctions; ++row)
        if (const auto button = KeyButton(static_cast<int>(row)))
            keys.push_back({*button, kMouseStandardCodes[row], assignments_[row].code});
    page->ShowKeyFunctions(keys, MacroNames());
    // A function no button of this mouse carries cannot be given another.
    for (size_t row = 0; row < kMouseStandardFunctions; ++row)
        if (const auto button = KeyButton(static_cast<int>(row)))
            page->EnableButton(*button, buttons_ == 0 || map_[row] != kNoButton);
    page->ShowMouseSettings({scale_, stages_, activeStage_, system_.reportRate, system_});
    page->ShowLighting(Kind(), effectNames_, CurrentLight());
    page->Refresh();
}

std::vector<std::string> CTirevaleMouseDevice::MacroNames() const {
    const auto folder = UserFolderPath();
    // Without a user folder there is no macro list, so the page gets no names.
    if (folder.empty()) return {};
    std::vector<std::string> names;
    for (auto& entry : ReadMacroList(folder))
        names.push_back(std::move(entry.name));
    return names;
}

std::optional<size_t> CTirevaleMouseDevice::MacroCount() const {
    const auto folder = UserFolderPath();
    return folder.empty() ? std::nullopt : MacroListCount(folder);
}

void CTirevaleMouseDevice::DropDanglingMacros() {
    ReloadDataFiles();
    // An unreadable list says nothing about which macros exist.
    const auto count = MacroCount();
    // Nothing changes when the count is missing or when RestoreDanglingMacroDefaults returns
    // false. The corrected list reaches a loaded document but is not saved.
    if (!count || !RestoreDanglingMacroDefaults(assignments_, *count)) return;
    if (DocumentLoaded()) profile_.SetKeyList(assignments_);
    RefreshPage();
}

void CTirevaleMouseDevice::SetUpPage() {
    // The shooting editor is set up only when the user folder is known.
    if (!PageBinding()) return;
    PageBinding()->SetUpMacroEditor(UserFolderPath());
    PageBinding()->SetUpKeyEditor(kKindMouse, MacroNames());
    if (const auto folder = UserFolderPath(); !folder.empty())
        PageBinding()->SetUpShooting(folder, DataFolder());
}

void CTirevaleMouseDevice::SelectKey(int row) {
    // A row whose function no button carries is refused once a table has been read. This matches
    // the buttons that RefreshPage disables.
    if (row < 0 || static_cast<size_t>(row) >= kMouseStandardFunctions) return;
    if (buttons_ > 0 && map_[static_cast<size_t>(row)] == kNoButton) return;
    CTirevaleUSBDevice::SelectKey(row);
    // Nothing is shown unless the selected row has an assignment; for example, row 3 shows nothing
    // with only two assignments.
    if (const auto record = SelectedAssignment(); record && PageBinding())
        PageBinding()->ShowKeyAssignment(*record, MacroNames());
}

void CTirevaleMouseDevice::StoreKeyAssignment(const KeyAssignmentRecord& record) {
    const int row = SelectedKey();
    // A selection outside the key list stores nothing. A stored record goes to the members and a
    // loaded document, but is neither saved nor written to the mouse.
    if (row < 0 || static_cast<size_t>(row) >= assignments_.size()) return;
    assignments_[static_cast<size_t>(row)] = record;
    if (DocumentLoaded()) profile_.SetKeyList(assignments_);
    RefreshPage();
}

std::optional<KeyAssignmentRecord> CTirevaleMouseDevice::SelectedAssignment() const {
    const int row = SelectedKey();
    if (row < 0 || static_cast<size_t>(row) >= assignments_.size()) return std::nullopt;
    return assignments_[static_cast<size_t>(row)];
}

// --- shooting patterns -----------------------------------------------------------------------------

ShootingFiles CTirevaleMouseDevice::ShootingPatterns() const {
    const auto folder = UserFolderPath();
    // The path, reset and ensure calls all go through this, so without a user folder they act on a
    // default-constructed ShootingFiles.
    return folder.empty() ? ShootingFiles() : ShootingFiles(folder, DataFolder());
}

std::filesystem::path CTirevaleMouseDevice::ShootingPatternPath(int gun) const {
    return ShootingPatterns().UserFile(gun);
}

bool CTirevaleMouseDevice::RestoreShootingPattern(int gun) {
    // Only ShootingFileResult::Done counts as success.
    return ShootingPatterns().Reset(gun) == ShootingFileResult::Done;
}

void CTirevaleMouseDevice::EnsureShootingPatterns() {
    ShootingPatterns().EnsureAll();
}

// --- the page's values -----------------------------------------------------------------------------

void CTirevaleMouseDevice::StoreStages() {
    // Without a loaded document, the stages stay only in the members.
    if (DocumentLoaded()) profile_.SetDpiStages(stages_);
}

void CTirevaleMouseDevice::SetStage(size_t stage, const DpiStage& value) {
    if (stage >= kMouseStages) return;
    // Setting stage 3 on a two-stage list grows it to four, with stage 2 default-constructed.
    if (stages_.size() <= stage) stages_.resize(stage + 1);
    stages_[stage] = value;
    StoreStages();
}

void CTirevaleMouseDevice::SetActiveStage(int stage) {
    // Only 0 to 4 are taken; any other value changes nothing.
    if (stage < 0 || stage >= static_cast<int>(kMouseStages)) return;
    activeStage_ = stage;
    if (DocumentLoaded()) profile_.SetActiveStage(stage);
}

void CTirevaleMouseDevice::SetReportRate(int option) {
    // An out-of-range option is stored as 0 rather than ignored, so 7 becomes 0.
    system_.reportRate = static_cast<uint16_t>(option >= 0 && option <= 4 ? option : 0);
    if (DocumentLoaded()) profile_.SetMouseSystem(system_);
}

void CTirevaleMouseDevice::SetSystemSettings(const MouseSystemSettings& system) {
    // Replaces every system value, the report rate included, without the 0 to 4 check that
    // SetReportRate applies.
    system_ = system;
    if (DocumentLoaded()) profile_.SetMouseSystem(system_);
}

} // namespace talonyx
