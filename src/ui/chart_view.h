#pragma once
#include <vector>

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

class QPainter;

namespace talonyx {

// A pie or bar chart of named values. Layout attributes: "view" ("pie" or "histpgram"),
// "shadowimage" and "shadowimageheight" (a picture under the bars), "pillarimage" and
// "pillarimagewidth" (the picture and width of one bar), "showtext" (names and values written),
// "showhtml" (accepted; names are plain text), "font" (a numbered font, or a Designer font).
class CChartViewUI : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString view READ View WRITE SetView)
    Q_PROPERTY(QString shadowimage MEMBER shadowImage_)
    Q_PROPERTY(int shadowimageheight MEMBER shadowImageHeight_)
    Q_PROPERTY(QString pillarimage MEMBER pillarImage_)
    Q_PROPERTY(int pillarimagewidth MEMBER pillarImageWidth_)
    Q_PROPERTY(bool showhtml MEMBER showHtml_)
    Q_PROPERTY(bool showtext MEMBER showText_)
    // Shadows the widget's font property so a layout may give a font number.
    Q_PROPERTY(QVariant font READ FontValue WRITE SetFontValue)
public:
    enum class Kind { Pie, Bars };

    struct Item {
        QString name;
        double value = 0;
        QColor colour; // invalid: the next colour of the chart's palette
    };

    explicit CChartViewUI(QWidget* parent = nullptr);

    QString View() const { return kind_ == Kind::Pie ? QStringLiteral("pie") : QStringLiteral("histpgram"); }
    // Anything but "histpgram" is a pie.
    void SetView(const QString& view);
    Kind ViewKind() const { return kind_; }

    // Negative values count as 0.
    void AddItem(const QString& name, double value, QColor colour = {});
    void RemoveAllItems();
    const std::vector<Item>& Items() const { return items_; }

    QVariant FontValue() const { return QVariant::fromValue(QWidget::font()); }
    void SetFontValue(const QVariant& value);

    QSize sizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ColourOf(size_t index) const;
    void PaintPie(QPainter& painter) const;
    void PaintBars(QPainter& painter) const;

    Kind kind_ = Kind::Pie;
    std::vector<Item> items_;
    QString shadowImage_;
    int shadowImageHeight_ = 0;
    QString pillarImage_;
    int pillarImageWidth_ = 0;
    bool showHtml_ = false;
    bool showText_ = true;
};

} // namespace talonyx
