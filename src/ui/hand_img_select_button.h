#pragma once
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QVariant>

namespace talonyx {

// A picture larger than the button, of which the button shows a part; dragging with the left
// button pans it, never past the picture's edges. Layout attributes: "handimage" and "cursor"
// ("arrow", "ibeam", "wait", "cross", "uparrow", "size", "icon", "sizenwse", "sizenesw", "sizewe",
// "sizens", "sizeall", "no", "hand"); a Designer cursor shape is taken as well.
class CHandImgSelectButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
    // Shadows the widget's own cursor property so a layout may name the cursor in words.
    Q_PROPERTY(QVariant cursor READ CursorValue WRITE SetCursorValue)
public:
    explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);

    QString HandImage() const { return handImage_; }
    void SetHandImage(const QString& image);

    // The shown part of the picture, in picture pixels (left, top, right, bottom exclusive).
    QRect SourceRect() const;

    // False for a name that is not one of the cursor words.
    bool SetCursorName(const QString& name);
    QVariant CursorValue() const { return QVariant::fromValue(cursor()); }
    void SetCursorValue(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Pan(QPoint delta);

    QString handImage_;
    QSize pictureSize_;
    QPoint offset_;
    QPoint lastDrag_;
};

} // namespace talonyx
