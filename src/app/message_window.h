#pragma once
#include <QString>

#include "ui/window_base.h"

class QWidget;

namespace talonyx {

// The program's only message box, built from skin/message.ui: a frameless window with its own title
// bar, a text, OK and optionally Cancel. It frees itself after it is closed.
class CMsgWnd : public CWindowBase {
public:
    static constexpr char kLayout[] = "message.ui";
    static constexpr char kWindowName[] = "msgwnd";

    // The button sets of SetButtons.
    static constexpr int kOk = 0;
    static constexpr int kOkCancel = 1;
    static constexpr int kWriteDiscardCancel = 2; // unwritten changes: 1 write, 2 discard, 0 stay

    explicit CMsgWnd(QWidget* parent = nullptr);

    // An empty text keeps the layout's.
    void SetTitle(const QString& title);
    void SetMessage(const QString& text, bool resourceText);
    void SetButtons(int buttons);
    // Takes the caller's DPI; a value windows do not accept becomes 96.
    void UseDpi(int dpi);

protected:
    QString LayoutFile() const override { return QString::fromLatin1(kLayout); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    void OnFinalMessage() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows `text` (a language text id when `resourceText` is set, else shown as it is) with OK only
// (buttons 0) or OK and Cancel (buttons 1), modally, and returns 1 when the user confirmed, 0
// otherwise. Buttons 2 ask about changes not written yet: 1 write them, 2 discard them, 0 stay. An
// empty title keeps the layout's title.
int ShowMessage(QWidget* parent, const QString& title, const QString& text, int dpi, bool resourceText,
                int buttons);

// Shows `text` as it is with OK, without waiting for it: for what the user is told rather than asked.
void ShowNotice(QWidget* parent, const QString& text, int dpi);

} // namespace talonyx
