#pragma once
#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "net/update_check.h"

namespace talonyx {

// One row of the settings window's update list: the product with its check, the installed and the new
// version and the row's state (the list item states of the update check).
class CUpdateInfoListItemUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/device_Update_list_item.ui";
    static constexpr int kHeight = 50;

    explicit CUpdateInfoListItemUI(QWidget* parent = nullptr);

    // Setting the state the row has already does nothing.
    void SetState(int state);
    int State() const { return state_; }
    void SetRow(const UpdateRow& row);
    void SetProgress(int percent);
    QAbstractButton* Check() const { return check_; }
    bool IsChecked() const;
    const QString& DownloadPath() const { return downloadPath_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* Child(const char* name) const;

    QAbstractButton* check_ = nullptr;
    QString downloadPath_;
    int state_ = -1;
};

} // namespace talonyx
