#pragma once
#include <QColor>
#include <QProgressBar>

namespace talonyx {

// Ring-shaped progress: the track in the background colour, the done part in the foreground
// colour clockwise from twelve o'clock, the middle in the inner colour. Layout attributes
// "bkcolor", "forecolor", "innercolor" (colour names or "#rrggbb"); the percentage is written in
// the middle when the progress bar's textVisible is set.
class CCircleProgressUI : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QColor forecolor READ ForegroundColor WRITE SetForegroundColor)
    Q_PROPERTY(QColor innercolor READ InnerColor WRITE SetInnerColor)
public:
    // Width of the ring at 96 DPI.
    static constexpr int kRingWidth = 10;

    explicit CCircleProgressUI(QWidget* parent = nullptr);

    QColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(const QColor& colour);
    QColor ForegroundColor() const { return foreground_; }
    void SetForegroundColor(const QColor& colour);
    QColor InnerColor() const { return inner_; }
    void SetInnerColor(const QColor& colour);

    // The done part in degrees, 0..360.
    double SweepDegrees() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_{0xdd, 0xe1, 0xe6};
    QColor foreground_{0x29, 0xb6, 0xf6};
    QColor inner_{Qt::white};
};

} // namespace talonyx
