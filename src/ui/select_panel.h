#pragma once
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace talonyx {

// The container of a device picture's keys. Dragging over it with the left button selects every
// key whose cap the band touches (partly covered ones too) and deselects the others, live while the
// band moves; the end of a drag sends "click_select_end". A click without a drag changes no selection.
class CSelectPanelUI : public QWidget {
    Q_OBJECT
public:
    explicit CSelectPanelUI(QWidget* parent = nullptr);

    bool IsDragging() const { return dragging_; }
    // The band in panel coordinates while a drag runs, else empty.
    QRect SelectionRect() const { return dragging_ ? band_ : QRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowBand();
    QRect BandTo(QPoint at) const;
    void MarkKeysInBand();

    QPoint start_;
    QRect band_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointer<QWidget> bandOverlay_;
};

} // namespace talonyx
