#pragma once
#include <cstdint>
#include <memory>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include "ui/key_glow.h"

namespace talonyx {

// One key or LED of a device picture. It looks like a key cap; while its light overlay is on it
// shows the LED's colour at the LED's level, so the page previews the lighting key by key.
// Layout attributes: "lightimage" (overlay picture, tinted with the LED colour; without one the
// cap itself glows), "keysetimage" (mark of a key that has an assignment), "gmnametextcolor"
// (accepted for old layouts, no effect).
//
// Inside a select panel the panel draws its keys in its own paint, so a lighting frame that recolours
// every key is one paint of one widget rather than a hundred widget paints; the key then asks the
// panel to repaint its rectangle wherever a plain button would repaint itself.
class CDeviceKeyButtonUI : public QPushButton {
    Q_OBJECT
    // Layouts and language changes set the label through the property: the panel must hear of it.
    Q_PROPERTY(QString text READ text WRITE SetKeyText)
    Q_PROPERTY(QString lightimage READ LightImage WRITE SetLightImage)
    Q_PROPERTY(QString keysetimage READ KeySetImage WRITE SetKeySetImage)
    Q_PROPERTY(QString gmnametextcolor READ GmNameTextColor WRITE SetGmNameTextColor)
public:
    static constexpr std::uint32_t kDefaultLightColor = 0x000000FF; // packed, red in the low byte
    static constexpr int kDefaultLightLevel = 200;

    explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);

    // `color` is packed (red | green << 8 | blue << 16), `level` 0..255 (larger values count as
    // 255); `on` switches the overlay.
    void SetLight(std::uint32_t color, int level, bool on);
    std::uint32_t LightColor() const { return lightColor_; }
    int LightLevel() const { return lightLevel_; }
    bool IsLightOn() const { return lightOn_; }

    bool IsKeySelected() const { return selected_; }
    void SetKeySelected(bool selected);

    bool IsKeySetShown() const { return keySetShown_; }
    void SetKeySetShown(bool shown);

    // A key whose function is not its own: marked, so remapped keys stand out on the picture.
    bool IsKeyHighlighted() const { return highlighted_; }
    void SetKeyHighlighted(bool highlighted);

    QString LightImage() const { return lightImage_; }
    void SetLightImage(const QString& image);
    QString KeySetImage() const { return keySetImage_; }
    void SetKeySetImage(const QString& image);
    QString GmNameTextColor() const { return gmNameTextColor_; }
    void SetGmNameTextColor(const QString& colour) { gmNameTextColor_ = colour; }

    void SetKeyText(const QString& text);

    // Draws the key in its own coordinates; the painter is left as it was given.
    void PaintKey(QPainter& painter);
    // The select panel draws this key (it is the key's parent).
    bool DrawnByPanel() const;

    QSize sizeHint() const override;
    // The key cap as drawn, in the button's coordinates: the margin round it belongs to no key.
    QRect CapRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Repaints the key where it is drawn: itself, or its rectangle of the panel.
    void Repaint();
    void FollowParent();
    void PaintKeyLayers(QPainter& painter);
    void PaintCap(QPainter& painter, const QRectF& cap, qreal radius) const;
    void PaintLight(QPainter& painter, const QRectF& cap, qreal radius);
    QImage TintedLightImage(const QRectF& cap, qreal ratio) const;
    const QPixmap& LabelPixmap(const QRectF& cap, qreal ratio);

    std::uint32_t lightColor_ = kDefaultLightColor;
    int lightLevel_ = kDefaultLightLevel;
    bool lightOn_ = false;
    struct CapLook {
        QSize size;
        qreal ratio = 0;
        bool hovered = false;
        bool pressed = false;
        bool operator==(const CapLook&) const = default;
    };
    QPixmap capCache_;
    CapLook capLook_;
    struct LightLook {
        QSize size;
        qreal ratio = 0;
        std::uint32_t colour = 0;
        int level = 0;
        bool operator==(const LightLook&) const = default;
    };
    QImage lightCache_;
    QRectF lightCacheAt_;
    LightLook lightLook_;
    struct LabelLook {
        QString text;
        QFont font;
        QSize size;
        qreal ratio = 0;
        bool operator==(const LabelLook&) const = default;
    };
    QPixmap labelCache_;
    LabelLook labelLook_;
    std::shared_ptr<const KeyGlowShape> glowShape_;
    QSize glowSize_;
    qreal glowRatio_ = 0;
    bool selected_ = false;
    bool keySetShown_ = true;
    bool highlighted_ = false;
    // The pointer moved over the key: a window that appears under a resting pointer shows no hover.
    bool hoverSeen_ = false;
    QString lightImage_;
    QString keySetImage_;
    QString gmNameTextColor_;
};

} // namespace talonyx
