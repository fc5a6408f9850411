/*
 * A profile bar for one device page: a drop-down of profile names, a name box, an action menu, a
 * delete button and section tabs, built from its own layout file over a profile list object that
 * holds the profiles and their files. Most actions first copy the drop-down's current index into
 * the list, let the list act, and on success bring the widgets into line with it, mostly with
 * signals blocked or without notification, so the one change reported is the list's own choice.
 * SetUp sets the kind and folders, loads the list and selects the first section tab.
 */
#include "app/device_profile_ui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>

#include "app/app_log.h"
#include "app/profile_bar_icons.h"
#include "app/user_notices.h"
#include "profiles/profile_section_tabs.h"
#include "ui/controls.h"
#include "ui/layout_builder.h"
#include "ui/text_ids.h"
#include "ui/ui_types.h"

namespace talonyx {

CDeviceProfileUI::CDeviceProfileUI(QWidget* parent) : QWidget(parent) {
    // The pages give the bar its own background and frame.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The children are built in the constructor; when their layout fails every control pointer
    // stays null, and each later use checks it.
    BuildChildren();
}

void CDeviceProfileUI::BuildChildren() {
    CLayoutBuilder builder;
    // On failure the bar stays empty and only the warning tells why.
    QWidget* content = builder.Build(QString::fromLatin1(kLayoutFile), this);
    if (!content) {
        qCWarning(lcApp) << "the profile selector" << kLayoutFile
                         << "cannot be built:" << builder.LastError();
        return;
    }
    layout()->addWidget(content);
    combo_ = FindSubControl<QComboBox>(content, QString::fromLatin1(kComboName));
    nameEdit_ = FindSubControl<QLineEdit>(content, QString::fromLatin1(kNameEditName));
    if (nameEdit_) {
        // Enter in the name box renames, as the button beside it does.
        connect(nameEdit_, &QLineEdit::returnPressed, this, [this] {
            if (QWidget* rename = Child(kRenameButtonName))
                SendNotify(rename, QString::fromLatin1(notify::kClick));
        });
    }
    menu_ = FindSubControl(content, QString::fromLatin1(kMenuName));
    if (menu_) {
        for (auto* button : menu_->findChildren<QAbstractButton*>()) {
            // Each menu button's icon is chosen by its object name, shown at 18 by 18.
            button->setIcon(ProfileMenuIcon(button->objectName()));
            button->setIconSize(QSize(18, 18));
        }
    }
    // The tabs get a group of their own: the window's groups are shared by every device page, and one
    // page's tab must not unselect another page's.
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    // Tabs are numbered from 1 in the order of kProfileSectionTabs; that number is also the
    // button's id in the group, which SelectedSectionTab returns.
    for (int32_t n = 1; n <= static_cast<int32_t>(kProfileSectionTabs.size()); ++n) {
        if (auto* tab = qobject_cast<QAbstractButton*>(Tab(n))) {
            tab->setCheckable(true);
            // Without auto-exclusivity the buttons do not also act as a group by parent; the own
            // group alone keeps one tab checked.
            tab->setAutoExclusive(false);
            tabs_->addButton(tab, n);
        }
    }
}

QWidget* CDeviceProfileUI::Child(const char* name) const {
    return FindSubControl(this, QString::fromLatin1(name));
}

QWidget* CDeviceProfileUI::Tab(int32_t number) const {
    const std::string_view name = ProfileSectionTab(number);
    // A number without a tab name gives null.
    return name.empty() ? nullptr : FindSubControl(this, QString::fromUtf8(name));
}

std::string CDeviceProfileUI::SetUp(int32_t kind, const std::filesystem::path& userFolder,
                                    const std::filesystem::path& defaultDocument) {
    // The order matters: the kind and folders are set before the list loads, and the tab is chosen
    // after; the result is the id of the profile selected by the load.
    SetDeviceKind(kind);
    SetFolders(userFolder, defaultDocument);
    LoadList();
    SelectSectionTab(1);
    return list_.GetSelectedId();
}

ProfileResult CDeviceProfileUI::LoadList() {
    const ProfileResult result = list_.LoadList();
    // A list that could not be stored is logged, but the bar is still filled from what was loaded.
    if (result != ProfileResult::Done)
        qCWarning(lcApp) << "profile list of" << list_.UserFolder().c_str()
                         << "not stored:" << static_cast<int>(result);
    // The user is told of any repair before the drop-down shows the repaired list.
    TellRecovery();
    FillCombo();
    // LoadList selected the stored profile already; this shows it.
    if (combo_) SelectItem(combo_, list_.GetComboSelection(), false);
    ShowSelectedName();
    UpdateDeleteButton();
    // Each load shows or hides the section tabs anew for the list's device kind.
    for (const SectionTabVisibility& tab : SectionTabsForKind(list_.GetDeviceKind())) {
        if (QWidget* control = FindSubControl(this, QString::fromUtf8(tab.tab)))
            control->setVisible(tab.visible);
    }
    return result;
}

void CDeviceProfileUI::TellRecovery() const {
    const ListRecovery& recovery = list_.LastRecovery();
    const QString listPath = QString::fromStdString(list_.ListPath().string());
    if (recovery.notStored) PostUserNotice({QStringLiteral("profile_list_not_stored_text"), {listPath}});
    QStringList names;
    for (const std::string& name : recovery.recovered)
        names << QString::fromStdString(name);
    const QString recovered = names.join(QStringLiteral(", "));
    const QString copy = QString::fromStdString(recovery.badCopy.string());
    // One of three notices follows from whether a damaged copy was kept and whether profiles were
    // recovered: with a copy and names "A", "B" the rebuilt notice lists "A, B"; with only a copy
    // the damaged notice; with only names the recovered notice. The not-stored notice can come on
    // top.
    if (!recovery.badCopy.empty() && !names.isEmpty())
        PostUserNotice({QStringLiteral("profile_list_rebuilt_text"), {listPath, copy, recovered}});
    else if (!recovery.badCopy.empty())
        PostUserNotice({QStringLiteral("profile_list_damaged_text"), {listPath, copy}});
    else if (!names.isEmpty())
        PostUserNotice({QStringLiteral("profile_list_recovered_text"), {listPath, recovered}});
}

void CDeviceProfileUI::FillCombo() {
    if (!combo_) return;
    // Refilling makes Qt select the first entry, which is not a user's pick.
    const QSignalBlocker quiet(combo_.data());
    combo_->clear();
    for (const ProfileEntry& entry : list_.Entries())
        AppendEntry(entry.name);
    // Nothing stays selected after filling; the caller selects the list's profile.
    combo_->setCurrentIndex(-1);
}

// The last profile cannot go; the button says so instead of doing nothing.
void CDeviceProfileUI::UpdateDeleteButton() {
    QWidget* button = Child(kDeleteButtonName);
    if (!button) return;
    // With one profile left the button is disabled and gets the last-profile tip.
    const bool deletable = list_.GetProfileCount() > 1;
    button->setEnabled(deletable);
    const char* tip = deletable ? "profile_delete_tip" : "profile_delete_last_tip_text";
    // The text ids are applied again only when the tooltip id changed.
    if (button->property("tooltipid").toString() == QLatin1String(tip)) return;
    button->setProperty("tooltipid", QString::fromLatin1(tip));
    ApplyTextIds(button);
}

void CDeviceProfileUI::ShowSelectedProfile() {
    if (combo_) SelectItem(combo_, list_.GetComboSelection(), false);
    ShowSelectedName();
}

void CDeviceProfileUI::AppendEntry(const std::string& name) {
    if (!combo_) return;
    const QString text = QString::fromStdString(name);
    const QSignalBlocker quiet(combo_.data());
    combo_->addItem(text, text);
    // The size hint fixes each row's height to kEntryHeight and leaves the width to the view.
    combo_->setItemData(combo_->count() - 1, QSize(0, kEntryHeight), Qt::SizeHintRole);
    // The entry count changed, so the delete button may become usable.
    UpdateDeleteButton();
}

void CDeviceProfileUI::ShowSelectedName() {
    if (nameEdit_) SetText(nameEdit_, QString::fromStdString(list_.GetSelectedName()));
}

ProfileResult CDeviceProfileUI::SelectProfile(int32_t index, bool notify) {
    // The drop-down moves only for an index it holds, while the list is asked either way; `notify`
    // decides whether the drop-down reports the move.
    if (combo_ && index >= 0 && index < combo_->count()) SelectItem(combo_, index, notify);
    const ProfileResult result = list_.SelectProfile(index);
    ShowSelectedName();
    return result;
}

int32_t CDeviceProfileUI::GetComboSelection() const {
    // Without a drop-down the list's own selection stands in.
    return combo_ ? combo_->currentIndex() : list_.GetComboSelection();
}

void CDeviceProfileUI::TakeComboSelection() {
    if (combo_) list_.SetComboSelection(combo_->currentIndex());
}

QString CDeviceProfileUI::GetNameEditText() const {
    return nameEdit_ ? nameEdit_->text() : QString();
}

void CDeviceProfileUI::SetNameEditText(const QString& text) {
    if (nameEdit_) SetText(nameEdit_, text);
}

void CDeviceProfileUI::ShowProfileMenu(bool on) {
    if (menu_) menu_->setVisible(on);
    if (QWidget* button = Child(kMenuButtonName)) {
        // The style shows the button pressed while its menu is open.
        button->setProperty("open", on);
        // Polishing again makes the style read the changed "open" property, so the button's look
        // follows the menu.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

bool CDeviceProfileUI::IsProfileMenuVisible() const {
    // isHidden, not isVisible: the menu counts as shown even while the bar itself is off screen.
    return menu_ && !menu_->isHidden();
}

ProfileResult CDeviceProfileUI::NewProfile() {
    TakeComboSelection();
    const ProfileResult result = list_.NewProfile();
    // A new profile is last in the list, so its name is appended as the drop-down's last entry.
    if (result == ProfileResult::Done) AppendEntry(list_.Entries().back().name);
    return result;
}

ProfileResult CDeviceProfileUI::CopyProfile() {
    TakeComboSelection();
    const ProfileResult result = list_.CopyProfile();
    if (result == ProfileResult::Done) AppendEntry(list_.Entries().back().name);
    return result;
}

ProfileResult CDeviceProfileUI::ImportProfile(const std::filesystem::path& path) {
    TakeComboSelection();
    const ProfileResult result = list_.ImportProfile(path);
    if (result == ProfileResult::Done) AppendEntry(list_.Entries().back().name);
    return result;
}

ProfileResult CDeviceProfileUI::DeleteProfile() {
    TakeComboSelection();
    // The index is taken before the delete, since the list chooses a new selection while deleting.
    const int32_t removed = list_.GetComboSelection();
    const ProfileResult result = list_.DeleteProfile();
    if (result != ProfileResult::Done) return result;
    ShowSelectedName();
    if (!combo_) return result;
    // Removing the selected entry would make Qt pick a neighbour of its own choosing (and report it);
    // with nothing selected meanwhile, the list's choice is the one change the drop-down reports.
    SelectItem(combo_, -1, false);
    combo_->removeItem(removed);
    UpdateDeleteButton();
    // Only this step reports: with 4 entries and entry 2 deleted, nothing is selected while the
    // entry goes, then the entry the list chose is selected with notification.
    SelectItem(combo_, list_.GetComboSelection(), true);
    return result;
}

ProfileResult CDeviceProfileUI::RenameProfile(const std::string& name) {
    TakeComboSelection();
    const ProfileResult result = list_.RenameProfile(name);
    if (result != ProfileResult::Done) return result;
    const int32_t selected = list_.GetComboSelection();
    // The text is changed only when the list's selection is an index the drop-down holds.
    if (combo_ && selected >= 0 && selected < combo_->count()) {
        const QString text = QString::fromStdString(name);
        combo_->setItemText(selected, text);
        combo_->setItemData(selected, text);
    }
    SetNameEditText(QString::fromStdString(name));
    return result;
}

ProfileResult CDeviceProfileUI::ResetProfile() {
    TakeComboSelection();
    // Reset and export change no widget: the list acts on the profile picked in the drop-down.
    return list_.ResetProfile();
}

ProfileResult CDeviceProfileUI::ExportProfile(const std::filesystem::path& path) {
    TakeComboSelection();
    return list_.ExportProfile(path);
}

void CDeviceProfileUI::SelectSectionTab(int32_t number) {
    for (int32_t n = 1; n <= static_cast<int32_t>(kProfileSectionTabs.size()); ++n) {
        // Each tab is set without notification, checked only for `number`; a number with no tab
        // leaves every tab unchecked.
        if (QWidget* tab = Tab(n)) SetSelected(tab, n == number, false);
    }
}

int32_t CDeviceProfileUI::SelectedSectionTab() const {
    // 0 when there is no group or no tab is checked.
    return tabs_ && tabs_->checkedId() > 0 ? tabs_->checkedId() : 0;
}

} // namespace talonyx
