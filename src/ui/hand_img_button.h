#pragma once
#include <QPushButton>
#include <QString>

namespace talonyx {

// A picture (a hand-drawn shooting pattern, a macro picture) with a small delete mark near its
// bottom-right corner. The mark shows while the mouse is over the button; releasing the button on
// the mark sends "click_handdelete" instead of a click. Layout attributes: "handimage",
// "deletenormalimage", "deletehotimage" (without mark pictures a round cross is drawn).
class CHandImgButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
    Q_PROPERTY(QString deletenormalimage READ DeleteNormalImage WRITE SetDeleteNormalImage)
    Q_PROPERTY(QString deletehotimage READ DeleteHotImage WRITE SetDeleteHotImage)
public:
    explicit CHandImgButtonUI(QWidget* parent = nullptr);

    QString HandImage() const { return handImage_; }
    void SetHandImage(const QString& image);
    QString DeleteNormalImage() const { return deleteNormal_; }
    void SetDeleteNormalImage(const QString& image);
    QString DeleteHotImage() const { return deleteHot_; }
    void SetDeleteHotImage(const QString& image);

    // The delete mark's square: 20 × 20, its left edge 30 and its top edge 29 from the right and
    // bottom edges (all DPI-scaled).
    QRect DeleteRect() const;
    bool IsDeleteShown() const { return hovered_; }
    bool IsDeleteHot() const { return hovered_ && overMark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TrackMark(QPoint at);

    QString handImage_;
    QString deleteNormal_;
    QString deleteHot_;
    bool hovered_ = false;
    bool overMark_ = false;
};

} // namespace talonyx
