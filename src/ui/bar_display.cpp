/*
 * Draws up to 500 stored values as vertical bars rising from the bottom edge. SetValues clamps the
 * values and stores them, and each setter asks for a repaint.
 */
#include "ui/bar_display.h"

#include <algorithm>

#include <QPainter>

namespace talonyx {

CZezezEzadevUI::CZezezEzadevUI(QWidget* parent) : QLabel(parent) {
    // A ramp, so a freshly placed display shows it works.
    for (int i = 0; i < 256; ++i)
        values_[static_cast<size_t>(i)] = i;
}

void CZezezEzadevUI::SetValues(std::span<const int> values) {
    const size_t count = std::min(values.size(), values_.size());
    for (size_t i = 0; i < count; ++i)
        values_[i] = std::clamp(values[i], 0, kFullScale);
    update();
}

void CZezezEzadevUI::SetBackgroundColor(const QColor& colour) {
    background_ = colour;
    update();
}

void CZezezEzadevUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(QPen(Qt::black, 1));
    const int h = height();
    // Bars sit at every second pixel, so a widget 300 pixels wide shows only the first 150 values.
    for (int i = 0; i < kValueCount && 2 * i < width(); ++i) {
        // At height 100, a value of 4096 gives top 50; a value of 0 gives top 100 and no bar.
        const int top = h - values_[static_cast<size_t>(i)] * h / kFullScale;
        if (top < h) painter.drawLine(2 * i, top, 2 * i, h - 1);
    }
}

} // namespace talonyx
