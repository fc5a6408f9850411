/*
 * Maps section tab numbers to tab names, and device kinds to the tabs they hide or show.
 * ProfileSectionTab indexes the fixed list in the header. SectionTabsForKind searches a table
 * built once on first use and returns a copy of the matching entries; a kind not in the table gets
 * an empty list, which leaves every tab as the layout has it.
 */
#include "profiles/profile_section_tabs.h"

#include <algorithm>

namespace talonyx {
namespace {

struct KindTabs {
    int32_t kind;
    std::vector<SectionTabVisibility> tabs;
};

// The function-local static is built on the first call and shared by every later call.
const std::vector<KindTabs>& KindTable() {
    // Devices without keys, macros or a cursor have nothing to show on those tabs; only the headset
    // has the audio tabs.
    static const std::vector<KindTabs> table = {
        {1, {{"cursor_Op_tab", false}}},
        {3,
         {{"cursor_Op_tab", false},
          {"macro_Op_tab", false},
          {"system_Op_tab", false},
          {"key_Op_tab", false}}},
        {4, {{"cursor_Op_tab", false}, {"macro_Op_tab", false}, {"key_Op_tab", false}}},
        {5,
         {{"cursor_Op_tab", false},
          {"macro_Op_tab", false},
          {"system_Op_tab", false},
          {"key_Op_tab", false}}},
        {7,
         {{"cursor_Op_tab", false},
          {"macro_Op_tab", false},
          {"system_Op_tab", false},
          {"key_Op_tab", false},
          {"6533_voice_Op_tab", true},
          {"magic_Op_tab", true},
          {"Virtual7.1_Op_tab", true}}},
    };
    return table;
}

} // namespace

std::string_view ProfileSectionTab(int32_t number) {
    // Numbers start at 1: 1 gives "deng_Op_tab" at index 0, 8 gives the last tab, and 0, negatives
    // or 9 give an empty name.
    if (number < 1 || number > static_cast<int32_t>(kProfileSectionTabs.size())) return {};
    return kProfileSectionTabs[static_cast<size_t>(number - 1)];
}

std::vector<SectionTabVisibility> SectionTabsForKind(int32_t deviceKind) {
    const auto& table = KindTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [deviceKind](const KindTabs& k) { return k.kind == deviceKind; });
    // Kinds 2 and 6, or any kind not listed, return an empty list.
    return it == table.end() ? std::vector<SectionTabVisibility>{} : it->tabs;
}

} // namespace talonyx
