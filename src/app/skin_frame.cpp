/*
 * Runs the skin pop-up. InitWindow decorates the layout's picture and colour buttons. Notify turns
 * clicks into skin changes for every SkinChanges receiver and writes picker and reset choices to
 * the skin file. The frame frees itself when closed. The picture chooser is one static function
 * shared by every frame.
 */
#include "app/skin_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QFileDialog>
#include <QPixmap>
#include <QStyle>

#include "app/app_log.h"
#include "app/skin_file.h"
#include "ui/controls.h"

namespace talonyx {

namespace {

constexpr char kTab[] = "skin_tab";
constexpr char kPictureTab[] = "skin_image";
constexpr char kColourTab[] = "skin_color";

CSkinFrame::PictureChooser& Chooser() {
    // Built on first use; SetPictureChooser replaces it for every frame.
    static CSkinFrame::PictureChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, {}, {},
                                            CSkinFrame::tr("Pictures (*.png);;All files (*)"));
    };
    return chooser;
}

bool Is(const QString& name, const char* wanted) {
    // Control names are matched without regard to case.
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

CSkinFrame::CSkinFrame(QWidget* anchor, QString skinFile) : anchor_(anchor), skinFile_(std::move(skinFile)) {
    setObjectName(QString::fromLatin1(kWindowName));
    // The frame is deleted once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

void CSkinFrame::SetPictureChooser(PictureChooser chooser) {
    Chooser() = std::move(chooser);
}

bool CSkinFrame::Open() {
    // A pop-up: Qt closes it as soon as the user clicks anywhere else, the main window included.
    if (!Create(nullptr, QStringLiteral("skinframe"), Qt::Popup | Qt::FramelessWindowHint)) return false;
    // Sizing first gives the width the placement below relies on.
    adjustSize();
    if (anchor_) {
        const QPoint corner = anchor_->mapToGlobal(QPoint(anchor_->width(), anchor_->height()));
        // Right edges line up and the top sits at the anchor's bottom: an anchor whose
        // bottom-right corner is at (800, 60) puts a 300-wide frame at (500, 60).
        move(corner.x() - width(), corner.y());
    }
    show();
    return true;
}

void CSkinFrame::InitWindow() {
    for (auto* button : Root()->findChildren<QAbstractButton*>(QStringLiteral("skin_image_btn"))) {
        // A button whose user data names no readable picture gets an empty icon.
        const QPixmap picture(ResolveSkinPicture(UserData(button)));
        button->setIcon(picture);
        // The icon is 6 pixels smaller than the button's minimum size in each direction.
        button->setIconSize(button->minimumSize() - QSize(6, 6));
    }
    for (auto* button : Root()->findChildren<QAbstractButton*>(QStringLiteral("skin_color_btn"))) {
        const QColor colour(button->property("bkcolor").toString());
        // HexArgb keeps the colour's alpha in the style sheet.
        button->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
    }
    ShowTab(0);
}

void CSkinFrame::ShowTab(int page) {
    SelectTabPage(FindControl(QString::fromLatin1(kTab)), page);
    for (const auto& [name, index] : {std::pair{kPictureTab, 0}, std::pair{kColourTab, 1}}) {
        if (QWidget* tab = FindControl(QString::fromLatin1(name))) {
            // Re-polishing makes style sheet rules that depend on the current property take the
            // new value.
            tab->setProperty("current", index == page);
            tab->style()->unpolish(tab);
            tab->style()->polish(tab);
        }
    }
}

void CSkinFrame::ChoosePicture(const QString& image, const char* flags) {
    // Receivers are told before the file is written, so a failed write leaves only a log line.
    SkinChanges().NotifySkinChange({SkinChangedParam::kPicture, 0, image});
    if (!WriteSkinFile(skinFile_, {QString::fromLatin1(flags), image}))
        qCDebug(lcApp) << "the skin choice cannot be written to" << skinFile_;
}

void CSkinFrame::Notify(TNotifyUI& msg) {
    if (msg.type != QLatin1String("click")) return;
    const QString& name = msg.sender;
    if (Is(name, "skin_image_btn")) {
        ChoosePicture(UserData(msg.control), "1");
    } else if (Is(name, "skin_color_btn")) {
        const QColor colour(msg.control ? msg.control->property("bkcolor").toString() : QString());
        // Colours are applied but not written to the skin file.
        SkinChanges().NotifySkinChange({SkinChangedParam::kColour, static_cast<uint32_t>(colour.rgba()), {}});
    } else if (Is(name, kColourTab)) {
        ShowTab(1);
    } else if (Is(name, kPictureTab)) {
        ShowTab(0);
    } else if (Is(name, "skin_reset")) {
        // Reset stores flag "0" with the default background.
        ChoosePicture(QString::fromLatin1(kDefaultBackground), "0");
    } else if (Is(name, "skin_Custom")) {
        // The dialog takes the focus, which would close the pop-up under it.
        hide();
        const QString file = Chooser()(nullptr);
        if (!file.isEmpty() && !ResolveSkinPicture(file).isEmpty())
            SkinChanges().NotifySkinChange({SkinChangedParam::kPicture, 0, file});
        // The pop-up closes whether or not a file was chosen.
        Close(0);
    }
}

} // namespace talonyx
