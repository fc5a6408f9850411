/*
 * Describes the products the update server is asked about. BuildUpdateProducts copies the fixed
 * table and fills in installed versions: connected devices from the caller's list, and the
 * application from its version text. Rows without a version are then dropped. MakeAppKey builds
 * the key the server identifies a product by.
 */
#include "net/update_products.h"

#include <algorithm>
#include <charconv>

namespace talonyx {

const std::array<UpdateProduct, 4>& UpdateProductTable() {
    static const std::array<UpdateProduct, 4> table{{
        {1, 1, 0, "ORVEL", "PL72R03C", "MS", "MS", ""},
        {1, 1, 0, "ORVEL", "PL72R04C", "TALONYX", "TALONYX", ""},
        {2, 1, 0, "ORVEL", "PL72R05C_1", "R60", "R60", ""},
        {0, 1, 0, "ORVEL", "ALL", "TALONYX", "AP", "V1.0.0.0"},
    }};
    // The application must stay the last row, since BuildUpdateProducts finds it by position.
    return table;
}

int ApplicationVersionNumber(std::string_view versionText) {
    std::string digits(versionText);
    std::erase(digits, '.');
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

std::vector<UpdateProduct> BuildUpdateProducts(std::span<const std::optional<int>> deviceVersions,
                                               std::string_view applicationVersion) {
    std::vector<UpdateProduct> products;
    const auto& table = UpdateProductTable();
    for (size_t k = 0; k < table.size(); ++k) {
        UpdateProduct product = table[k];
        // The last row always takes the application's version, whatever deviceVersions holds at
        // that index.
        if (k + 1 == table.size()) {
            product.installedVersion = ApplicationVersionNumber(applicationVersion);
            product.versionText = "V" + std::string(applicationVersion);
        } else if (k < deviceVersions.size() && deviceVersions[k]) {
            product.installedVersion = *deviceVersions[k];
        }
        // A device with no entry or a nullopt one keeps the table's 0 and is dropped, as is an
        // application whose text reads as 0.
        if (product.installedVersion != 0) products.push_back(std::move(product));
    }
    return products;
}

std::string MakeAppKey(const UpdateProduct& p) {
    // The installed-version guard runs first, so a product without a version never gets a full
    // key.
    if (p.installedVersion == 0) return "NULL";
    return p.brand + "_" + std::to_string(p.versionFormat) + "_" + p.modelCode + "_" + p.product + "_" +
           std::to_string(p.series);
}

} // namespace talonyx
