#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace talonyx {

// The eight section tabs of a device page's profile bar, numbered 1 to 8 in this order.
inline constexpr std::array<std::string_view, 8> kProfileSectionTabs = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

// The name of section tab `number` (1-8); empty for any other number, which selects none.
std::string_view ProfileSectionTab(int32_t number);

struct SectionTabVisibility {
    std::string_view tab;
    bool visible;
};

// The tabs a device kind hides or shows; tabs not listed keep the visibility of the layout.
std::vector<SectionTabVisibility> SectionTabsForKind(int32_t deviceKind);

} // namespace talonyx
