#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSize>

namespace talonyx {

// The shape of an LED's light under one key cap: how much light each pixel of the button gets
// (coverage) and how much of it is washed towards white in the middle of the face (highlight). The
// shape is drawn once per cap geometry; a colour is then laid on it with plain pixel arithmetic, so a
// lighting frame that recolours every key never goes through the painter's antialiased path fills
// (which hand large fills to helper threads and cost a thread switch per key).
class KeyGlowShape {
public:
    // `buttonSize` in device-independent pixels, `cap` inside it, `radius` of the cap's corners,
    // `ratio` the device pixel ratio.
    KeyGlowShape(QSize buttonSize, const QRectF& cap, qreal radius, qreal ratio);

    // The light of `packedColour` (red | green << 8 | blue << 16) at `level` 0..255, premultiplied,
    // the size of the button in device pixels with the ratio set. Keys of one shape share the
    // pictures of the colours they showed lately: in most effects many keys light alike.
    QImage Tint(std::uint32_t packedColour, int level) const;

    // One shape per geometry, shared by all keys of that size (UI thread only).
    static std::shared_ptr<const KeyGlowShape> For(QSize buttonSize, const QRectF& cap, qreal radius,
                                                   qreal ratio);

private:
    QImage Draw(std::uint32_t packedColour, unsigned level) const;

    QSize pixels_;
    qreal ratio_;
    std::vector<std::uint8_t> coverage_;
    std::vector<std::uint8_t> highlight_;
    mutable std::unordered_map<std::uint32_t, QImage> tinted_;
};

} // namespace talonyx
