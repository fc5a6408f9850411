/*
 * Maps the mouse's profile document to records: DPI stages, system values with the report rate,
 * and angle correction entries. Each kind goes through name-to-field tables, read with ReadFields
 * and written with WriteFields on Current(). The getters keep their results in members that the
 * Last accessors return. GetDpiStages merges into stages_, while the other getters start from
 * empty or zero records. The setters store what they are given and then write it into the
 * document.
 */
#include "profiles/mouse_profile_data.h"

#include <algorithm>

#include "profiles/json_access.h"
#include "profiles/record_fields.h"

namespace talonyx {
namespace {

// Each stage element has seven members, five bytes here and two 16-bit words below; both tables
// are always read and written together.
constexpr std::array<RecordField<DpiStage, uint8_t>, 5> kStageByteFields{{
    {"StageActive", &DpiStage::enabled},
    {"StageXY", &DpiStage::separateXY},
    {"StageColorR", &DpiStage::red},
    {"StageColorG", &DpiStage::green},
    {"StageColorB", &DpiStage::blue},
}};
constexpr std::array<RecordField<DpiStage, uint16_t>, 2> kStageWordFields{{
    {"StageDPIX", &DpiStage::x},
    {"StageDPIY", &DpiStage::y},
}};

// These names are the document's keys exactly as spelled here; changing the spelling changes which
// members are read and written.
constexpr std::array<RecordField<MouseSystemSettings, uint16_t>, 5> kSystemFields{{
    {"DoubleClickTime", &MouseSystemSettings::doubleClickTime},
    {"MouseSpeed", &MouseSystemSettings::mouseSpeed},
    {"PointerPrecision", &MouseSystemSettings::pointerPrecision},
    {"ScorllPage", &MouseSystemSettings::scrollPage},
    {"WheelScorlllinse", &MouseSystemSettings::wheelLines},
}};
// The report rate uses the key "StageActive" inside "ReportStages", the same key that holds the
// active stage in "DPIStages".
constexpr std::array<RecordField<MouseSystemSettings, uint16_t>, 1> kReportFields{{
    {"StageActive", &MouseSystemSettings::reportRate},
}};

constexpr std::array<RecordField<CorrectionEntry, uint8_t>, 3> kCorrectionFields{{
    {"CorrectPixThresh", &CorrectionEntry::pixelThreshold},
    {"CorrectMinSq", &CorrectionEntry::minimumSquare},
    {"CorrectSelect", &CorrectionEntry::selected},
}};

} // namespace

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
    const Json::Value& section = MemberOf(Current(), "DPIStages");
    // Returns the stored stages as they are, and the active stage is also left unchanged.
    if (!section.isObject()) return stages_;
    const Json::Value& active = MemberOf(section, "StageActive");
    // The current active stage is passed as the default.
    if (!active.isNull()) activeStage_ = IntOf(active, activeStage_);

    const Json::Value& list = MemberOf(section, "StageDPIs");
    // At most kMaxStages, five, elements are read.
    const Json::ArrayIndex count = BoundedSize(list, kMaxStages);
    // The list only grows: a document with 3 stages over 5 stored ones updates stages 1 to 3 and
    // leaves 4 and 5.
    if (stages_.size() < count) stages_.resize(count);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        // Each element is read into a fresh DpiStage, so it never takes values from the stage
        // stored before it.
        DpiStage stage;
        ReadFields(list[i], kStageByteFields, stage);
        ReadFields(list[i], kStageWordFields, stage);
        stages_[i] = stage;
    }
    return stages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
    // At most the first five are kept, so a list of 7 stores 5.
    stages_.assign(stages.begin(), stages.begin() + static_cast<long>(std::min(stages.size(), kMaxStages)));
    Json::Value& list = ObjectMember(ObjectMember(Current(), "DPIStages"), "StageDPIs");
    // Elements of "StageDPIs" past the given count stay in the document.
    for (Json::ArrayIndex i = 0; i < stages_.size(); ++i) {
        Json::Value& element = ArrayElement(list, i);
        WriteFields(element, kStageByteFields, stages_[i]);
        WriteFields(element, kStageWordFields, stages_[i]);
    }
}

void CMouseProfiledata::SetActiveStage(int32_t stage) {
    activeStage_ = stage;
    ObjectMember(ObjectMember(Current(), "DPIStages"), "StageActive") = stage;
}

MouseSystemSettings CMouseProfiledata::GetMouseSystem() {
    // Reset first, so a missing "SystemStages" or "ReportStages" leaves its fields at zero.
    system_ = MouseSystemSettings{};
    const Json::Value& section = MemberOf(Current(), "SystemStages");
    if (section.isObject()) ReadFields(section, kSystemFields, system_);
    // The report rate lives in a section of its own and has its own default.
    const Json::Value& report = MemberOf(Current(), "ReportStages");
    if (report.isObject()) ReadFields(report, kReportFields, system_);
    return system_;
}

void CMouseProfiledata::SetMouseSystem(const MouseSystemSettings& settings) {
    system_ = settings;
    WriteFields(ObjectMember(Current(), "SystemStages"), kSystemFields, settings);
    WriteFields(ObjectMember(Current(), "ReportStages"), kReportFields, settings);
}

std::vector<CorrectionEntry> CMouseProfiledata::GetCorrections() {
    const Json::Value& list = MemberOf(Current(), "CorrectInfo");
    // The count and contents are rebuilt on every call, unlike GetDpiStages; at most 64 entries.
    corrections_.assign(BoundedSize(list, kMaxCorrections), CorrectionEntry{});
    for (Json::ArrayIndex i = 0; i < corrections_.size(); ++i) {
        ReadFields(list[i], kCorrectionFields, corrections_[i]);
        corrections_[i].name = TextOf(MemberOf(list[i], "CorrectName"));
    }
    return corrections_;
}

} // namespace talonyx
