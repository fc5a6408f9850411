/*
 * Backs the shooting area: the bullets shown and edited come from, and go back to, a ShootingFiles
 * built from the user and default folders. BindShootPage caches the child controls once the layout
 * exists. SelectGun and SelectBullet then mark one option each. ShowBullet reads a bullet into the
 * two direction checks and three edits, and SaveBullet reads them back into the gun's file. Reset
 * and import redraw the current bullet afterwards.
 */
#include "app/shoot_control.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include <QLabel>
#include <QLineEdit>

#include "ui/composite_content.h"
#include "ui/controls.h"
#include "ui/edit_rules.h"
#include "ui/text_ids.h"
#include "ui/ui_types.h"

namespace talonyx {

namespace {

constexpr char kXCheck[] = "bullet_x_check";
constexpr char kYCheck[] = "bullet_y_check";

// The decimal number the text starts with; 0 when it starts with none, the int range's end when it
// is longer than an int.
int LeadingNumber(const QString& text) {
    // Trimming lets " 42" read as 42. from_chars takes no leading '+', so "+5" gives 0, while
    // "12px" gives 12.
    const QByteArray bytes = text.trimmed().toLatin1();
    long long value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // Too many digits even for long long: the leading sign picks the end, so
    // "-99999999999999999999" gives INT_MIN.
    if (error == std::errc::result_out_of_range) return bytes.startsWith('-') ? INT_MIN : INT_MAX;
    if (error != std::errc() || end == bytes.constData()) return 0;
    // A long long beyond the int range is clamped, e.g. "3000000000" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

CShootControlUI::CShootControlUI(QWidget* parent) : QWidget(parent) {
    content_ = BuildCompositeContent(*this, QString::fromLatin1(kLayoutFile), "the shooting area");
    // Without a built layout every Child lookup returns null, so the bound controls all stay null.
    if (!content_) return;
    ApplyEditRules(content_);
    ApplyTextIds(content_);
}

QWidget* CShootControlUI::Child(const QString& name) const {
    return content_ ? FindSubControl(content_, name) : nullptr;
}

void CShootControlUI::SetUserFolder(const std::filesystem::path& folder) {
    userFolder_ = folder;
    // Both folders feed one ShootingFiles, so setting either one rebuilds it from the pair.
    files_ = ShootingFiles(userFolder_, defaultFolder_);
}

void CShootControlUI::SetDefaultFolder(const std::filesystem::path& folder) {
    defaultFolder_ = folder;
    files_ = ShootingFiles(userFolder_, defaultFolder_);
}

void CShootControlUI::BindShootPage() {
    index_ = qobject_cast<QLabel*>(Child(QStringLiteral("bullet_select_index")));
    xCheck_ = Child(QString::fromLatin1(kXCheck));
    yCheck_ = Child(QString::fromLatin1(kYCheck));
    xEdit_ = qobject_cast<QLineEdit*>(Child(QStringLiteral("bullet_x_eidt")));
    yEdit_ = qobject_cast<QLineEdit*>(Child(QStringLiteral("bullet_y_eidt")));
    delayEdit_ = qobject_cast<QLineEdit*>(Child(QStringLiteral("bullet_delay_eidt")));
    // Any control the layout lacks stays null here, and every later use checks for it.
    files_.EnsureAll();
}

// Options are named prefix plus index, e.g. "bullet_op_0". Only the chosen one ends up selected,
// and names the layout lacks are skipped.
void CShootControlUI::SelectOnly(const char* prefix, int count, int chosen) {
    for (int n = 0; n < count; ++n)
        if (QWidget* option = Child(QString::fromLatin1(prefix) + QString::number(n)))
            SetSelected(option, n == chosen, false);
}

void CShootControlUI::SelectGun(int gun) {
    // An out-of-range gun clamps to the first or last. The display switch's page index is the gun
    // index.
    gun_ = std::clamp(gun, 0, kGunCount - 1);
    SelectOnly("shoot_gun_op_", kGunCount, gun_);
    SelectTabPage(Child(QStringLiteral("shoot_image_display_switch")), gun_);
}

void CShootControlUI::SelectBullet(int bullet) {
    bullet_ = std::clamp(bullet, 0, kBulletCount - 1);
    SelectOnly("bullet_op_", kBulletCount, bullet_);
    // The label counts from 1, so bullet 0 shows "1". bullet_ starts at -1, which the clamp above
    // turns into 0.
    if (index_) index_->setText(QString::number(bullet_ + 1));
    ShowBullet(gun_, bullet_);
}

void CShootControlUI::ShowDirectionText(QWidget* check) {
    if (!check) return;
    const bool selected = IsSelected(check);
    // The x check reads as left when selected and right when not; the y check reads as up or down.
    const bool horizontal = check == xCheck_;
    const char* id = horizontal ? (selected ? "mouse_move_to_left_text" : "mouse_move_to_right_text")
                                : (selected ? "mouse_move_to_up_text" : "mouse_move_to_down_text");
    check->setProperty(prop::kTextId, QString::fromLatin1(id));
    ApplyTextIds(check);
}

void CShootControlUI::ShowBullet(int gun, int bullet) {
    // Every display rereads the gun's file, so the fields always show what is stored.
    const Bullet shown = files_.ReadBullet(gun, bullet);
    for (auto [check, on] : {std::pair{xCheck_.data(), shown.left}, std::pair{yCheck_.data(), shown.up}}) {
        if (!check) continue;
        SetSelected(check, on, false);
        ShowDirectionText(check);
    }
    for (auto [edit, value] : {std::pair{xEdit_.data(), shown.x}, std::pair{yEdit_.data(), shown.y},
                               std::pair{delayEdit_.data(), shown.delay}})
        if (edit) edit->setText(QString::number(value));
}

ShootingFileResult CShootControlUI::SaveBullet(int gun, int bullet) {
    Bullet value;
    // A missing check counts as unselected and a missing edit as 0.
    value.left = xCheck_ && IsSelected(xCheck_);
    value.up = yCheck_ && IsSelected(yCheck_);
    value.x = xEdit_ ? LeadingNumber(xEdit_->text()) : 0;
    value.y = yEdit_ ? LeadingNumber(yEdit_->text()) : 0;
    value.delay = delayEdit_ ? LeadingNumber(delayEdit_->text()) : 0;
    return files_.SaveBullet(gun, bullet, value);
}

ShootingFileResult CShootControlUI::ResetGun(int gun) {
    const ShootingFileResult result = files_.Reset(gun);
    // Redraws the current bullet of the current gun, whichever gun was reset.
    SelectBullet(bullet_);
    return result;
}

ShootingFileResult CShootControlUI::ImportGun(const std::filesystem::path& path) {
    if (path.empty()) return ShootingFileResult::Done;
    const ShootingFileResult result = files_.Import(gun_, path);
    // The import goes into the current gun's file, and the bullet shown is then reread from it.
    SelectBullet(bullet_);
    return result;
}

ShootingFileResult CShootControlUI::ExportGun(const std::filesystem::path& path) {
    if (path.empty()) return ShootingFileResult::Done;
    // Export leaves the display alone.
    return files_.Export(gun_, path);
}

} // namespace talonyx
