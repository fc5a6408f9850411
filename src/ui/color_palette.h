#pragma once
#include <QColor>
#include <QWidget>

namespace talonyx {

// Colour palette: a hue (across) by saturation (down) field over a brightness bar. A user pick
// emits ColorChanged, which the event bridge reports as "colorchanged" with the colour in wParam;
// SetSelectColor from code emits nothing.
class CColorPaletteUI : public QWidget {
    Q_OBJECT
public:
    explicit CColorPaletteUI(QWidget* parent = nullptr);

    // Colours are 0xAARRGGBB, alpha always 0xFF.
    QRgb SelectColor() const;
    void SetSelectColor(QRgb argb);

    QSize sizeHint() const override { return {240, 160}; }

signals:
    void ColorChanged(QRgb argb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Part { None, Field, Bar };
    QRect FieldRect() const;
    QRect BarRect() const;
    void PickAt(QPoint at);

    int hue_ = 0;        // 0..359
    int saturation_ = 0; // 0..255
    int value_ = 255;    // 0..255
    Part dragging_ = Part::None;
};

} // namespace talonyx
