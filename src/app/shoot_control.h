#pragma once
#include <filesystem>

#include <QPointer>
#include <QWidget>

#include "devices/shooting_files.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace talonyx {

// The mouse page's shooting area ("ShootControlItem"): four guns of 30 bullets, each bullet's
// directions, distances and delay. Its children come from XML/CustomControlXML/ShootControl.ui. The
// shooting files are the only store: every bullet shown is read from its gun's file, and every edit
// that loses focus writes the bullet back.
class CShootControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/ShootControl.ui";
    static constexpr char kItemName[] = "ShootControlItem";
    static constexpr int kGunCount = kShootingGuns;
    static constexpr int kBulletCount = kShootingBullets;

    explicit CShootControlUI(QWidget* parent = nullptr);

    void SetUserFolder(const std::filesystem::path& folder);
    void SetDefaultFolder(const std::filesystem::path& folder);
    // Binds the controls and gives every gun without a readable file its default pattern.
    void BindShootPage();

    void SelectGun(int gun);
    // Clamped to the bullets there are (no wrap-around); shows the bullet.
    void SelectBullet(int bullet);
    void ShowBullet(int gun, int bullet);
    // The five fields into the gun's file (an edit without leading digits counts 0).
    ShootingFileResult SaveBullet(int gun, int bullet);
    ShootingFileResult ResetGun(int gun);
    // For the current gun; an empty path does nothing (Done).
    ShootingFileResult ImportGun(const std::filesystem::path& path);
    ShootingFileResult ExportGun(const std::filesystem::path& path);
    // The direction check shows the text of its state.
    void ShowDirectionText(QWidget* check);

    int CurrentGun() const { return gun_; }
    int CurrentBullet() const { return bullet_; }
    const ShootingFiles& Files() const { return files_; }

private:
    QWidget* Child(const QString& name) const;
    void SelectOnly(const char* prefix, int count, int chosen);

    QPointer<QWidget> content_;
    QPointer<QLabel> index_;
    QPointer<QWidget> xCheck_;
    QPointer<QWidget> yCheck_;
    QPointer<QLineEdit> xEdit_;
    QPointer<QLineEdit> yEdit_;
    QPointer<QLineEdit> delayEdit_;
    int gun_ = 0;
    int bullet_ = -1;
    std::filesystem::path userFolder_;
    std::filesystem::path defaultFolder_;
    ShootingFiles files_;
};

} // namespace talonyx
