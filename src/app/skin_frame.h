#pragma once
#include <functional>

#include <QPointer>

#include "app/skin_change.h"
#include "ui/window_base.h"

namespace talonyx {

// The drop-down under the main window's skin button: pictures and colours for the main window's
// background. It closes when the user clicks elsewhere and frees itself.
class CSkinFrame : public CWindowBase {
    Q_OBJECT
public:
    static constexpr char kWindowName[] = "UISkinFrame";
    // Asks the user for a picture file; empty when cancelled. Tests put their own in.
    using PictureChooser = std::function<QString(QWidget* parent)>;

    // `skinFile`: where picture choices are remembered ("main.ini").
    CSkinFrame(QWidget* anchor, QString skinFile);

    // Builds the window and shows it under the anchor; false when the layout cannot be built.
    bool Open();
    static void SetPictureChooser(PictureChooser chooser);

protected:
    QString LayoutFile() const override { return QStringLiteral("skin.ui"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    void OnFinalMessage() override { deleteLater(); }

private:
    void ShowTab(int page);
    void ChoosePicture(const QString& image, const char* flags);

    QPointer<QWidget> anchor_;
    QString skinFile_;
};

} // namespace talonyx
