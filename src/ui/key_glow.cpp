#include "ui/key_glow.h"

#include <algorithm>
#include <array>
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

// x / 255 for a product of two bytes, rounded, in 16 bits and without a division.
constexpr std::uint16_t Div255(std::uint16_t x) {
    const auto t = static_cast<std::uint16_t>(x + 128);
    return static_cast<std::uint16_t>((t + (t >> 8)) >> 8);
}

constexpr std::uint16_t Mul(std::uint16_t a, std::uint16_t b) {
    return Div255(static_cast<std::uint16_t>(a * b));
}

// Runs for every key whose colour changed in a lighting frame: 16-bit arithmetic on blocks of a
// fixed size, which the compiler turns into vector instructions.
QImage KeyGlowShape::Draw(std::uint32_t packedColour, unsigned strength) const {
    QImage out(pixels_, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio_);
    // A 32-bit picture has no padding between its lines.
    auto* pixels = reinterpret_cast<std::uint32_t*>(out.bits());
    const size_t count = static_cast<size_t>(pixels_.width()) * static_cast<size_t>(pixels_.height());
    const auto level = static_cast<std::uint16_t>(std::min(strength, 255u));
    const std::array<std::uint16_t, 3> colour{static_cast<std::uint16_t>((packedColour >> 16) & 0xFF),
                                              static_cast<std::uint16_t>((packedColour >> 8) & 0xFF),
                                              static_cast<std::uint16_t>(packedColour & 0xFF)};
    const std::uint8_t* coverage = coverage_.data();
    const std::uint8_t* highlight = highlight_.data();
    const auto pixel = [&](size_t i) {
        const std::uint16_t alpha = Mul(coverage[i], level);
        const std::uint16_t wash = highlight[i];
        // The colour washed towards white, at the light's strength; blue, green, red from the low byte.
        std::uint32_t argb = static_cast<std::uint32_t>(alpha) << 24;
        for (size_t c = 0; c < 3; ++c) {
            const auto lit = static_cast<std::uint16_t>(
                colour[c] + Mul(static_cast<std::uint16_t>(255 - colour[c]), wash));
            argb |= static_cast<std::uint32_t>(Mul(lit, alpha)) << (8 * c);
        }
        return argb;
    };
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (size_t k = 0; k < kBlock; ++k)
            pixels[i + k] = pixel(i + k);
    for (; i < count; ++i)
        pixels[i] = pixel(i);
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
