#pragma once
#include <vector>

#include "profiles/basic_profile_data.h"

namespace talonyx {

// The mouse's profile document: the base sections plus sensitivity stages, system values and angle
// correction entries. "KeyList" is indexed by the standard function rows of the mouse.
class CMouseProfiledata : public CBasicProfiledata {
public:
    static constexpr Json::ArrayIndex kStandardFunctions = 11;
    static constexpr Json::ArrayIndex kLeds = 15;
    static constexpr size_t kMaxStages = 5;
    static constexpr Json::ArrayIndex kMaxCorrections = 64;

    CMouseProfiledata() : CBasicProfiledata(Limits{kStandardFunctions, kLeds}) {}

    // Reads "DPIStages": its "StageActive" becomes the active stage, and the stages of "StageDPIs"
    // replace the stored ones place by place. Stored stages beyond the document's stay: the list never
    // shrinks. Without "DPIStages" nothing changes. Returns the stored stages.
    std::vector<DpiStage> GetDpiStages();
    // Stores the stages (at most kMaxStages) and writes their seven members each.
    void SetDpiStages(const std::vector<DpiStage>& stages);
    int32_t GetActiveStage() const { return activeStage_; }
    // Also writes "DPIStages"/"StageActive".
    void SetActiveStage(int32_t stage);

    // "SystemStages" and "ReportStages"/"StageActive"; each all zero when missing.
    MouseSystemSettings GetMouseSystem();
    void SetMouseSystem(const MouseSystemSettings& settings);

    // "CorrectInfo", read only.
    std::vector<CorrectionEntry> GetCorrections();

    const std::vector<DpiStage>& LastDpiStages() const { return stages_; }
    const MouseSystemSettings& LastMouseSystem() const { return system_; }
    const std::vector<CorrectionEntry>& LastCorrections() const { return corrections_; }

private:
    std::vector<DpiStage> stages_;
    int32_t activeStage_ = 0;
    MouseSystemSettings system_;
    std::vector<CorrectionEntry> corrections_;
};

} // namespace talonyx
