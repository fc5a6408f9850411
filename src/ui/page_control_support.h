#pragma once
#include <cstdint>

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

namespace talonyx {

// A length designed at 96 DPI, at the DPI of the window the control sits in (96 outside a window).
int ScaledPx(const QWidget* control, int value);

// A packed colour as the devices and profiles keep it: red in the low byte, then green, then blue.
QColor ColorFromPacked(std::uint32_t packed);
std::uint32_t PackedFromColor(const QColor& colour);

// A skin picture ("power/power.svg", "skin:images/x.png" or an absolute path) drawn at `size`
// logical pixels for a screen of `devicePixelRatio`; a null pixmap when the file is missing or
// unreadable. Vector pictures are rendered at the requested size so they stay sharp at any DPI.
QPixmap SkinPixmap(const QString& name, QSize size, qreal devicePixelRatio = 1.0);
// The picture's own size in pixels; invalid when it cannot be read.
QSize SkinPictureSize(const QString& name);

} // namespace talonyx
