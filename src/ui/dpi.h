#pragma once

namespace talonyx {

inline constexpr int kDefaultDpi = 96;

// The logical DPI of a scale in percent: 100 % is 96, 150 % is 144.
int DpiFromScalePercent(int percent);
// The DPI values windows accept: 48, 72, 96, 120, 144, 168 and 192.
bool IsSupportedDpi(int dpi);
// `dpi` when supported, else 96 (with a warning naming `who`).
int NormaliseDpi(int dpi, const char* who = "window");
// A layout value at 96 DPI scaled to `dpi`, rounded to nearest.
int ScaleForDpi(int value, int dpi);

} // namespace talonyx
