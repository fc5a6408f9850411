#pragma once
#include <QPushButton>
#include <QString>

namespace talonyx {

// The macro recording button: a plain button whose "redioimage" attribute is its icon.
class CRedioMacroButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString redioimage READ RedioImage WRITE SetRedioImage)
public:
    explicit CRedioMacroButtonUI(QWidget* parent = nullptr);

    QString RedioImage() const { return redioImage_; }
    void SetRedioImage(const QString& image);

private:
    QString redioImage_;
};

} // namespace talonyx
