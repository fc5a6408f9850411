/*
 * Paints named values either as a pie with an optional legend, or as bars scaled to the largest
 * value. Each added item is clamped to a finite, non-negative value, and every change schedules a
 * repaint. paintEvent picks the routine from the kind that SetView set. Items without their own
 * colour take the palette colour at their position, cycling after eight. A bar uses the skin
 * picture when one loads at the bar's size, and a gradient otherwise.
 */
#include "ui/chart_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include <QFont>
#include <QPainter>

#include "ui/fonts.h"
#include "ui/page_control_support.h"

namespace talonyx {

namespace {
const std::array<QColor, 8> kPalette{
    QColor(0x29, 0xb6, 0xf6), QColor(0xff, 0x70, 0x43), QColor(0x66, 0xbb, 0x6a), QColor(0xff, 0xca, 0x28),
    QColor(0xab, 0x47, 0xbc), QColor(0x26, 0xc6, 0xda), QColor(0xec, 0x40, 0x7a), QColor(0x8d, 0x6e, 0x63)};
} // namespace

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

void CChartViewUI::SetView(const QString& view) {
    // Only "histpgram", in any letter case, selects bars; the spelling "histogram" gives a pie.
    kind_ = view.compare(QLatin1String("histpgram"), Qt::CaseInsensitive) == 0 ? Kind::Bars : Kind::Pie;
    update();
}

void CChartViewUI::AddItem(const QString& name, double value, QColor colour) {
    // NaN, infinities and negative values are stored as 0, so the totals and scaling in the paint
    // routines stay finite.
    items_.push_back({name, std::isfinite(value) ? std::max(0.0, value) : 0.0, colour});
    update();
}

void CChartViewUI::RemoveAllItems() {
    items_.clear();
    update();
}

void CChartViewUI::SetFontValue(const QVariant& value) {
    // A QFont value, as a Designer form gives, is used directly; anything else is read as a font
    // number.
    if (value.typeId() == QMetaType::QFont) {
        setFont(value.value<QFont>());
        return;
    }
    bool isNumber = false;
    const int id = value.toString().toInt(&isNumber);
    // Text that is not a number, or a number the font table does not know, leaves the current font
    // as it is.
    if (!isNumber) return;
    if (const std::optional<QFont> numbered = CFontTable::Instance().Font(id)) setFont(*numbered);
}

QColor CChartViewUI::ColourOf(size_t index) const {
    const QColor& own = items_[index].colour;
    // For example, item 9 with no colour of its own gets kPalette[1].
    return own.isValid() ? own : kPalette[index % kPalette.size()];
}

void CChartViewUI::PaintPie(QPainter& painter) const {
    const double total = std::accumulate(items_.begin(), items_.end(), 0.0,
                                         [](double sum, const Item& item) { return sum + item.value; });
    // With no items, or with every value 0, nothing is drawn, so the division below never divides
    // by zero.
    if (total <= 0) return;
    const int margin = ScaledPx(this, 8);
    const int legendWidth = showText_ ? width() / 2 : 0;
    // For example, with width 240, height 160, margin 8 and text shown, the legend takes 120 and
    // the disc side is min(120, 160) − 16 = 104.
    const int side = std::max(0, std::min(width() - legendWidth, height()) - 2 * margin);
    const QRectF disc(margin, (height() - side) / 2.0, side, side);

    // Clockwise from twelve o'clock, like the progress ring.
    double start = 90.0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Qt counts angles anticlockwise in sixteenths of a degree, so the negative span runs
        // clockwise. For example, 1 out of a total of 4 sweeps 90°, which is 1440 sixteenths.
        const double sweep = items_[i].value / total * 360.0;
        painter.setBrush(ColourOf(i));
        // The outline in the window colour separates neighbouring slices.
        painter.setPen(QPen(palette().color(QPalette::Window), 1));
        painter.drawPie(disc, static_cast<int>(std::lround(start * 16)),
                        -static_cast<int>(std::lround(sweep * 16)));
        start -= sweep;
    }
    if (!showText_) return;
    const int line = painter.fontMetrics().height() + ScaledPx(this, 4);
    const int swatch = painter.fontMetrics().height() - 2;
    // The legend block is centred vertically but never starts above the margin.
    int y = std::max(margin, (height() - static_cast<int>(items_.size()) * line) / 2);
    const int x = static_cast<int>(disc.right()) + 2 * margin;
    for (size_t i = 0; i < items_.size(); ++i, y += line) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColourOf(i));
        painter.drawRoundedRect(QRectF(x, y + 1, swatch, swatch), 2, 2);
        painter.setPen(palette().color(QPalette::WindowText));
        const QString label =
            QStringLiteral("%1  %2%").arg(items_[i].name).arg(items_[i].value / total * 100.0, 0, 'f', 0);
        painter.drawText(QRect(x + swatch + margin / 2, y, width() - x - swatch, line),
                         Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void CChartViewUI::PaintBars(QPainter& painter) const {
    if (items_.empty()) return;
    const double top = std::max_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
                           return a.value < b.value;
                       })->value;
    const int margin = ScaledPx(this, 8);
    const int textHeight = showText_ ? painter.fontMetrics().height() : 0;
    // When text is shown, a line of height is kept above the plot for the values and below it for
    // the names.
    const QRect plot = rect().adjusted(margin, margin + textHeight, -margin, -margin - textHeight);
    if (plot.isEmpty()) return;

    if (!shadowImage_.isEmpty() && shadowImageHeight_ > 0) {
        const int shadowHeight = ScaledPx(this, shadowImageHeight_);
        const QPixmap shadow =
            SkinPixmap(shadowImage_, QSize(plot.width(), shadowHeight), devicePixelRatioF());
        // The shadow is centred on the plot's bottom edge.
        if (!shadow.isNull()) painter.drawPixmap(plot.left(), plot.bottom() - shadowHeight / 2, shadow);
    }

    // Each item gets an equal slot: 200 pixels for 3 items gives slots of 66, and without a pillar
    // width the bars are 39 wide.
    const int slot = plot.width() / static_cast<int>(items_.size());
    const int barWidth =
        pillarImageWidth_ > 0 ? std::min(slot, ScaledPx(this, pillarImageWidth_)) : std::max(1, slot * 3 / 5);
    for (size_t i = 0; i < items_.size(); ++i) {
        const int barHeight =
            top > 0 ? static_cast<int>(std::lround(items_[i].value / top * plot.height())) : 0;
        const QRect bar(plot.left() + static_cast<int>(i) * slot + (slot - barWidth) / 2,
                        plot.bottom() + 1 - barHeight, barWidth, barHeight);
        // An empty bar skips the picture lookup; a picture that fails to load falls back to the
        // gradient.
        const QPixmap pillar =
            bar.isEmpty() ? QPixmap() : SkinPixmap(pillarImage_, bar.size(), devicePixelRatioF());
        if (!pillar.isNull()) {
            painter.drawPixmap(bar.topLeft(), pillar);
        } else if (!bar.isEmpty()) {
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, ColourOf(i).lighter(115));
            fill.setColorAt(1, ColourOf(i).darker(115));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(bar, 2, 2);
        }
        if (!showText_) continue;
        painter.setPen(palette().color(QPalette::WindowText));
        // The value is centred over the bar in a box wider than the bar, so long numbers are not
        // cut off.
        painter.drawText(QRect(bar.left() - slot / 2, bar.top() - textHeight, barWidth + slot, textHeight),
                         Qt::AlignCenter, QString::number(items_[i].value, 'g', 6));
        painter.drawText(
            QRect(plot.left() + static_cast<int>(i) * slot, plot.bottom() + 1, slot, textHeight + margin),
            Qt::AlignHCenter | Qt::AlignTop, items_[i].name);
    }
}

void CChartViewUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter takes the widget's own font, which SetFontValue sets.
    painter.setFont(QWidget::font());
    if (kind_ == Kind::Pie)
        PaintPie(painter);
    else
        PaintBars(painter);
}

} // namespace talonyx
