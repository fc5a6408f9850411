/*
 * Paints a dark rounded button showing a skin picture, or else its text, with a delete mark near
 * the bottom-right corner while hovered. hovered_ follows enter and leave events, and overMark_ is
 * set by TrackMark from the cursor on enter and on every move; both steer painting. A left release
 * over the mark, ending a press, sends the click_handdelete notification and suppresses the normal
 * click.
 */
#include "ui/hand_img_button.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/controls.h"
#include "ui/page_control_support.h"

namespace talonyx {

namespace {
constexpr char kHandDelete[] = "click_handdelete";
} // namespace

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent) {
    // The mark turns hot under the mouse without a button held.
    setMouseTracking(true);
    // Keyboard focus never lands on the button.
    setFocusPolicy(Qt::NoFocus);
}

void CHandImgButtonUI::SetHandImage(const QString& image) {
    handImage_ = image;
    update();
}

void CHandImgButtonUI::SetDeleteNormalImage(const QString& image) {
    deleteNormal_ = image;
    update();
}

void CHandImgButtonUI::SetDeleteHotImage(const QString& image) {
    deleteHot_ = image;
    update();
}

QRect CHandImgButtonUI::DeleteRect() const {
    // Example: at 96 DPI on a 120 × 100 button the mark is the 20 × 20 square at (90, 71).
    return QRect(width() - ScaledPx(this, 30), height() - ScaledPx(this, 29), ScaledPx(this, 20),
                 ScaledPx(this, 20));
}

void CHandImgButtonUI::TrackMark(QPoint at) {
    const bool over = DeleteRect().contains(at);
    // Repaints only when the mouse crosses the mark's edge, not on every move.
    if (over != overMark_) {
        overMark_ = over;
        update();
    }
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event) {
    // "msenter" and "msleave" come from the event bridge, as for every control of a layout.
    QPushButton::enterEvent(event);
    hovered_ = true;
    // From the cursor, not the event: synthetic enter events carry no position.
    TrackMark(mapFromGlobal(QCursor::pos()));
    update();
}

void CHandImgButtonUI::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hovered_ = false;
    overMark_ = false;
    update();
}

void CHandImgButtonUI::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, moves arrive without a button held, so the mark turns hot on hover
    // alone.
    TrackMark(event->position().toPoint());
    QPushButton::mouseMoveEvent(event);
}

void CHandImgButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isDown() && DeleteRect().contains(event->position().toPoint())) {
        // Raised before the base sees the release, so the base ends the press without a click.
        setDown(false);
        QPushButton::mouseReleaseEvent(event);
        // Sent straight through SendNotify, without the event bridge's suppression check.
        SendNotify(this, QString::fromLatin1(kHandDelete));
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void CHandImgButtonUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel antialiased outline falls on whole pixels.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = ScaledPx(this, 4);

    QPainterPath frame;
    frame.addRoundedRect(area, radius, radius);
    // The fill is darker while the button is pressed.
    painter.fillPath(frame, isDown() ? QColor(0x1f, 0x23, 0x29) : QColor(0x2a, 0x2e, 0x35));
    // The picture is scaled to the whole button at the device pixel ratio and clipped to the
    // rounded frame; the text is drawn only when there is no picture.
    const QPixmap picture = SkinPixmap(handImage_, size(), devicePixelRatioF());
    if (!picture.isNull()) {
        painter.save();
        painter.setClipPath(frame);
        painter.drawPixmap(0, 0, picture);
        painter.restore();
    } else if (!text().isEmpty()) {
        painter.setPen(QColor(0xe8, 0xea, 0xee));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
    }
    // The outline is light blue while hovered and faint white otherwise; it is drawn after the
    // picture, so it lies over it.
    painter.setPen(QPen(hovered_ ? QColor(0x29, 0xb6, 0xf6) : QColor(255, 255, 255, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);

    if (!hovered_) return;
    const QRect mark = DeleteRect();
    // The hot picture is used only over the mark and when one is set; otherwise the normal
    // picture, and if that gives nothing the cross below is drawn.
    const QString& markImage = overMark_ && !deleteHot_.isEmpty() ? deleteHot_ : deleteNormal_;
    const QPixmap markPicture = SkinPixmap(markImage, mark.size(), devicePixelRatioF());
    if (!markPicture.isNull()) {
        painter.drawPixmap(mark.topLeft(), markPicture);
        return;
    }
    painter.setPen(Qt::NoPen);
    // A red disc when hot, translucent black otherwise. The cross arms reach 22 % of the width
    // from the centre each way: at 20 pixels that is 4.4 pixels, with a pen of max(1.5, 2) = 2.
    painter.setBrush(overMark_ ? QColor(0xe5, 0x39, 0x35) : QColor(0, 0, 0, 150));
    painter.drawEllipse(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal arm = mark.width() * 0.22;
    const QPointF centre = QRectF(mark).center();
    painter.setPen(QPen(Qt::white, std::max(1.5, mark.width() / 10.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}

} // namespace talonyx
