#pragma once
#include "ui/window_base.h"

namespace talonyx {

// The about window: the program's version and its home page.
class CAboutWnd : public CWindowBase {
    Q_OBJECT
public:
    static constexpr char kWindowName[] = "AboutWnd";
    // The label's own text id: the translated "software_rev_text" followed by the version.
    static constexpr char kVersionTextId[] = "about_version_label_text";

    explicit CAboutWnd(QWidget* parent = nullptr);

protected:
    QString LayoutFile() const override { return QStringLiteral("AboutWnd.ui"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::optional<QString> QueryText(const QString& id) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowMaximised(bool maximised);
};

} // namespace talonyx
