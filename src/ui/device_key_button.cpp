#include "ui/device_key_button.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/controls.h"
#include "ui/key_glow.h"
#include "ui/page_control_support.h"
#include "ui/select_panel.h"

namespace talonyx {

namespace {
constexpr char kDoubleClick[] = "dbclick";

const QColor kCapSide(0x23, 0x26, 0x2d);
const QColor kCapFaceTop(0x3b, 0x40, 0x4a);
const QColor kCapFaceBottom(0x2c, 0x30, 0x38);
const QColor kCapBorder(255, 255, 255, 38);
const QColor kHoverBorder(255, 255, 255, 110);
const QColor kSelectedBorder(0x29, 0xb6, 0xf6);
const QColor kLabel(0xe8, 0xea, 0xee);
const QColor kHighlight(0x20, 0xc9, 0x97);

QPainterPath RoundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor WithAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}
} // namespace

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    FollowParent();
}

bool CDeviceKeyButtonUI::DrawnByPanel() const {
    return qobject_cast<const CSelectPanelUI*>(parentWidget()) != nullptr;
}

// A key the panel draws takes no paint of its own: with updates off the widget machinery skips it.
void CDeviceKeyButtonUI::FollowParent() {
    setUpdatesEnabled(!DrawnByPanel());
}

void CDeviceKeyButtonUI::Repaint() {
    if (DrawnByPanel()) {
        parentWidget()->update(geometry());
    } else {
        update();
    }
}

void CDeviceKeyButtonUI::SetKeyText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    Repaint();
}

void CDeviceKeyButtonUI::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        Repaint();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

void CDeviceKeyButtonUI::moveEvent(QMoveEvent* event) {
    if (DrawnByPanel()) parentWidget()->update(QRect(event->oldPos(), size()));
    Repaint();
    QPushButton::moveEvent(event);
}

void CDeviceKeyButtonUI::SetLight(std::uint32_t color, int level, bool on) {
    level = std::clamp(level, 0, 255);
    color &= 0x00FFFFFF;
    if (color == lightColor_ && level == lightLevel_ && on == lightOn_) return;
    lightColor_ = color;
    lightLevel_ = level;
    lightOn_ = on;
    // Lighting frames arrive many times a second for every key; only a visible change repaints.
    Repaint();
}

void CDeviceKeyButtonUI::SetKeySelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    Repaint();
}

void CDeviceKeyButtonUI::SetKeySetShown(bool shown) {
    if (keySetShown_ == shown) return;
    keySetShown_ = shown;
    Repaint();
}

void CDeviceKeyButtonUI::SetKeyHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    Repaint();
}

void CDeviceKeyButtonUI::SetLightImage(const QString& image) {
    lightImage_ = image;
    lightCache_ = QImage();
    Repaint();
}

void CDeviceKeyButtonUI::SetKeySetImage(const QString& image) {
    keySetImage_ = image;
    Repaint();
}

QSize CDeviceKeyButtonUI::sizeHint() const {
    const int side = ScaledPx(this, 40);
    return {side, side};
}

QRect CDeviceKeyButtonUI::CapRect() const {
    const int margin = std::max(1, ScaledPx(this, 2));
    return rect().adjusted(margin, margin, -margin, -margin);
}

bool CDeviceKeyButtonUI::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::MouseMove:
        if (!hoverSeen_) {
            hoverSeen_ = true;
            Repaint();
        }
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
    case QEvent::Hide:
        if (hoverSeen_) {
            hoverSeen_ = false;
            Repaint();
        }
        break;
    case QEvent::ParentChange:
        FollowParent();
        break;
    default:
        break;
    }
    const bool result = QPushButton::event(event);
    // The button repaints itself on these; the panel has to be told.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        if (DrawnByPanel()) Repaint();
        break;
    default:
        break;
    }
    return result;
}

void CDeviceKeyButtonUI::PaintCap(QPainter& painter, const QRectF& cap, qreal radius) const {
    const bool hovered = hoverSeen_ && underMouse() && isEnabled();
    const bool pressed = isDown();

    // The cap's sides, then its top face: a key seen from above, a little narrower at the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? kCapSide.darker(120) : kCapSide);
    painter.drawPath(RoundedPath(cap, radius));

    const qreal inset = std::max<qreal>(1.0, cap.width() * 0.07);
    QRectF face = cap.adjusted(inset, inset * 0.6, -inset, -inset * (pressed ? 1.0 : 1.8));
    QLinearGradient faceFill(face.topLeft(), face.bottomLeft());
    const int lift = hovered ? 112 : 100;
    faceFill.setColorAt(0, pressed ? kCapFaceBottom : kCapFaceTop.lighter(lift));
    faceFill.setColorAt(1, kCapFaceBottom.lighter(lift));
    painter.setBrush(faceFill);
    painter.drawPath(RoundedPath(face, radius * 0.8));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hovered ? kHoverBorder : kCapBorder, 1.0));
    painter.drawPath(RoundedPath(cap.adjusted(0.5, 0.5, -0.5, -0.5), radius));
}

