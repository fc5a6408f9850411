/*
 * Lets the user pick a colour by hue, saturation and value. The upper field maps x to hue and y to
 * saturation, and the bar below it maps x to value. The widget stores the HSV triple: SelectColor
 * builds the RGB from it, and SetSelectColor splits an RGB colour back into it. A left press
 * chooses which part a drag controls, moves update that part through PickAt, and release ends the
 * drag. ColorChanged is emitted only when the resulting RGB changes.
 */
#include "ui/color_palette.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace talonyx {

namespace {
// The height of the value bar and the gap above it, in pixels.
constexpr int kBarHeight = 16;
constexpr int kGap = 6;
} // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
}

QRgb CColorPaletteUI::SelectColor() const {
    return QColor::fromHsv(hue_, saturation_, value_).rgb();
}

void CColorPaletteUI::SetSelectColor(QRgb argb) {
    const QColor colour = QColor::fromRgb(argb);
    // Greys have no hue; keep the one shown so the marker does not jump to red.
    if (colour.hsvHue() >= 0) hue_ = colour.hsvHue();
    saturation_ = colour.hsvSaturation();
    value_ = colour.value();
    update();
}

QRect CColorPaletteUI::FieldRect() const {
    // The field stays at least one pixel high even in a very short widget.
    return QRect(0, 0, width(), std::max(1, height() - kBarHeight - kGap));
}

QRect CColorPaletteUI::BarRect() const {
    return QRect(0, height() - kBarHeight, width(), kBarHeight);
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect field = FieldRect();
    QLinearGradient hues(field.topLeft(), field.topRight());
    // There are seven stops at every 60°; the last one wraps to 0, so the right edge is red again,
    // like the left.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
    painter.fillRect(field, hues);
    // The white overlay turns opaque towards the bottom, which matches saturation falling to 0
    // there in PickAt.
    QLinearGradient whiten(field.topLeft(), field.bottomLeft());
    whiten.setColorAt(0, QColor(255, 255, 255, 0));
    whiten.setColorAt(1, QColor(255, 255, 255, 255));
    painter.fillRect(field, whiten);

    const QRect bar = BarRect();
    QLinearGradient shade(bar.topLeft(), bar.topRight());
    shade.setColorAt(0, Qt::black);
    shade.setColorAt(1, QColor::fromHsv(hue_, saturation_, 255));
    painter.fillRect(bar, shade);

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // This inverts PickAt: at field width 360, hue 180 puts the marker at x = 179.
    const int fx = field.left() + hue_ * (field.width() - 1) / 359;
    const int fy = field.top() + (255 - saturation_) * (field.height() - 1) / 255;
    painter.drawEllipse(QPoint(fx, fy), 4, 4);
    const int bx = bar.left() + value_ * (bar.width() - 1) / 255;
    painter.drawRect(bx - 2, bar.top(), 4, bar.height() - 1);
}

void CColorPaletteUI::PickAt(QPoint at) {
    const QRgb before = SelectColor();
    if (dragging_ == Part::Field) {
        const QRect field = FieldRect();
        const int x = std::clamp(at.x() - field.left(), 0, field.width() - 1);
        const int y = std::clamp(at.y() - field.top(), 0, field.height() - 1);
        // Column 0 gives hue 0 and the last column gives 359. A field one pixel wide would divide
        // by zero, so it gives hue 0 instead.
        hue_ = field.width() > 1 ? x * 359 / (field.width() - 1) : 0;
        saturation_ = field.height() > 1 ? 255 - y * 255 / (field.height() - 1) : 255;
    } else if (dragging_ == Part::Bar) {
        const QRect bar = BarRect();
        const int x = std::clamp(at.x() - bar.left(), 0, bar.width() - 1);
        value_ = bar.width() > 1 ? x * 255 / (bar.width() - 1) : 255;
    }
    update();
    // The RGB results are compared, so changing only the hue of a grey emits nothing.
    if (SelectColor() != before) emit ColorChanged(SelectColor());
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
    // Other mouse buttons go to the base class and do not start a drag.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // A press in the gap between the field and the bar sets no part, so the colour stays as it is
    // and moves are ignored until the next press.
    dragging_ = FieldRect().contains(at) ? Part::Field : BarRect().contains(at) ? Part::Bar : Part::None;
    PickAt(at);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ != Part::None) PickAt(event->position().toPoint());
}

void CColorPaletteUI::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = Part::None;
}

} // namespace talonyx
