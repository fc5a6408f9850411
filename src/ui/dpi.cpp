/*
 * Converts between scale percentages, DPI values and 96-DPI layout sizes, rounding each product to
 * the nearest integer with std::lround.
 */
#include "ui/dpi.h"

#include <cmath>

#include "ui/resources.h"

namespace talonyx {

int DpiFromScalePercent(int percent) {
    return static_cast<int>(std::lround(static_cast<double>(percent) * kDefaultDpi / 100.0));
}

bool IsSupportedDpi(int dpi) {
    return dpi >= 48 && dpi <= 192 && dpi % 24 == 0;
}

int NormaliseDpi(int dpi, const char* who) {
    if (IsSupportedDpi(dpi)) return dpi;
    qCWarning(lcUi) << who << "DPI" << dpi << "is not supported; using" << kDefaultDpi;
    return kDefaultDpi;
}

int ScaleForDpi(int value, int dpi) {
    // Example: 10 at 144 DPI is 10 × 144 / 96 = 15; at 120 DPI the 12.5 rounds away from zero to
    // 13.
    return static_cast<int>(std::lround(static_cast<double>(value) * dpi / kDefaultDpi));
}

} // namespace talonyx
