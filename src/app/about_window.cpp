/*
 * Builds the about window from its layout and answers its clicks and keys. InitWindow adds
 * title-bar dragging and ties the version label to a text id that QueryText answers. It hides the
 * home-page button when HomePage() is empty and sets the maximise and restore buttons for a
 * normal-sized window. Notify handles the title-bar buttons and the home-page button, and
 * keyPressEvent closes the window on Escape, Return or Enter.
 */
#include "app/about_window.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include "app/title_bar_drag.h"
#include "net/app_version.h"
#include "ui/language.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {
// Object names looked up with FindControl in the window's layout.
constexpr char kVersionLabel[] = "software_ver_label";
constexpr char kHomePage[] = "homepage_btn";
} // namespace

CAboutWnd::CAboutWnd(QWidget* parent) : CWindowBase(parent) {
    setObjectName(QString::fromLatin1(kWindowName));
}

void CAboutWnd::InitWindow() {
    if (QWidget* bar = FindControl(QStringLiteral("title_bar"))) new TitleBarDrag(bar, this);
    // The label is tied to kVersionTextId with a resolver that forwards to QueryText, the only
    // place that knows that id.
    SetTextId(FindControl(QString::fromLatin1(kVersionLabel)), QString::fromLatin1(kVersionTextId),
              [this](const QString& id) { return QueryText(id); });
    // A build that names no home page has nothing to open.
    if (QWidget* button = FindControl(QString::fromLatin1(kHomePage)))
        button->setVisible(!HomePage().empty());
    ShowMaximised(false);
}

std::optional<QString> CAboutWnd::QueryText(const QString& id) const {
    // Any other id gets no text here. The version text is the translated revision text, then " V",
    // then the version string.
    if (id != QLatin1String(kVersionTextId)) return std::nullopt;
    return CLanguage::Instance().Translate(QStringLiteral("software_rev_text")) + QStringLiteral(" V") +
           QString::fromStdString(ApplicationVersion());
}

void CAboutWnd::ShowMaximised(bool maximised) {
    if (QWidget* button = FindControl(QStringLiteral("maxbtn"))) button->setVisible(!maximised);
    if (QWidget* button = FindControl(QStringLiteral("restorebtn"))) button->setVisible(maximised);
}

void CAboutWnd::Notify(TNotifyUI& msg) {
    if (msg.type != QLatin1String("click")) return;
    if (msg.sender == QLatin1String("closebtn")) {
        Close(0);
    } else if (msg.sender == QLatin1String("minbtn")) {
        showMinimized();
    } else if (msg.sender == QLatin1String("maxbtn") || msg.sender == QLatin1String("restorebtn")) {
        // Both buttons share one branch: the clicked one decides the new state, and ShowMaximised
        // swaps the buttons so only the opposite action is offered.
        const bool maximise = msg.sender == QLatin1String("maxbtn");
        maximise ? showMaximized() : showNormal();
        ShowMaximised(maximise);
    } else if (msg.sender == QLatin1String(kHomePage)) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(HomePage())));
    }
}

// Return and Escape close the window, as in the program's other small windows.
void CAboutWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Close(0);
        return;
    }
    CWindowBase::keyPressEvent(event);
}

} // namespace talonyx