// The light is kept as a picture until its colour or level changes: a lighting frame recolours many
// keys many times a second, and each of them then costs one pixel pass and one plain image draw.
void CDeviceKeyButtonUI::PaintLight(QPainter& painter, const QRectF& cap, qreal radius) {
    if (lightLevel_ <= 0) return;
    const qreal ratio = devicePixelRatioF();
    const LightLook look{size(), ratio, lightColor_, lightLevel_};
    if (lightCache_.isNull() || !(lightLook_ == look)) {
        lightCache_ = TintedLightImage(cap, ratio);
        lightCacheAt_ = cap;
        if (lightCache_.isNull()) {
            if (!glowShape_ || glowSize_ != size() || glowRatio_ != ratio)
                glowShape_ = KeyGlowShape::For(size(), cap, radius, ratio);
            glowSize_ = size();
            glowRatio_ = ratio;
            lightCache_ = glowShape_->Tint(lightColor_, lightLevel_);
            lightCacheAt_ = QRectF(rect());
        }
        lightLook_ = look;
    }
    painter.drawImage(lightCacheAt_, lightCache_);
}

// The layout's own light picture in the LED's colour at the LED's level; null without one.
QImage CDeviceKeyButtonUI::TintedLightImage(const QRectF& cap, qreal ratio) const {
    if (lightImage_.isEmpty()) return {};
    const QPixmap picture = SkinPixmap(lightImage_, cap.size().toSize(), ratio);
    if (picture.isNull()) return {};
    QImage tinted = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), ColorFromPacked(lightColor_));
    }
    QImage out(tinted.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(tinted.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter dim(&out);
    dim.setOpacity(lightLevel_ / 255.0);
    dim.drawImage(QPointF(0, 0), tinted);
    return out;
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintKey(painter);
}

void CDeviceKeyButtonUI::PaintKey(QPainter& painter) {
    painter.save();
    PaintKeyLayers(painter);
    painter.restore();
}

void CDeviceKeyButtonUI::PaintKeyLayers(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);

    const QRectF cap = QRectF(CapRect());
    if (cap.isEmpty()) return;
    const qreal radius = std::min<qreal>(ScaledPx(this, 5), std::min(cap.width(), cap.height()) / 4);

    // The cap looks the same frame after frame while only its light changes: drawn once per look.
    const qreal ratio = devicePixelRatioF();
    const CapLook look{size(), ratio, hoverSeen_ && underMouse() && isEnabled(), isDown()};
    if (capCache_.isNull() || !(capLook_ == look)) {
        QPixmap pixmap((QSizeF(size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter capPainter(&pixmap);
        capPainter.setRenderHint(QPainter::Antialiasing);
        PaintCap(capPainter, cap, radius);
        capPainter.end();
        capCache_ = pixmap;
        capLook_ = look;
    }
    painter.drawPixmap(QPointF(0, 0), capCache_);
    if (lightOn_) PaintLight(painter, cap, radius);

    // The label goes over the light so a key stays readable in any colour; the shadow keeps it
    // legible over white.
    if (!text().isEmpty()) painter.drawPixmap(QPointF(0, isDown() ? 1 : 0), LabelPixmap(cap, ratio));

    if (selected_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kSelectedBorder, std::max(1.5, ScaledPx(this, 2) * 1.0)));
        painter.drawPath(RoundedPath(cap.adjusted(1, 1, -1, -1), radius));
    }

    if (highlighted_) {
        // A thin accent frame and a dot in the corner: visible under any light colour and label.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(WithAlpha(kHighlight, 0.85), std::max(1.0, ScaledPx(this, 1) * 1.2)));
        painter.drawPath(RoundedPath(cap.adjusted(1.5, 1.5, -1.5, -1.5), radius));
        const qreal dot = std::max<qreal>(3.0, std::min(cap.width(), cap.height()) / 7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHighlight);
        painter.drawEllipse(QRectF(cap.right() - dot - 3, cap.top() + 3, dot, dot));
    }

    if (keySetShown_ && !keySetImage_.isEmpty()) {
        const int side =
            std::clamp(static_cast<int>(std::min(cap.width(), cap.height()) / 3), 6, ScaledPx(this, 16));
        const QPixmap mark = SkinPixmap(keySetImage_, QSize(side, side), devicePixelRatioF());
        if (!mark.isNull()) painter.drawPixmap(QPointF(cap.right() - side - 1, cap.top() + 1), mark);
    }
}

// Laying out a label costs more than the rest of the key: it is drawn once per text, font and size.
const QPixmap& CDeviceKeyButtonUI::LabelPixmap(const QRectF& cap, qreal ratio) {
    const LabelLook look{text(), font(), size(), ratio};
    if (!labelCache_.isNull() && labelLook_ == look) return labelCache_;
    QPixmap pixmap((QSizeF(size()) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(QColor(0, 0, 0, 150));
    painter.drawText(cap.translated(0, 1), Qt::AlignCenter | Qt::TextWordWrap, text());
    painter.setPen(kLabel);
    painter.drawText(cap, Qt::AlignCenter | Qt::TextWordWrap, text());
    painter.end();
    labelCache_ = pixmap;
    labelLook_ = look;
    return labelCache_;
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base shows the button pressed; the release that follows is the button's own click.
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        SendNotify(this, QString::fromLatin1(kDoubleClick));
}

} // namespace talonyx
