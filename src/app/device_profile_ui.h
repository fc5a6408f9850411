#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "profiles/profile_list.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace talonyx {

// The profile selector of a device page ("DeviceProfileItem"): the drop-down list of the device's
// profiles, the name edit box, the menu of profile operations and the section tabs. It adds no event
// handling of its own; the main window calls its operations. Its children come from
// "XML/CustomControlXML/DeviceProfile.ui"; without them the operations still keep the profile files.
//
// Every operation goes through the profile list and shows its outcome: the drop-down entries are the
// list's entries, its selection is the list's selection, and the edit box holds the selected name.
class CDeviceProfileUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/DeviceProfile.ui";
    static constexpr char kComboName[] = "device_profile_combo";
    static constexpr char kNameEditName[] = "device_profile_name_edit";
    static constexpr char kMenuName[] = "profile_menu_layout";
    static constexpr char kMenuButtonName[] = "profile_fun_spread_btn";
    static constexpr char kDeleteButtonName[] = "device_sub_btn";
    static constexpr char kRenameButtonName[] = "device_profile_edit_save_btn";
    // Height of one drop-down entry.
    static constexpr int kEntryHeight = 30;

    explicit CDeviceProfileUI(QWidget* parent = nullptr);

    // Kind, folders, LoadList and section tab 1; the id of the selected profile.
    std::string SetUp(int32_t kind, const std::filesystem::path& userFolder,
                      const std::filesystem::path& defaultDocument);

    void SetDeviceKind(int32_t kind) { list_.SetDeviceKind(kind); }
    void SetFolders(const std::filesystem::path& userFolder, const std::filesystem::path& defaultDocument) {
        list_.SetFolders(userFolder, defaultDocument);
    }
    // Reads (or makes) the list, fills the drop-down list, selects the stored profile quietly and shows
    // the section tabs of the device kind.
    ProfileResult LoadList();
    // Selects entry `index`; the drop-down list reports the change only with `notify`.
    ProfileResult SelectProfile(int32_t index, bool notify);
    // The drop-down list's selection (-1 for none).
    int32_t GetComboSelection() const;
    // Shows the selected profile in the drop-down list and the name box again, quietly (a pick the
    // user took back).
    void ShowSelectedProfile();
    const std::string& GetSelectedId() const { return list_.GetSelectedId(); }
    QString GetNameEditText() const;
    void SetNameEditText(const QString& text);
    void ShowProfileMenu(bool on);
    bool IsProfileMenuVisible() const;
    int32_t GetProfileCount() const { return list_.GetProfileCount(); }
    std::filesystem::path GetProfilePathAt(int32_t index) const { return list_.GetProfilePathAt(index); }

    ProfileResult NewProfile();
    // Removes the selected entry; the drop-down list then reports its new selection once, which the
    // main window handles like a user's pick.
    ProfileResult DeleteProfile();
    ProfileResult CopyProfile();
    ProfileResult ImportProfile(const std::filesystem::path& path);
    ProfileResult ExportProfile(const std::filesystem::path& path);
    ProfileResult ResetProfile();
    ProfileResult RenameProfile(const std::string& name);
    // Marks section tab `number` (1-8) selected and the others not, without a notification; any other
    // number unselects them all.
    void SelectSectionTab(int32_t number);
    // The selected section tab (1-8), or 0.
    int32_t SelectedSectionTab() const;

    CDeviceProfileList& List() { return list_; }
    const CDeviceProfileList& List() const { return list_; }

private:
    void BuildChildren();
    QWidget* Child(const char* name) const;
    QWidget* Tab(int32_t number) const;
    // The list acts on the drop-down list's selection, which the user may have changed since.
    void TakeComboSelection();
    void FillCombo();
    // Tells the user, once, what the last list load found wrong with the list file and made good.
    void TellRecovery() const;
    void AppendEntry(const std::string& name);
    void ShowSelectedName();
    void UpdateDeleteButton();

    CDeviceProfileList list_;
    QPointer<QComboBox> combo_;
    QPointer<QLineEdit> nameEdit_;
    QPointer<QWidget> menu_;
    QButtonGroup* tabs_ = nullptr;
};

} // namespace talonyx
