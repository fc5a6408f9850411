#pragma once
#include <array>
#include <span>

#include <QColor>
#include <QLabel>

namespace talonyx {

// A strip of 500 values drawn as one-pixel black bars two pixels apart, from the bottom up; a value
// of 8192 fills the height. Layout attribute "bkcolor" sets the background.
class CZezezEzadevUI : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ BackgroundColor WRITE SetBackgroundColor)
public:
    static constexpr int kValueCount = 500;
    static constexpr int kFullScale = 8192;

    explicit CZezezEzadevUI(QWidget* parent = nullptr);

    const std::array<int, kValueCount>& Values() const { return values_; }
    // Replaces the first values; the rest stay. Values are clamped to 0..8192.
    void SetValues(std::span<const int> values);

    QColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, kValueCount> values_{};
    QColor background_{Qt::white};
};

} // namespace talonyx
