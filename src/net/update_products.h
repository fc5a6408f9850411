#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talonyx {

// One product the update server knows: a device family or the application itself.
struct UpdateProduct {
    int versionFormat = 0; // 0: decimal version numbers, else hexadecimal
    int series = 0;
    int installedVersion = 0; // 0: not present
    std::string brand;
    std::string modelCode; // "ALL" is the application
    std::string product;
    std::string displayName;
    std::string versionText; // shown for decimal versions
};

// The server's product table: three device rows, then the application.
const std::array<UpdateProduct, 4>& UpdateProductTable();
inline constexpr std::string_view kApplicationModelCode = "ALL";

// "1.0.2.5" → 1025: the dots dropped, the rest read as a decimal number (0 when it is not one).
int ApplicationVersionNumber(std::string_view versionText);

// The table with row k's installed version taken from `deviceVersions[k]` (nullopt: that device list
// entry is not connected; entries beyond the device rows are ignored) and the application's from
// `applicationVersion` ("2.0"); only the rows with an installed version remain.
std::vector<UpdateProduct> BuildUpdateProducts(std::span<const std::optional<int>> deviceVersions,
                                               std::string_view applicationVersion);

// "ORVEL_1_PL72R03C_MS_1" (brand, format, model code, product, series); "NULL" when not installed.
std::string MakeAppKey(const UpdateProduct& product);

} // namespace talonyx
