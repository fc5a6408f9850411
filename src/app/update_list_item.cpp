/*
 * Builds an update list row from a layout file and restyles it from a table of nine states.
 * SetState picks a table row and sets from it the check's enabled state, the label colours, the
 * status text and which progress and done widgets show. SetRow fills the name, versions and tool
 * tip, then applies the state and the row's own check flags. SetProgress updates the bar and its
 * percent text. Enter and leave set a hover property that lets the style sheet frame the row.
 */
#include "app/update_list_item.h"

#include <array>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include "app/app_log.h"
#include "ui/controls.h"
#include "ui/layout_builder.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {

// One look per state: the status text id, whether the check may be used, the label colour and the
// colour for disabled labels, and whether the progress widgets or the done mark show.
struct StateLook {
    const char* textId;
    bool checkEnabled;
    const char* colour; // normal and selected
    const char* disabledColour;
    bool progress;
    bool done;
};

// Rows 0-8: the list item states.
constexpr std::array<StateLook, 9> kLooks{{
    {"LessUpdateText", false, "#FFFFFF", "#666666", false, false},
    {"NeedUpdateText", true, "#0099FF", "#0078C8", false, false},
    {"NeedUpdateText", true, "#0099FF", "#0078C8", false, false},
    {"DownloadWaitText", false, "#0099FF", "#0078C8", false, false},
    {"DownloadIngText", false, "#0099FF", "#0078C8", true, false},
    {"DownloadOkText", false, "#0099FF", "#0078C8", false, true},
    {"UpdateIngText", false, "#0099FF", "#0078C8", true, false},
    {"UpdateOkText", false, "#FFFFFF", "#666666", false, false},
    {"UpdateFailText", true, "#0099FF", "#0078C8", false, false},
}};

} // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("update_list_item"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CLayoutBuilder builder;
    QWidget* content = builder.Build(QString::fromLatin1(kLayoutFile), this);
    // The row is then left empty, with check_ null and state_ at -1, so IsChecked answers false.
    if (!content) {
        qCWarning(lcApp) << "the update list row" << kLayoutFile << "cannot be built:" << builder.LastError();
        return;
    }
    layout->addWidget(content);
    check_ = qobject_cast<QAbstractButton*>(Child("check_name_select"));
    if (check_) check_->setCheckable(true);
    // State 7 shows the updated text in white with the check disabled. Because state_ starts at
    // -1, this first call is never skipped as a repeat.
    SetState(7);
}

QWidget* CUpdateInfoListItemUI::Child(const char* name) const {
    return FindSubControl(this, QString::fromLatin1(name));
}

bool CUpdateInfoListItemUI::IsChecked() const {
    return check_ && check_->isChecked();
}

void CUpdateInfoListItemUI::SetState(int state) {
    // An unchanged state, a negative one, or 9 and above returns here, leaving styles and
    // visibility as they were.
    if (state == state_ || state < 0 || state >= static_cast<int>(kLooks.size())) return;
    state_ = state;
    const StateLook& look = kLooks[static_cast<size_t>(state)];
    if (check_) check_->setEnabled(look.checkEnabled);
    setStyleSheet(
        QStringLiteral("QLabel, QCheckBox { color: %1; } QLabel:disabled, QCheckBox:disabled { color: %2; }")
            .arg(QLatin1String(look.colour), QLatin1String(look.disabledColour)));
    SetTextId(Child("update_status_text"), QString::fromLatin1(look.textId));
    if (QWidget* progress = Child("update_status_ing")) progress->setVisible(look.progress);
    if (QWidget* value = Child("update_progress_value")) value->setVisible(look.progress);
    if (QWidget* done = Child("update_status_ok")) done->setVisible(look.done);
}

void CUpdateInfoListItemUI::SetRow(const UpdateRow& row) {
    if (check_) SetText(check_, QString::fromStdString(row.name));
    SetText(Child("OldRev"), QString::fromStdString(row.installedVersionText));
    if (QWidget* newer = Child("updateRev")) {
        SetText(newer, QString::fromStdString(row.newVersionText));
        newer->setVisible(!row.newVersionText.empty());
    }
    downloadPath_ = QString::fromStdString(row.downloadPath);
    setToolTip(downloadPath_);
    SetState(row.state);
    // This comes after SetState so the row's own flags win. For example, state 1 enables the
    // check, but a row with checkEnabled false disables it again.
    if (check_) {
        check_->setEnabled(row.checkEnabled);
        check_->setChecked(row.checked);
    }
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    if (auto* bar = qobject_cast<QProgressBar*>(Child("update_status_ing"))) bar->setValue(percent);
    SetText(Child("update_progress_value"), QStringLiteral("%1%").arg(percent));
}

// The list draws a frame around the row under the mouse while it is not checked.
void CUpdateInfoListItemUI::enterEvent(QEnterEvent* event) {
    // Unpolishing and polishing again makes the style sheet read the changed hover property. A
    // property change alone does not restyle the widget.
    setProperty("hover", isEnabled() && !IsChecked());
    style()->unpolish(this);
    style()->polish(this);
    QWidget::enterEvent(event);
}

void CUpdateInfoListItemUI::leaveEvent(QEvent* event) {
    setProperty("hover", false);
    style()->unpolish(this);
    style()->polish(this);
    QWidget::leaveEvent(event);
}

} // namespace talonyx
