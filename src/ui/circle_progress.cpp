#include "ui/circle_progress.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/page_control_support.h"

namespace talonyx {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent) {
    // A bare ring unless the layout asks for the figure in the middle.
    setTextVisible(false);
}

void CCircleProgressUI::SetBackgroundColor(const QColor& colour) {
    background_ = colour;
    update();
}

void CCircleProgressUI::SetForegroundColor(const QColor& colour) {
    foreground_ = colour;
    update();
}

void CCircleProgressUI::SetInnerColor(const QColor& colour) {
    inner_ = colour;
    update();
}

double CCircleProgressUI::SweepDegrees() const {
    const double range = static_cast<double>(maximum()) - minimum();
    // An empty range has nothing to show; a value never set (below the minimum) shows nothing either.
    if (range <= 0 || value() < minimum()) return 0;
    return std::clamp((value() - minimum()) / range, 0.0, 1.0) * 360.0;
}

QSize CCircleProgressUI::sizeHint() const {
    const int side = ScaledPx(this, 64);
    return {side, side};
}

void CCircleProgressUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // A circle, also in a control that is not square.
    const int side = std::min(width(), height());
    const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setBrush(background_);
    painter.drawEllipse(disc);

    const double sweep = SweepDegrees();
    painter.setBrush(foreground_);
    if (sweep >= 360.0) {
        painter.drawEllipse(disc);
    } else if (sweep > 0.0) {
        // Qt counts angles anticlockwise in 1/16 degree: start at the top, run clockwise.
        painter.drawPie(disc, 90 * 16, -static_cast<int>(std::lround(sweep * 16)));
    }

    const qreal ring = std::min<qreal>(ScaledPx(this, kRingWidth), side / 2.0);
    painter.setBrush(inner_);
    painter.drawEllipse(disc.adjusted(ring, ring, -ring, -ring));

    if (isTextVisible()) {
        // Readable on whatever the middle is filled with.
        painter.setPen(inner_.lightness() < 128 ? QColor(0xe8, 0xea, 0xee) : QColor(0x20, 0x24, 0x2a));
        painter.setFont(font());
        painter.drawText(disc, Qt::AlignCenter, text());
    }
}

} // namespace talonyx
