#include "ui/key_glow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace talonyx {

namespace {

// Shapes kept at most; a window resized again and again must not collect them without end.
constexpr size_t kShapeCacheLimit = 32;
// Colours kept per shape: about one frame's worth of a colourful effect (a few hundred KB).
constexpr size_t kTintCacheLimit = 64;

QPainterPath RoundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor White(qreal alpha) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha));
}

// The alpha channel of a picture drawn in white: how much of a colour each pixel takes.
std::vector<std::uint8_t> AlphaOf(const QImage& image) {
    std::vector<std::uint8_t> alpha;
    alpha.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            alpha.push_back(static_cast<std::uint8_t>(qAlpha(line[x])));
    }
    return alpha;
}

} // namespace

KeyGlowShape::KeyGlowShape(QSize buttonSize, const QRectF& cap, qreal radius, qreal ratio)
    : pixels_((QSizeF(buttonSize) * ratio).toSize()), ratio_(ratio) {
    QImage light(pixels_, QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    QImage wash = light;
    {
        // An LED under a translucent cap: a halo round the key, brightest in the middle of the face.
        QPainter painter(&light);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        const qreal spread = std::max<qreal>(1.0, cap.left());
        painter.setBrush(White(0.28));
        painter.drawPath(RoundedPath(cap.adjusted(-spread, -spread, spread, spread), radius + spread));

        QRadialGradient glow(cap.center(), std::max(cap.width(), cap.height()) * 0.7);
        glow.setColorAt(0.0, White(0.85));
        glow.setColorAt(0.6, White(0.6));
        glow.setColorAt(1.0, White(0.4));
        painter.setBrush(glow);
        painter.drawPath(RoundedPath(cap, radius));

        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(White(0.95), 1.2));
        painter.drawPath(RoundedPath(cap.adjusted(0.6, 0.6, -0.6, -0.6), radius));
    }
    {
        // The middle of the face looks paler than its rim, as a lit cap does.
        QPainter painter(&wash);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        QRadialGradient centre(cap.center(), std::max(cap.width(), cap.height()) * 0.7);
        centre.setColorAt(0.0, White(0.25));
        centre.setColorAt(0.6, White(0.0));
        painter.setBrush(centre);
        painter.drawPath(RoundedPath(cap, radius));
    }
    coverage_ = AlphaOf(light);
    highlight_ = AlphaOf(wash);
}

QImage KeyGlowShape::Tint(std::uint32_t packedColour, int level) const {
    const unsigned strength = static_cast<unsigned>(std::clamp(level, 0, 255));
    const std::uint32_t key = (packedColour & 0xFFFFFF) | strength << 24;
    if (auto it = tinted_.find(key); it != tinted_.end()) return it->second;
    if (tinted_.size() >= kTintCacheLimit) tinted_.clear();
    QImage image = Draw(packedColour, strength);
    tinted_.emplace(key, image);
    return image;
}

QImage KeyGlowShape::Draw(std::uint32_t packedColour, unsigned strength) const {
    QImage out(pixels_, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio_);
    const unsigned red = packedColour & 0xFF;
    const unsigned green = (packedColour >> 8) & 0xFF;
    const unsigned blue = (packedColour >> 16) & 0xFF;
    size_t i = 0;
    for (int y = 0; y < pixels_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pixels_.width(); ++x, ++i) {
            const unsigned alpha = coverage_[i] * strength / 255;
            if (alpha == 0) {
                line[x] = 0;
                continue;
            }
            const unsigned wash = highlight_[i];
            const auto channel = [alpha, wash](unsigned c) {
                return (c + (255 - c) * wash / 255) * alpha / 255;
            };
            line[x] = qRgba(static_cast<int>(channel(red)), static_cast<int>(channel(green)),
                            static_cast<int>(channel(blue)), static_cast<int>(alpha));
        }
    }
    return out;
}

std::shared_ptr<const KeyGlowShape> KeyGlowShape::For(QSize buttonSize, const QRectF& cap, qreal radius,
                                                      qreal ratio) {
    using Key = std::tuple<int, int, int, int, int, int, int, int>;
    static std::map<Key, std::shared_ptr<const KeyGlowShape>> shapes;
    const auto hundredths = [](qreal v) { return static_cast<int>(std::lround(v * 100)); };
    const Key key{buttonSize.width(),      buttonSize.height(),      hundredths(cap.x()), hundredths(cap.y()),
                  hundredths(cap.width()), hundredths(cap.height()), hundredths(radius),  hundredths(ratio)};
    if (auto it = shapes.find(key); it != shapes.end()) return it->second;
    if (shapes.size() >= kShapeCacheLimit) shapes.clear();
    auto shape = std::make_shared<const KeyGlowShape>(buttonSize, cap, radius, ratio);
    shapes.emplace(key, shape);
    return shape;
}

} // namespace talonyx
