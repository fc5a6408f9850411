/*
 * Helpers for page controls: scaling designed lengths to the window's DPI, converting the devices'
 * packed colours, and loading skin pictures at device resolution through the shared QPixmapCache.
 */
#include "ui/page_control_support.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "ui/resources.h"
#include "ui/window_base.h"

namespace talonyx {

namespace {
// "skin:" names are found by Qt through the search path; plain relative names below the skin folder.
QString PicturePath(const QString& name) {
    if (name.startsWith(QLatin1String("skin:"))) return name;
    return ResolveResource(name);
}

bool IsVector(const QString& path) {
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive);
}
} // namespace

int ScaledPx(const QWidget* control, int value) {
    const CWindowBase* window = OwnerWindow(control);
    return window ? window->ScaleValue(value) : value;
}

QColor ColorFromPacked(std::uint32_t packed) {
    // Red is the low byte: 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                  static_cast<int>((packed >> 16) & 0xFF));
}

std::uint32_t PackedFromColor(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8 |
           static_cast<std::uint32_t>(colour.blue()) << 16;
}

QPixmap SkinPixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    if (name.isEmpty() || size.isEmpty()) return {};
    const QString path = PicturePath(name);
    const QSize device = (QSizeF(size) * devicePixelRatio).toSize();
    // The key holds the resolved path and the device size, so one picture at two ratios is cached
    // twice. For example, 24×24 at ratio 1.5 becomes 36×36 and a key ending in "@36x36".
    const QString key = QStringLiteral("talonyx:%1@%2x%3").arg(path).arg(device.width()).arg(device.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;

    if (IsVector(path)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The renderer fills the whole image, so the picture is stretched to the requested size.
        renderer.render(&painter);
        painter.end();
        pixmap = QPixmap::fromImage(std::move(image));
    } else {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) return {};
        // Raster pictures are stretched to the device size, ignoring their own aspect ratio.
        pixmap = QPixmap::fromImage(image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // With the ratio set, the pixmap's logical size is `size` again.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QSize SkinPictureSize(const QString& name) {
    if (name.isEmpty()) return {};
    const QString path = PicturePath(name);
    if (IsVector(path)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    // An unreadable file gives an invalid size.
    return QImageReader(path).size();
}

} // namespace talonyx
