/*
 * Edits four audio light styles in a frameless window, working on a copy of the set passed in.
 * Each style has three colour components from 0 to 9 and a name. The four tab options pick which
 * style the sliders show and edit. A slider change goes to the style whose tab is checked, and a
 * name edit stores its text when it loses the focus. OK hands the edited copy to the accepted
 * callback and closes with 1; the close button and Escape close with 0 without calling it.
 */
#include "app/music_window.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <array>

#include "app/app_log.h"
#include "app/title_bar_drag.h"

namespace talonyx {
namespace {

constexpr std::array<const char*, 3> kSliders{"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr std::array<const char*, 4> kDefaultNames{"第一组", "第二组", "第三组", "第四组"};
constexpr int kMaxComponent = 9;

// Control names count from 1: style 2 gives "audio_select_tab3".
QString Numbered(const char* prefix, size_t style) {
    return QString::fromLatin1(prefix) + QString::number(style + 1);
}

// "audio_select_tab3" → 2; none for other names.
std::optional<size_t> StyleOf(const QString& sender, const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    if (!sender.startsWith(p)) return std::nullopt;
    bool ok = false;
    // Only the numbers 1 to 4 are styles; "audio_select_tab5" or a suffix that is not a number
    // gives none.
    const int k = sender.mid(p.size()).toInt(&ok);
    if (!ok || k < 1 || k > 4) return std::nullopt;
    return static_cast<size_t>(k - 1);
}

} // namespace

CMusicWnd::CMusicWnd(AudioStyleSet styles, std::function<void(const AudioStyleSet&)> accepted,
                     QWidget* parent)
    : CWindowBase(parent), styles_(std::move(styles)), accepted_(std::move(accepted)) {
    setObjectName(QString::fromLatin1(kWindowName));
    // A selected style beyond the four falls back to the first, so it can index the tabs and
    // colours.
    if (styles_.selected > 3) styles_.selected = 0;
}

bool CMusicWnd::ControlsPresent() const {
    for (const char* slider : kSliders)
        if (!FindControl<QSlider>(QString::fromLatin1(slider))) return false;
    for (size_t s = 0; s < 4; ++s)
        if (!FindControl<QAbstractButton>(Numbered("audio_select_tab", s))) return false;
    return true;
}

void CMusicWnd::InitWindow() {
    if (QWidget* bar = FindControl(QStringLiteral("title_bar"))) new TitleBarDrag(bar, this);
    // The slider and tab lookups below are used without null checks because of this test; with a
    // missing control the window shows without setup.
    if (!ControlsPresent()) {
        qCWarning(lcApp) << "GetAudioLightInfo control is NULL";
        return;
    }
    for (const char* name : kSliders)
        FindControl<QSlider>(QString::fromLatin1(name))->setRange(0, kMaxComponent);
    FindControl<QAbstractButton>(Numbered("audio_select_tab", styles_.selected))->setChecked(true);
    // The tab is checked first, so when ShowColour's slider values are reported back, they are
    // stored into the same selected style.
    ShowColour(styles_.selected);
    for (size_t s = 0; s < 4; ++s)
        if (auto* edit = FindControl<QLineEdit>(Numbered("audio_edit_name", s)))
            edit->setText(QString::fromStdString(styles_.names[s]));
}

size_t CMusicWnd::SelectedOption() const {
    for (size_t s = 0; s < 4; ++s)
        if (auto* option = FindControl<QAbstractButton>(Numbered("audio_select_tab", s));
            option && option->isChecked())
            return s;
    return 0;
}

void CMusicWnd::ShowColour(size_t style) {
    // The sliders report their new values; they belong to this same style, so nothing changes.
    for (size_t c = 0; c < kSliders.size(); ++c)
        if (auto* slider = FindControl<QSlider>(QString::fromLatin1(kSliders[c])))
            slider->setValue(styles_.colours[style][c]);
}

void CMusicWnd::Notify(TNotifyUI& msg) {
    if (msg.type == QLatin1String("selectchanged")) {
        const auto style = StyleOf(msg.sender, "audio_select_tab");
        auto* option = style ? FindControl<QAbstractButton>(msg.sender) : nullptr;
        // The tab that became unchecked also reports; only the newly checked tab switches the
        // style.
        if (!option || !option->isChecked()) return;
        styles_.selected = static_cast<uint8_t>(*style);
        ShowColour(*style);
    } else if (msg.type == QLatin1String("valuechanged")) {
        // The value is read back from the slider and clamped, so a component stays within 0 to 9.
        for (size_t c = 0; c < kSliders.size(); ++c) {
            if (msg.sender != QLatin1String(kSliders[c])) continue;
            auto* slider = FindControl<QSlider>(msg.sender);
            if (slider)
                styles_.colours[SelectedOption()][c] =
                    static_cast<uint8_t>(std::clamp(slider->value(), 0, kMaxComponent));
        }
    } else if (msg.type == QLatin1String("killfocus")) {
        const auto style = StyleOf(msg.sender, "audio_edit_name");
        auto* edit = style ? FindControl<QLineEdit>(msg.sender) : nullptr;
        if (!edit) return;
        // An emptied name falls back to the default name of that style.
        if (edit->text().isEmpty()) edit->setText(QString::fromUtf8(kDefaultNames[*style]));
        styles_.names[*style] = edit->text().toStdString();
    } else if (msg.type == QLatin1String("click")) {
        if (msg.sender == QLatin1String("closebtn")) {
            Close(0);
        } else if (msg.sender == QLatin1String("okbtn")) {
            // A name being typed counts as left.
            if (QWidget* focused = focusWidget()) focused->clearFocus();
            // accepted_ may be empty; the window still closes with 1.
            if (accepted_) accepted_(styles_);
            Close(1);
        }
    }
}

// Escape is the close button; the window never ends the program.
void CMusicWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close(0);
        return;
    }
    CWindowBase::keyPressEvent(event);
}

} // namespace talonyx
