/*
 * Draws the profile menu's icons in code: each shape function builds a QPainterPath on an 18-unit
 * grid, Draw strokes it, never fills it, onto a transparent double-size pixmap, and
 * ProfileMenuIcon picks the shape by exact button name.
 */
#include "app/profile_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace talonyx {

namespace {

// Drawn on an 18 × 18 grid, twice over for sharp edges on scaled screens.
constexpr int kIconSize = 18;
// Pixmaps are 18 × 2 = 36 pixels; a device pixel ratio of 2 lays them out as 18.
constexpr qreal kScale = 2.0;
const QColor kLine(0xc9, 0xcf, 0xd6);

QPainterPath Plus() {
    QPainterPath p;
    p.moveTo(9, 3.5);
    p.lineTo(9, 14.5);
    p.moveTo(3.5, 9);
    p.lineTo(14.5, 9);
    return p;
}

QPainterPath Bin() {
    QPainterPath p;
    p.moveTo(3, 5);
    p.lineTo(15, 5);
    p.moveTo(7, 5);
    p.lineTo(7, 3);
    p.lineTo(11, 3);
    p.lineTo(11, 5);
    p.moveTo(4.5, 5);
    p.lineTo(5.5, 15);
    p.lineTo(12.5, 15);
    p.lineTo(13.5, 5);
    p.moveTo(7.8, 8);
    p.lineTo(7.8, 12.5);
    p.moveTo(10.2, 8);
    p.lineTo(10.2, 12.5);
    return p;
}

QPainterPath Copy() {
    QPainterPath p;
    p.addRoundedRect(QRectF(6.5, 6.5, 8.5, 8.5), 1.5, 1.5);
    p.moveTo(3.5, 11.5);
    p.lineTo(3.5, 4.5);
    p.quadTo(3.5, 3.5, 4.5, 3.5);
    p.lineTo(11.5, 3.5);
    return p;
}

// An arrow into (down) or out of (up) a tray.
QPainterPath Tray(bool down) {
    QPainterPath p;
    // Down runs the shaft from y 3 to a tip at 11 with wings at 7.5; up mirrors it with the tip at
    // 3 and wings at 6.5.
    const qreal tip = down ? 11 : 3;
    const qreal tail = down ? 3 : 11;
    const qreal wing = down ? 7.5 : 6.5;
    p.moveTo(9, tail);
    p.lineTo(9, tip);
    p.moveTo(5.5, wing);
    p.lineTo(9, tip);
    p.lineTo(12.5, wing);
    p.moveTo(3, 12);
    p.lineTo(3, 15);
    p.lineTo(15, 15);
    p.lineTo(15, 12);
    return p;
}

QPainterPath Reset() {
    QPainterPath p;
    const QRectF circle(3.5, 3.5, 11, 11);
    // Qt's 90° is the circle's top, (9, 3.5); sweeping 270° counterclockwise from there leaves the
    // upper-right quarter open.
    p.arcMoveTo(circle, 90);
    p.arcTo(circle, 90, 270);
    // The arrow head at the arc's start, pointing back the way it turns.
    p.moveTo(9, 3.5);
    p.lineTo(6.5, 1.5);
    p.moveTo(9, 3.5);
    p.lineTo(6.8, 6);
    return p;
}

QIcon Draw(const QPainterPath& path) {
    QPixmap pixmap(QSize(kIconSize, kIconSize) * kScale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kScale, kScale);
        painter.setPen(QPen(kLine, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    pixmap.setDevicePixelRatio(kScale);
    return QIcon(pixmap);
}

} // namespace

QIcon ProfileMenuIcon(const QString& buttonName) {
    struct Row {
        const char* name;
        QPainterPath (*draw)();
    };
    // Built once, on the first call; the tray rows wrap Tray because entries take no argument.
    static const Row rows[] = {
        {"device_add_btn", Plus},
        {"device_sub_btn", Bin},
        {"device_copy_btn", Copy},
        {"device_import_btn", [] { return Tray(true); }},
        {"device_export_btn", [] { return Tray(false); }},
        {"device_reset_btn", Reset},
    };
    for (const Row& row : rows) {
        // A name not in the table, such as device_profile_edit_save_btn, gives a null icon.
        if (buttonName == QLatin1String(row.name)) return Draw(row.draw());
    }
    return {};
}

} // namespace talonyx
