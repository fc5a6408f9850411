/*
 * Shows a window onto a skin picture larger than the button, panned by left-button drags. offset_
 * is the picture pixel at the button's top-left corner: SetHandImage resets it, Pan clamps it so
 * the view never leaves the picture, and paintEvent copies that part of the picture. A layout can
 * set the cursor either by a word looked up in a fixed table or by a QCursor value.
 */
#include "ui/hand_img_select_button.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "ui/page_control_support.h"
#include "ui/resources.h"

namespace talonyx {

namespace {
// "uparrow", "size" and "icon" are old shapes without a counterpart of their own today.
constexpr std::array<std::pair<const char*, Qt::CursorShape>, 14> kCursors{{
    {"arrow", Qt::ArrowCursor},
    {"ibeam", Qt::IBeamCursor},
    {"wait", Qt::WaitCursor},
    {"cross", Qt::CrossCursor},
    {"uparrow", Qt::UpArrowCursor},
    {"size", Qt::SizeAllCursor},
    {"icon", Qt::ArrowCursor},
    {"sizenwse", Qt::SizeFDiagCursor},
    {"sizenesw", Qt::SizeBDiagCursor},
    {"sizewe", Qt::SizeHorCursor},
    {"sizens", Qt::SizeVerCursor},
    {"sizeall", Qt::SizeAllCursor},
    {"no", Qt::ForbiddenCursor},
    {"hand", Qt::PointingHandCursor},
}};
} // namespace

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void CHandImgSelectButtonUI::SetHandImage(const QString& image) {
    handImage_ = image;
    // The picture's size is read once here, and each new picture is shown from its top-left
    // corner.
    pictureSize_ = SkinPictureSize(image);
    offset_ = {};
    update();
}

QRect CHandImgSelectButtonUI::SourceRect() const {
    return QRect(offset_, size());
}

bool CHandImgSelectButtonUI::SetCursorName(const QString& name) {
    const auto it = std::find_if(kCursors.begin(), kCursors.end(),
                                 [&](const auto& entry) { return name == QLatin1String(entry.first); });
    if (it == kCursors.end()) {
        qCWarning(lcUi) << "control" << objectName() << "has an unknown cursor" << name;
        return false;
    }
    setCursor(it->second);
    return true;
}

void CHandImgSelectButtonUI::SetCursorValue(const QVariant& value) {
    // Text is tried first, but a value holding a QCursor goes to the second branch even if it
    // converts to text; a value of neither kind is ignored.
    if (value.canConvert<QString>() && value.typeId() != qMetaTypeId<QCursor>()) {
        SetCursorName(value.toString().trimmed().toLower());
    } else if (value.canConvert<QCursor>()) {
        setCursor(value.value<QCursor>());
    }
}

void CHandImgSelectButtonUI::Pan(QPoint delta) {
    // The mouse drags the picture: moving left brings more of its right part into view.
    const int maxX = std::max(0, pictureSize_.width() - width());
    const int maxY = std::max(0, pictureSize_.height() - height());
    const QPoint moved(std::clamp(offset_.x() - delta.x(), 0, maxX),
                       std::clamp(offset_.y() - delta.y(), 0, maxY));
    // No repaint when clamping leaves the offset unchanged, as at an edge.
    if (moved == offset_) return;
    offset_ = moved;
    update();
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event) {
    // Each press starts the drag from its own point, so the first move pans only by the distance
    // from the press.
    lastDrag_ = event->position().toPoint();
    QPushButton::mousePressEvent(event);
}

void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        Pan(at - lastDrag_);
        lastDrag_ = at;
    }
    QPushButton::mouseMoveEvent(event);
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    Pan({}); // a larger button may now reach past the picture's edge
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x2a, 0x2e, 0x35));
    // With no picture (an empty size), only the background is painted.
    if (pictureSize_.isEmpty()) return;
    // Drawn at the picture's own scale, so the source rectangle is in picture pixels.
    const QPixmap picture = SkinPixmap(handImage_, pictureSize_, devicePixelRatioF());
    // The source rectangle is multiplied by the device pixel ratio because the pixmap holds that
    // many device pixels per picture pixel.
    if (!picture.isNull())
        painter.drawPixmap(
            QPoint(0, 0), picture,
            QRectF(QPointF(offset_) * devicePixelRatioF(), QSizeF(size()) * devicePixelRatioF()));
}

} // namespace talonyx
