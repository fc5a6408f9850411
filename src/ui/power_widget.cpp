/*
 * Shows a device's power status, decoded from a short byte array, in a widget built from its own
 * layout. It shows the battery level as text and as a bar of the empty part, plus a charging
 * picture, and for the matching device types a wireless logo and a phone type. SetType chooses
 * which of these parts apply, and SetPowerStatus stores the bytes and redraws them. A left click
 * anywhere on the widget sends a select-changed notification, because child controls are made
 * transparent to the mouse.
 */
#include "ui/power_widget.h"

#include <algorithm>
#include <cstring>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>

#include "ui/controls.h"
#include "ui/page_control_support.h"
#include "ui/resources.h"
#include "ui/text_ids.h"
#include "ui/ui_types.h"

namespace talonyx {

namespace {
// Offsets into the status bytes stored by SetPowerStatus.
constexpr std::size_t kPercentByte = 0;
constexpr std::size_t kChargingByte = 1;
constexpr std::size_t kWirelessByte = 3;
constexpr std::size_t kPhoneTypeByte = 5;

// A level at or below this, such as 20 %, gives the bar the "low" level property.
constexpr int kLowBattery = 20;
constexpr char kLevelProperty[] = "level";

constexpr char kWirelessLogo[] = "power/wuxian_logo.svg";

struct PhoneType {
    const char* textId;
    const char* picture;
};
// Index = phone type byte; every other value means no phone on the charger.
constexpr PhoneType kPhoneTypes[] = {
    {"Phone_type_no_device", "power/Phone_type_no_device.svg"},
    {"Phone_type_iphone", "power/Phone_type_iphone.svg"},
    {"Phone_type_samsung", "power/Phone_type_samsung.svg"},
    {"Phone_type_other", "power/Phone_type_other.svg"},
};

struct ChargingLook {
    bool progressShown;
    const char* picture;
};

// Charging state → what the battery shows; wireless charging has a picture of its own without
// the level bar, because the pad reports no level while it charges.
constexpr ChargingLook kOnCable{true, "power/powered.svg"};
constexpr ChargingLook kCharging{true, "power/powering.svg"};
constexpr ChargingLook kChargingWireless{false, "power/wuxian_powering.svg"};
constexpr ChargingLook kOnBattery{true, "power/power.svg"};

void ShowPicture(QWidget* control, const QString& picture) {
    // Setting the same picture again is skipped, so repeated status updates do not reload or
    // rescale it.
    if (!control || control->property(CMpDevicePowerUI::kImageProperty).toString() == picture) return;
    control->setProperty(CMpDevicePowerUI::kImageProperty, picture);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // The size falls back from the label's content area to its minimum size and then to the
        // picture's own size, so a label not yet laid out still gets a picture.
        QSize size = label->contentsRect().size();
        if (size.isEmpty()) size = label->minimumSize();
        if (size.isEmpty()) size = SkinPictureSize(picture);
        label->setScaledContents(true);
        label->setPixmap(SkinPixmap(picture, size, label->devicePixelRatioF()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setIcon(QIcon(ResolveResource(picture)));
    }
}

// Mouse presses go to the widget itself, so a click anywhere on it selects it.
void PassMouseToParent(QWidget* root) {
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

CMpDevicePowerUI::CMpDevicePowerUI(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
}

CMpDevicePowerUI* CMpDevicePowerUI::FromLayout(QWidget* parent, const CreationHook& hook) {
    // The root is this class even where nobody has registered the page controls yet.
    CLayoutBuilder builder([&hook](const QString& className, QWidget* under) -> QWidget* {
        if (className == QLatin1String("MpDevicePower") || className == QLatin1String("CMpDevicePowerUI"))
            return new CMpDevicePowerUI(under);
        // Other class names still go to the caller's hook, if there is one.
        return hook ? hook(className, under) : nullptr;
    });
    QWidget* root = builder.Build(QString::fromLatin1(kLayoutFile), parent);
    auto* widget = qobject_cast<CMpDevicePowerUI*>(root);
    // A root of another class is of no use to the caller, so the whole tree is freed.
    if (root && !widget) {
        qCWarning(lcUi) << "layout" << kLayoutFile << "does not have the power widget as its root";
        delete root;
    }
    if (widget) PassMouseToParent(widget);
    return widget;
}

void CMpDevicePowerUI::SetPowerStatus(const std::uint8_t* bytes, std::size_t length) {
    status_.fill(0);
    // Input shorter than the buffer leaves the rest at zero, and longer input is cut. Null bytes
    // give all zeros, which show as 0 % on cable.
    if (bytes) std::memcpy(status_.data(), bytes, std::min(length, status_.size()));
    ShowStatus();
}

void CMpDevicePowerUI::ShowStatus() {
    auto* value = FindSubControl<QLabel>(this, QString::fromLatin1(kValueName));
    QWidget* logo = FindSubControl(this, QString::fromLatin1(kWirelessLogoName));
    auto* progress = FindSubControl<QProgressBar>(this, QString::fromLatin1(kProgressName));
    QWidget* picture = FindSubControl(this, QString::fromLatin1(kStatusName));
    QWidget* phone = FindSubControl(this, QString::fromLatin1(kPhoneTypeName));
    // Every control is looked up by name on each call, so a layout missing one shows nothing
    // rather than a partial status.
    if (!value || !logo || !progress || !picture || !phone) {
        qCDebug(lcUi) << "power widget" << objectName() << "misses a control of its layout";
        return;
    }

    // A device that answers garbage may claim more than 100 %; the level bar shows the empty part
    // of the battery and must not go negative.
    const int reported = status_[kPercentByte];
    // The reported value is a byte, 0..255. For example, 180 shows as 100 % with the bar at 0, and
    // 75 shows "75%" with the bar at 25.
    const int percent = std::min(reported, 100);
    if (reported != percent) qCDebug(lcUi) << "battery percent" << reported << "shown as 100";
    progress->setValue(100 - percent);
    SetText(value, QStringLiteral("%1%").arg(percent));
    const QString level = QLatin1String(percent <= kLowBattery ? "low" : "normal");
    if (progress->property(kLevelProperty).toString() != level) {
        progress->setProperty(kLevelProperty, level);
        // Style sheets colour a low battery by this property; they read it only when polished.
        progress->style()->unpolish(progress);
        progress->style()->polish(progress);
    }

    const std::uint8_t wireless = status_[kWirelessByte];
    // This applies only to the wireless type; for other types SetType has already hidden the logo.
    if (type_ == kTypeWireless) logo->setVisible(wireless == 1);

    const ChargingLook* look = nullptr;
    switch (status_[kChargingByte]) {
    case 0:
        look = &kOnCable;
        break;
    case 1:
        // Any nonzero wireless byte picks the wireless charging look, while the logo above needs
        // exactly 1.
        look = wireless ? &kChargingWireless : &kCharging;
        break;
    case 2:
        look = &kOnBattery;
        break;
    default: // states of later firmware keep the last picture
        break;
    }
    if (look) {
        progress->setVisible(look->progressShown);
        ShowPicture(picture, QString::fromLatin1(look->picture));
    }

    if (type_ == kTypePhone) {
        const std::uint8_t kind = status_[kPhoneTypeByte];
        // A byte past the table, such as 7, shows the no-device entry.
        const PhoneType& shown = kind < std::size(kPhoneTypes) ? kPhoneTypes[kind] : kPhoneTypes[0];
        SetTextId(phone, QString::fromLatin1(shown.textId));
        ShowPicture(phone, QString::fromLatin1(shown.picture));
    }
}

void CMpDevicePowerUI::ShowPowerLayout(bool on) {
    if (QWidget* layout = FindSubControl(this, QString::fromLatin1(kPowerLayoutName))) layout->setVisible(on);
}

void CMpDevicePowerUI::SetType(int type, int value) {
    type_ = type;
    typeValue_ = value;
    if (QWidget* logo = FindSubControl(this, QString::fromLatin1(kWirelessLogoName))) {
        ShowPicture(logo, QString::fromLatin1(kWirelessLogo));
        // For other types the logo stays hidden, since ShowStatus only changes it for the wireless
        // type.
        if (type != kTypeWireless) logo->hide();
    }
    if (QWidget* phone = FindSubControl(this, QString::fromLatin1(kPhoneTypeName)))
        phone->setVisible(type == kTypePhone);
}

void CMpDevicePowerUI::mousePressEvent(QMouseEvent* event) {
    // Accepted, so the release comes here too.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CMpDevicePowerUI::mouseReleaseEvent(QMouseEvent* event) {
    // A press released outside the widget does not select it.
    const bool activated =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    // A disabled widget swallows clicks without notifying.
    if (activated && isEnabled()) SendNotify(this, QString::fromLatin1(notify::kSelectChanged));
    event->accept();
}

void CMpDevicePowerUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Repeated on each show, so children created after construction, or a widget made through the
    // factory rather than FromLayout, also pass presses through.
    PassMouseToParent(this);
}

} // namespace talonyx
