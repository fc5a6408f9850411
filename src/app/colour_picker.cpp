/*
 * Runs the modal colour picker and keeps the collected colours in the picker file. PickColour
 * builds the window from the PalletDialog layout and seeds it with the caller's colour and whether
 * seven-colour is allowed. It shows the window modally and copies the preview colour and flag back
 * only on confirmation. Inside, current_ is the colour being edited and preview_ is what the
 * preview shows. Notify sends palette changes, typed values and preset selections through
 * ApplyCurrentColour, which fills a selected collected slot and saves it. Swatch colours are read
 * from each control's bkcolor property as hex.
 */
#include "app/colour_picker.h"

#include <algorithm>
#include <array>

#include <QKeyEvent>
#include <QLineEdit>

#include "app/app_log.h"
#include "app/title_bar_drag.h"
#include "platform/folders.h"
#include "ui/color_palette.h"
#include "ui/controls.h"
#include "ui/dpi.h"

namespace talonyx {
namespace {

// Object names in the layout; preset and collected slots are named by a prefix plus an index below
// kSlots.
constexpr char kPalette[] = "Pallet";
constexpr char kPreset[] = "color_option_";
constexpr char kCollected[] = "collect_color_option_";
constexpr char kPreview[] = "color_show_btn";
constexpr char kSeven[] = "7color";
constexpr char kSevenLayout[] = "7color_layout";
constexpr std::array<const char*, 3> kEdits{"color_edit_r", "color_edit_g", "color_edit_b"};
// Shown as the preview's border image while seven-colour is on, in place of a plain colour.
constexpr char kSevenImage[] = "common/base1.png";

// Uses the low 24 bits, zero-padded to six hex digits. For example, 0xFF00A0FF gives "background:
// #00a0ff;".
QString Css(QRgb colour) {
    return QStringLiteral("background: #%1;").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// For example, "collect_color_option_7" gives 7. A missing prefix, a non-numeric tail or an index
// outside 0..kSlots-1 gives nothing.
std::optional<int> NumberAfter(const QString& name, const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    if (!name.startsWith(p)) return std::nullopt;
    bool ok = false;
    const int n = name.mid(p.size()).toInt(&ok);
    return ok && n >= 0 && n < ColourPickerFile::kSlots ? std::optional<int>(n) : std::nullopt;
}

} // namespace

CColorSelectWnd::CColorSelectWnd(std::filesystem::path userFile, std::filesystem::path defaultFile,
                                 QWidget* parent)
    : CWindowBase(parent), userFile_(std::move(userFile)), defaultFile_(std::move(defaultFile)) {
    setObjectName(QString::fromLatin1(kWindowName));
}

QWidget* CColorSelectWnd::Slot(const char* prefix, int n) const {
    return FindControl(QString::fromLatin1(prefix) + QString::number(n));
}

// A missing swatch, or a bkcolor that does not parse as hex, reads as 0.
QRgb CColorSelectWnd::SwatchColour(const QWidget* swatch) const {
    if (!swatch) return 0;
    bool ok = false;
    const QRgb colour = swatch->property("bkcolor").toString().toUInt(&ok, 16);
    return ok ? colour : 0;
}

void CColorSelectWnd::InitWindow() {
    if (QWidget* bar = FindControl(QStringLiteral("title_bar"))) new TitleBarDrag(bar, this);
    // The presets keep the colours of the layout; the file's copy of them is only written.
    for (int n = 0; n < kSlots; ++n)
        if (QWidget* preset = Slot(kPreset, n)) preset->setStyleSheet(Css(SwatchColour(preset)));
    // After loading, ShowColour and SetSevenColour repaint the controls from whatever current_ and
    // sevenColour_ hold at this point.
    file_ = ColourPickerFile::Load(userFile_, defaultFile_);
    ShowColour(current_);
    SetSevenColour(sevenColour_);
    for (int n = 0; n < kSlots; ++n)
        ShowSlot(n);
}

void CColorSelectWnd::ShowSlot(int n) {
    QWidget* slot = Slot(kCollected, n);
    if (!slot) return;
    const PickerSlot& s = file_.collected[static_cast<size_t>(n)];
    // An empty slot shows as opaque white with empty user data. A filled slot also gets a zero
    // border width.
    const QRgb colour = s.filled ? s.colour : 0xFFFFFFFF;
    slot->setProperty("bkcolor", QString::number(colour, 16));
    SetUserData(slot, s.filled ? QStringLiteral("1") : QString());
    slot->setStyleSheet(s.filled ? Css(colour) + QStringLiteral("border-width: 0;") : Css(colour));
    // Drawing a slot clears its selection; a caller that needs it selected, like
    // ApplyCurrentColour, selects it again afterwards.
    SetSelected(slot, false, false);
}

void CColorSelectWnd::UseDpi(int dpi) {
    // An unsupported dpi is logged and replaced by kDefaultDpi, and SetDpi runs only when the
    // value differs from the current one.
    if (!IsSupportedDpi(dpi)) {
        qCDebug(lcApp) << "SET_WND DPI SET ERROR" << dpi;
        dpi = kDefaultDpi;
    }
    if (dpi != Dpi()) SetDpi(dpi);
}

void CColorSelectWnd::ShowPreview(QRgb colour) {
    preview_ = colour;
    // preview_ is stored even while seven-colour covers the preview, so SetSevenColour(false) can
    // show the right colour again.
    if (QWidget* preview = FindControl(QString::fromLatin1(kPreview)))
        preview->setStyleSheet(
            sevenColour_ ? QStringLiteral("border-image: url(%1);").arg(QString::fromLatin1(kSevenImage))
                         : Css(colour));
}

void CColorSelectWnd::ShowEdits(QRgb colour) {
    const std::array<int, 3> values{qRed(colour), qGreen(colour), qBlue(colour)};
    for (size_t i = 0; i < kEdits.size(); ++i)
        if (auto* edit = FindControl<QLineEdit>(QString::fromLatin1(kEdits[i])))
            edit->setText(QString::number(values[i]));
}

void CColorSelectWnd::ShowColour(QRgb colour) {
    current_ = colour;
    ShowPreview(colour);
    if (auto* palette = FindControl<CColorPaletteUI>(QString::fromLatin1(kPalette)))
        palette->SetSelectColor(colour | 0xFF000000u);
    ShowEdits(colour);
}

void CColorSelectWnd::AllowSevenColour(bool allowed) {
    if (QWidget* option = FindControl(QString::fromLatin1(kSeven))) {
        option->setEnabled(allowed);
        // Disallowing also unchecks the option and turns the flag off, so the flag does not stay
        // set in a picker that does not offer it.
        if (!allowed) SetSelected(option, false, false);
    }
    if (QWidget* layout = FindControl(QString::fromLatin1(kSevenLayout))) layout->setVisible(allowed);
    if (!allowed) SetSevenColour(false);
}

void CColorSelectWnd::SetSevenColour(bool on) {
    sevenColour_ = on;
    if (QWidget* option = FindControl(QString::fromLatin1(kSeven))) SetSelected(option, on, false);
    // Redraws with the last preview colour, which the image replaces or gives way to.
    ShowPreview(preview_);
}

// A selected collected slot takes the new colour and is saved; the preview follows.
void CColorSelectWnd::ApplyCurrentColour() {
    // A negative index means no collected slot; a slot is written only when it is also selected in
    // the window.
    const int n = file_.collectedIndex;
    if (QWidget* slot = n >= 0 ? Slot(kCollected, n) : nullptr; slot && IsSelected(slot)) {
        // Stored opaque and marked filled.
        file_.collected[static_cast<size_t>(n)] = {current_ | 0xFF000000u, true};
        ShowSlot(n);
        // ShowSlot cleared the selection; it is selected again so that further colour changes keep
        // writing into the same slot.
        SetSelected(slot, true, false);
        file_.SaveCollected(userFile_);
    }
    // Any colour change ends seven-colour mode before the preview shows current_.
    SetSevenColour(false);
    ShowPreview(current_);
}

void CColorSelectWnd::Notify(TNotifyUI& msg) {
    const QString& name = msg.sender;
    // wParam 1 means the sender became selected; every such message ends at the return below,
    // matched slot or not.
    if (msg.Is(notify::kSelectChanged) && msg.wParam == 1) {
        if (const auto n = NumberAfter(name, kCollected)) {
            file_.collectedIndex = *n;
            const PickerSlot& slot = file_.collected[static_cast<size_t>(*n)];
            // An empty slot only becomes the selected one, so that the next colour change fills it.
            if (!slot.filled) return;
            // The file is saved once the chosen index is set.
            file_.SaveCollected(userFile_);
            SetSevenColour(false);
            current_ = slot.colour;
            ShowPreview(current_);
            if (auto* palette = FindControl<CColorPaletteUI>(QString::fromLatin1(kPalette)))
                palette->SetSelectColor(current_);
            ShowEdits(current_);
        } else if (const auto p = NumberAfter(name, kPreset)) {
            file_.presetIndex = *p;
            // Every preset swatch's colour is copied into the file before it is saved, together
            // with the chosen preset index.
            for (int i = 0; i < kSlots; ++i)
                file_.presets[static_cast<size_t>(i)] = SwatchColour(Slot(kPreset, i));
            file_.SavePresets(userFile_);
            current_ = SwatchColour(Slot(kPreset, *p));
            if (auto* palette = FindControl<CColorPaletteUI>(QString::fromLatin1(kPalette)))
                palette->SetSelectColor(current_);
            // ApplyCurrentColour then puts the preset's colour into the selected collected slot,
            // if there is one.
            ApplyCurrentColour();
            ShowEdits(current_);
        }
        return;
    }
    if (msg.Is(notify::kColorChanged) && name == QLatin1String(kPalette)) {
        // The palette sends its new colour in wParam.
        current_ = static_cast<QRgb>(msg.wParam);
        ApplyCurrentColour();
        ShowEdits(current_);
        return;
    }
    // Leaving any of the three edits rereads all three, so one edit's loss of focus also corrects
    // the others.
    if (msg.Is(notify::kKillFocus) && std::ranges::find(kEdits, name.toStdString()) != kEdits.end()) {
        std::array<int, 3> values{};
        for (size_t i = 0; i < kEdits.size(); ++i) {
            auto* edit = FindControl<QLineEdit>(QString::fromLatin1(kEdits[i]));
            if (!edit) continue;
            bool ok = false;
            const int value = edit->text().trimmed().toInt(&ok);
            // Values are clamped to 0..255 and unreadable text counts as 0. The edit is rewritten
            // when either rule changed it: for example, "300" becomes 255 and "abc" becomes 0.
            values[i] = ok ? std::clamp(value, 0, 255) : 0;
            if (!ok || value != values[i]) edit->setText(QString::number(values[i]));
        }
        // qRgb gives an opaque colour, so the palette gets full alpha here too.
        current_ = qRgb(values[0], values[1], values[2]);
        if (auto* palette = FindControl<CColorPaletteUI>(QString::fromLatin1(kPalette)))
            palette->SetSelectColor(current_);
        ApplyCurrentColour();
        return;
    }
    if (msg.Is(notify::kSelectChanged) && name == QLatin1String(kSeven)) {
        SetSevenColour(msg.wParam != 0);
        return;
    }
    if (!msg.Is(notify::kClick)) return;
    if (name == QLatin1String("okbtn")) {
        // Without a palette the window closes with NoPalette, and PickColour leaves the caller's
        // colour unchanged.
        if (!FindControl(QString::fromLatin1(kPalette))) return Close(NoPalette);
        // The result is preview_, the colour last shown in the preview, even while seven-colour
        // covers it with the image.
        result_ = preview_;
        Close(Confirmed);
    } else if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
        Close(Cancelled);
    } else if (name == QLatin1String("minbtn")) {
        showMinimized();
    } else if (name == QLatin1String("maxbtn") || name == QLatin1String("restorebtn")) {
        const bool maximise = name == QLatin1String("maxbtn");
        maximise ? showMaximized() : showNormal();
        if (QWidget* b = FindControl(QStringLiteral("maxbtn"))) b->setVisible(!maximise);
        if (QWidget* b = FindControl(QStringLiteral("restorebtn"))) b->setVisible(maximise);
    }
}

void CColorSelectWnd::keyPressEvent(QKeyEvent* event) {
    // The window has no frame: Escape stands in for the system close, which cancels.
    if (event->key() == Qt::Key_Escape) {
        Close(Cancelled);
        return;
    }
    CWindowBase::keyPressEvent(event);
}

// When UserFolder gives an empty path, the user file path stays empty rather than becoming a bare
// file name.
int PickColour(QWidget* owner, QRgb& colour, bool allowSevenColour, bool* sevenColour, int dpi) {
    const auto folder = UserFolder({});
    auto* window = new CColorSelectWnd(folder.empty() ? folder : folder / ColourPickerFile::kFileName,
                                       DefaultDataFolder() / ColourPickerFile::kFileName);
    // The window is deleted here after ShowModal returns, so Qt must not also delete it on close.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!window->Create(owner, QStringLiteral("PalletDialog"), Qt::Tool | Qt::FramelessWindowHint)) {
        qCWarning(lcApp) << "the colour picker could not be built";
        delete window;
        // 0 equals Cancelled, so a caller sees a failed build as a cancel.
        return 0;
    }
    // The sizing, dpi, colour and seven-colour steps all come before CenterWindow, so centring
    // uses the size they leave.
    window->resize(800, 572);
    window->UseDpi(dpi);
    window->ShowColour(colour);
    window->AllowSevenColour(allowSevenColour);
    window->CenterWindow();
    // Blocks until Close is called with one of the Result values.
    const int result = window->ShowModal();
    if (result == CColorSelectWnd::Confirmed) {
        colour = window->ResultColour();
        if (sevenColour) *sevenColour = window->SevenColour();
    }
    delete window;
    return result;
}

} // namespace talonyx
