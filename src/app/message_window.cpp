#include "app/message_window.h"

#include <algorithm>

#include <QKeyEvent>
#include <QStyle>

#include "app/app_log.h"
#include "app/title_bar_drag.h"
#include "ui/dpi.h"
#include "ui/text_ids.h"

namespace talonyx {
namespace {

constexpr char kTitle[] = "MessageTitle";
constexpr char kText[] = "MessageText";
constexpr char kConfirm[] = "confirm_btn";
constexpr char kCancel[] = "cancel_btn";
constexpr char kDiscard[] = "discard_btn";

// The texts of the three buttons of the question about unwritten changes.
constexpr char kWriteText[] = "key_pending_write_text";
constexpr char kStayText[] = "key_pending_stay_text";
constexpr char kCloseButton[] = "closebtn";
constexpr char kTitleBar[] = "title_bar";

} // namespace

CMsgWnd::CMsgWnd(QWidget* parent) : CWindowBase(parent) {
    setObjectName(QString::fromLatin1(kWindowName));
}

void CMsgWnd::InitWindow() {
    // Frameless, so its own title bar is what the user drags.
    if (QWidget* bar = FindControl(QString::fromLatin1(kTitleBar))) new TitleBarDrag(bar, this);
}

void CMsgWnd::SetTitle(const QString& title) {
    if (!title.isEmpty()) SetText(FindControl(QString::fromLatin1(kTitle)), title);
}

void CMsgWnd::SetMessage(const QString& text, bool resourceText) {
    if (text.isEmpty()) return;
    QWidget* label = FindControl(QString::fromLatin1(kText));
    if (resourceText)
        SetTextId(label, text);
    else
        SetText(label, text);
    // A long text wraps and makes the window taller, never wider than the layout.
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    resize(width(), std::max(height(), needed));
}

void CMsgWnd::SetButtons(int buttons) {
    if (QWidget* confirm = FindControl(QString::fromLatin1(kConfirm))) {
        confirm->setVisible(true);
        // Red only where confirming gives something up; a plain notice's OK is no warning.
        confirm->setProperty("danger", buttons == kOkCancel);
        if (buttons == kWriteDiscardCancel) SetTextId(confirm, QString::fromLatin1(kWriteText));
        confirm->style()->unpolish(confirm);
        confirm->style()->polish(confirm);
    }
    if (QWidget* discard = FindControl(QString::fromLatin1(kDiscard)))
        discard->setVisible(buttons == kWriteDiscardCancel);
    if (QWidget* cancel = FindControl(QString::fromLatin1(kCancel))) {
        cancel->setVisible(buttons != kOk);
        if (buttons == kWriteDiscardCancel) SetTextId(cancel, QString::fromLatin1(kStayText));
    }
}

void CMsgWnd::UseDpi(int dpi) {
    if (dpi == Dpi()) return;
    if (!IsSupportedDpi(dpi)) {
        qCDebug(lcApp) << "MSG_WND DPI SET ERROR" << dpi;
        dpi = kDefaultDpi;
    }
    SetDpi(dpi);
}

void CMsgWnd::Notify(TNotifyUI& msg) {
    if (!msg.Is(notify::kClick)) return;
    if (msg.sender == QLatin1String(kConfirm))
        Close(1);
    else if (msg.sender == QLatin1String(kDiscard))
        Close(2);
    else if (msg.sender == QLatin1String(kCancel) || msg.sender == QLatin1String(kCloseButton))
        Close(0);
}

void CMsgWnd::OnFinalMessage() {
    deleteLater();
}

void CMsgWnd::keyPressEvent(QKeyEvent* event) {
    // The window has no frame, so Escape stands in for the system close.
    if (event->key() == Qt::Key_Escape) {
        Close(0);
        return;
    }
    CWindowBase::keyPressEvent(event);
}

int ShowMessage(QWidget* parent, const QString& title, const QString& text, int dpi, bool resourceText,
                int buttons) {
    auto* window = new CMsgWnd();
    if (!window->Create(parent, {}, Qt::Tool | Qt::FramelessWindowHint)) {
        qCWarning(lcApp).noquote() << "message window could not be built; message not shown:" << text;
        delete window;
        return 0;
    }
    window->SetTitle(title);
    window->SetMessage(text, resourceText);
    window->UseDpi(dpi);
    window->SetButtons(buttons);
    window->CenterWindow();
    // The window deletes itself once closed; only the code is left.
    const int answer = window->ShowModal();
    return answer == 1 || (answer == 2 && buttons == CMsgWnd::kWriteDiscardCancel) ? answer : 0;
}

void ShowNotice(QWidget* parent, const QString& text, int dpi) {
    auto* window = new CMsgWnd();
    if (!window->Create(parent, {}, Qt::Tool | Qt::FramelessWindowHint)) {
        qCWarning(lcApp).noquote() << "message window could not be built; notice not shown:" << text;
        delete window;
        return;
    }
    window->SetMessage(text, false);
    window->UseDpi(dpi);
    window->SetButtons(0);
    window->CenterWindow();
    window->ShowWindow(true); // closing it frees it, as for a modal message
}

} // namespace talonyx
