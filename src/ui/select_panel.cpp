#include "ui/select_panel.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>

#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/ui_types.h"

namespace talonyx {

namespace {
// Drawn above the keys, which are children of the panel and would hide a band the panel painted
// itself. It takes no mouse events, so the drag stays with the panel.
class BandOverlay : public QWidget {
public:
    explicit BandOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("_talonyx_select_band"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor accent(0x29, 0xb6, 0xf6);
        painter.fillRect(rect(), QColor(accent.red(), accent.green(), accent.blue(), 46));
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
} // namespace

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent) {
    // Style sheets may give the panel the device picture as its background.
    setAttribute(Qt::WA_StyledBackground);
}

void CSelectPanelUI::paintEvent(QPaintEvent* event) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // The keys, in the order they stack: a lighting frame repaints only the keys whose light changed.
    const QRegion& dirty = event->region();
    for (QObject* child : children()) {
        auto* key = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!key || key->isHidden() || !dirty.intersects(key->geometry())) continue;
        painter.save();
        painter.translate(key->pos());
        painter.setClipRect(key->rect(), Qt::IntersectClip);
        key->PaintKey(painter);
        painter.restore();
    }
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
    start_ = event->position().toPoint();
    pressed_ = true;
    dragging_ = false;
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (!dragging_ && at == start_) return;
    dragging_ = true;
    band_ = BandTo(at);
    ShowBand();
    // The keys show their selection while the band moves, so the user sees what the drag will select.
    MarkKeysInBand();
}

// Both corners belong to the band, so even a straight horizontal drag has an area.
QRect CSelectPanelUI::BandTo(QPoint at) const {
    return {QPoint(std::min(start_.x(), at.x()), std::min(start_.y(), at.y())),
            QPoint(std::max(start_.x(), at.x()), std::max(start_.y(), at.y()))};
}

void CSelectPanelUI::MarkKeysInBand() {
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        const QRect cap = key->CapRect().translated(key->mapTo(this, QPoint(0, 0)));
        // A hidden key belongs to another model of the device; selecting it would colour an LED
        // the user cannot see.
        key->SetKeySelected(key->isVisibleTo(this) && cap.intersects(band_));
    }
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (bandOverlay_) bandOverlay_->hide();
    if (!dragging_) return;
    dragging_ = false;
    // The band reaches the point where the button was let go, though no move came from there.
    band_ = BandTo(event->position().toPoint());
    MarkKeysInBand();
    band_ = QRect();
    SendNotify(this, QString::fromLatin1(notify::kClickSelectEnd));
}

void CSelectPanelUI::ShowBand() {
    if (!bandOverlay_) bandOverlay_ = new BandOverlay(this);
    bandOverlay_->setGeometry(band_);
    bandOverlay_->raise();
    bandOverlay_->show();
}

} // namespace talonyx
