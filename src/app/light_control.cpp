/*
 * Maps a device kind and an effect number to the layout of the lighting page, and moves lighting
 * values between the page's controls and a lighting state. Each kind has a table of rows keyed by
 * effect numbers. LightLayoutFor picks the table by kind and turns the first row naming the effect
 * into a LightLayoutRule. The widget builds its children from a layout file in the constructor,
 * and every later method reaches a control by name through Child, so a name the layout lacks is
 * skipped. The kind stored by Bind selects the table used by ApplyLayoutRules and
 * SetSameAvailable.
 */
#include "app/light_control.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>

#include "hid/supported_devices.h"
#include "ui/color_palette.h"
#include "ui/composite_content.h"
#include "ui/controls.h"
#include "ui/edit_rules.h"
#include "ui/language.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {

// A row of the layout rules: the effects it covers and the states of colourful check, colour edits,
// palette, brightness, speed and direction as letters (E enabled, D disabled, H hidden).
struct RuleRow {
    // The effect numbers this row covers; within one table the first row listing an effect wins.
    std::initializer_list<int> effects;
    // Read by position in RuleFrom, so it needs at least six letters; any letter other than E or H
    // counts as disabled.
    const char* parts;
    bool same = false;
    bool colourLayoutEnabled = true;
    bool extraMode = false;
    bool customGroups = false;
    bool audio = false;
    // The text ids of the two direction options. The defaults equal LightLayoutRule's, so a row
    // that omits them gets the same labels as a rule built with no row.
    const char* left = "light_set_right_to_left_text";
    const char* right = "light_set_left_to_right_text";
};

// Keyboard table. Values after the letters follow the field order: same, colourLayoutEnabled,
// extraMode, customGroups, audio, left, right. For example {{20}, "DEEEHD", false, true, false,
// true} disables the colourful check, enables colour, palette and brightness, hides speed,
// disables direction and shows the custom groups.
const std::initializer_list<RuleRow>& KeyboardRules() {
    // A function-local static, built on the first call and shared by every later one.
    static const std::initializer_list<RuleRow> rows{
        {{1, 2}, "EEEEEE"},
        {{3, 24},
         "EEEEEE",
         false,
         true,
         false,
         false,
         false,
         "light_set_clockwise_text",
         "light_set_anticlockwise_text"},
        {{21},
         "EEEEEE",
         false,
         true,
         false,
         false,
         false,
         "light_set_up_to_down_text",
         "light_set_down_to_up_text"},
        {{4}, "DDDEED", true, false},
        {{5, 23}, "EEEEED", true},
        {{6}, "EEEEDD", true},
        {{7, 8, 9, 10, 13, 14, 15, 22, 25}, "EEEEED"},
        {{16}, "EEEEDD"},
        {{11, 26}, "DDDEED", false, false},
        {{12},
         "DDDEEE",
         false,
         true,
         false,
         false,
         false,
         "light_set_down_to_up_text",
         "light_set_up_to_down_text"},
        {{17}, "DDDEHD", false, false, true},
        {{18},
         "DDDEDE",
         false,
         false,
         false,
         false,
         false,
         "light_set_outside_to_inside_text",
         "light_set_inside_to_outside_text"},
        {{20}, "DEEEHD", false, true, false, true},
        {{27}, "DDDEED"},
        {{28}, "DDDDDD", true},
        {{29}, "EEEEHE", false, true, false, false, true},
        {{30}, "DDDEDD", false, false},
    };
    return rows;
}

// Mouse table. For example, effect 3 enables only colour, palette and brightness and allows the
// synchronisation button.
const std::initializer_list<RuleRow>& MouseRules() {
    static const std::initializer_list<RuleRow> rows{
        {{0, 5}, "EEEEEE"},    {{1}, "DDDEED", true}, {{2, 4, 6}, "EEEEED", true},
        {{3}, "DEEEDD", true}, {{7, 8}, "DDDEED"},    {{9}, "DDDDDD", true},
    };
    return rows;
}

// The mouse pad and the headsets (kinds 3, 4 and 7).
const std::initializer_list<RuleRow>& PadRules() {
    static const std::initializer_list<RuleRow> rows{
        {{0}, "EEEEEE"},       {{1}, "DDDEED", true}, {{2, 4}, "EEEEED", true},
        {{3}, "DEEEDD", true}, {{8}, "DDDDDD", true},
    };
    return rows;
}

// No row here sets `same`, so the synchronisation button never shows for these effects.
const std::initializer_list<RuleRow>& Kind5Rules() {
    static const std::initializer_list<RuleRow> rows{
        {{0, 2, 3}, "EEEEEE"},
        {{1}, "DEEEDD"},
        {{4}, "DDDEED"},
    };
    return rows;
}

// 'E' and 'H' are the only distinct letters; 'D' and anything else give Disabled.
PartState StateOf(char c) {
    return c == 'E' ? PartState::Enabled : c == 'H' ? PartState::Hidden : PartState::Disabled;
}

// effectEnabled is not set here and keeps its default of true, so any effect found in a table
// leaves the effect list enabled.
LightLayoutRule RuleFrom(const RuleRow& row) {
    LightLayoutRule rule;
    rule.colourful = StateOf(row.parts[0]);
    rule.colour = StateOf(row.parts[1]);
    rule.palette = StateOf(row.parts[2]);
    rule.brightness = StateOf(row.parts[3]);
    rule.speed = StateOf(row.parts[4]);
    rule.direction = StateOf(row.parts[5]);
    rule.same = row.same;
    rule.colourLayoutEnabled = row.colourLayoutEnabled;
    rule.extraMode = row.extraMode;
    rule.customGroups = row.customGroups;
    rule.audio = row.audio;
    rule.leftLabel = row.left;
    rule.rightLabel = row.right;
    return rule;
}

// The height given to each effect combo item as its size hint in Bind.
constexpr int kEffectRowHeight = 30;

// Drops the alpha byte and pads to six lowercase hex digits; 0xFF00A0FF gives "#00a0ff" and
// 0x000000FF gives "#0000ff".
QString Hex(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

// Kinds 4 and 5 are matched by number. An effect missing from its table, or a kind with no table,
// falls through to a rule with every part disabled. For example, keyboard effect 19 is in no
// keyboard row, so the result also disables the effect list. The same effect on a mouse would
// leave the list enabled.
LightLayoutRule LightLayoutFor(int kind, int effect) {
    const std::initializer_list<RuleRow>* rows = nullptr;
    switch (kind) {
    case kKindKeyboard:
        rows = &KeyboardRules();
        break;
    case kKindMouse:
        rows = &MouseRules();
        break;
    case kKindMousePad:
    case 4:
    case kKindHeadset:
        rows = &PadRules();
        break;
    case 5:
        rows = &Kind5Rules();
        break;
    default:
        break;
    }
    if (rows)
        for (const RuleRow& row : *rows)
            if (std::ranges::find(row.effects, effect) != row.effects.end()) return RuleFrom(row);
    LightLayoutRule none; // every part disabled; the keyboard's effect list too
    none.effectEnabled = kind != kKindKeyboard;
    return none;
}

// If the layout cannot be built, content_ stays null and Child returns nullptr from then on, so
// the methods that find controls by name change nothing. Otherwise the presets are coloured, the
// edit and text rules applied, and the synchronisation button starts hidden.
CLightControlUI::CLightControlUI(QWidget* parent) : QWidget(parent) {
    content_ = BuildCompositeContent(*this, QString::fromLatin1(kLayoutFile), "the lighting page");
    if (!content_) return;
    // Both sliders run from 0 to kMaxLevel (0..4), the same range the lighting page handler clamps
    // to.
    for (const char* name : {kBrightness, kSpeed})
        if (auto* slider = qobject_cast<QSlider*>(Child(name))) slider->setRange(0, kMaxLevel);
    ShowPresetColours();
    ApplyEditRules(content_);
    ApplyTextIds(content_);
    SetSameAvailable(false);
    // Bind stores each item's untranslated text id as its data, so a language change can translate
    // every item again.
    connect(&CLanguage::Instance(), &CLanguage::LanguageChanged, this, [this] {
        if (auto* combo = qobject_cast<QComboBox*>(Child(kEffectCombo)))
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemText(i, CLanguage::Instance().Translate(combo->itemData(i).toString()));
    });
}

// content_ is a QPointer, so once the content widget is destroyed this returns nullptr instead of
// searching a dead widget.
QWidget* CLightControlUI::Child(const char* name) const {
    return content_ ? FindSubControl(content_, QString::fromLatin1(name)) : nullptr;
}

// Walks color_option_0, color_option_1 and so on, stopping at the first missing number; presets
// after a gap are not coloured.
void CLightControlUI::ShowPresetColours() {
    for (int n = 0;; ++n) {
        QWidget* preset =
            Child((QString::fromLatin1(kPresetPrefix) + QString::number(n)).toLatin1().constData());
        if (!preset) break;
        const QRgb colour = PresetColour(n);
        preset->setStyleSheet(QStringLiteral("background: %1;").arg(Hex(colour)));
    }
}

// The "bkcolor" property is read as hex, so "FF8800" gives 0x00FF8800 with zero alpha (ShowColour
// makes it opaque). Text that is not hex gives 0, the same as a missing preset.
QRgb CLightControlUI::PresetColour(int n) const {
    const QByteArray name = (QString::fromLatin1(kPresetPrefix) + QString::number(n)).toLatin1();
    const QWidget* preset = Child(name.constData());
    if (!preset) return 0;
    bool ok = false;
    const QRgb colour = preset->property("bkcolor").toString().toUInt(&ok, 16);
    return ok ? colour : 0;
}

// Returns early for an unchanged kind and effect list, so rebinding the same device keeps the
// current selection. Otherwise the combo is rebuilt with its signals blocked, so clearing and
// refilling raise no selection notifications.
void CLightControlUI::Bind(int kind, const std::vector<EffectEntry>& effects) {
    if (kind == kind_ && effects == effects_) return;
    kind_ = kind;
    effects_ = effects;
    auto* combo = qobject_cast<QComboBox*>(Child(kEffectCombo));
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const EffectEntry& effect : effects) {
        const QString id = QString::fromStdString(effect.nameId);
        combo->addItem(CLanguage::Instance().Translate(id), id);
        combo->setItemData(combo->count() - 1, QSize(0, kEffectRowHeight), Qt::SizeHintRole);
    }
    // A hidden effect cannot be picked, but a profile that names it still shows it selected.
    if (auto* rows = qobject_cast<QListView*>(combo->view()))
        for (size_t i = 0; i < effects.size(); ++i)
            rows->setRowHidden(static_cast<int>(i), !effects[i].visible);
    // Leaves no effect selected until ShowState picks one. effect_ = -1 matches no table row, so
    // SetSameAvailable keeps the button hidden meanwhile.
    combo->setCurrentIndex(-1);
    effect_ = -1;
}

// The sliders get their values with signals blocked. The layout rules are applied last, once every
// control holds its value; this also records the effect used by SetSameAvailable.
void CLightControlUI::ShowState(const LightInfo& light) {
    if (!content_) return;
    SelectItem(Child(kEffectCombo), light.effect, false);
    if (auto* slider = qobject_cast<QSlider*>(Child(kBrightness))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(light.brightness);
    }
    if (auto* slider = qobject_cast<QSlider*>(Child(kSpeed))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(light.speed);
    }
    // Variant 1 selects the left option and any other value, 0 included, selects the right one.
    // This matches how the handler stores it.
    if (QWidget* option = Child(light.variant == 1 ? kLeft : kRight)) SetSelected(option, true, false);
    if (QWidget* option = Child(kColourful)) SetSelected(option, light.colourful != 0, false);
    SelectItem(Child(kExtraCombo), light.extraMode, false);
    SelectItem(Child(kCustomCombo), light.customGroup, false);
    ShowColour(qRgb(light.red, light.green, light.blue));
    ApplyLayoutRules(light.effect);
}

// Forces full alpha, so a zero-alpha preset colour such as 0x00FF8800 reaches the palette as
// 0xFFFF8800.
void CLightControlUI::ShowColour(QRgb colour) {
    colour |= 0xFF000000u;
    if (auto* palette = qobject_cast<CColorPaletteUI*>(Child(kPalette))) palette->SetSelectColor(colour);
    if (QWidget* button = Child(kColourButton))
        button->setStyleSheet(QStringLiteral("background: %1;").arg(Hex(colour)));
    const std::array<std::pair<const char*, int>, 3> edits{
        {{"deng_edit_R", qRed(colour)}, {"deng_edit_G", qGreen(colour)}, {"deng_edit_B", qBlue(colour)}}};
    for (const auto& [name, value] : edits)
        if (auto* edit = qobject_cast<QLineEdit*>(Child(name))) edit->setText(QString::number(value));
}

// For example, edits "300", "abc" and " 12 " give 255, 0 and 12. The first two are rewritten, and
// the third keeps its text because its value needed no change. "-5" becomes 0 and is rewritten,
// and a missing edit leaves its channel at 0.
QRgb CLightControlUI::TakeEditedColour() {
    std::array<int, 3> values{};
    const std::array<const char*, 3> names{"deng_edit_R", "deng_edit_G", "deng_edit_B"};
    for (size_t i = 0; i < names.size(); ++i) {
        auto* edit = qobject_cast<QLineEdit*>(Child(names[i]));
        if (!edit) continue;
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        values[i] = ok ? std::clamp(value, 0, 255) : 0;
        if (!ok || value != values[i]) edit->setText(QString::number(values[i]));
    }
    return qRgb(values[0], values[1], values[2]);
}

// 0 when the layout has no palette.
QRgb CLightControlUI::PaletteColour() const {
    auto* palette = qobject_cast<CColorPaletteUI*>(Child(kPalette));
    return palette ? palette->SelectColor() : 0;
}

int CLightControlUI::SelectedEffect() const {
    return SelectedItem(Child(kEffectCombo));
}

// Hidden parts are also disabled; Disabled parts stay visible but cannot be used.
void CLightControlUI::SetPart(const char* name, PartState state) {
    QWidget* part = Child(name);
    if (!part) return;
    part->setVisible(state != PartState::Hidden);
    part->setEnabled(state == PartState::Enabled);
}

// The presets are enabled only while the palette is Enabled, so a hidden or disabled palette
// disables them too. The audio rule switches the colour tabs to page 1 and every other effect to
// page 0. The synchronisation button needs both the rule and SetSameAvailable(true).
void CLightControlUI::ApplyLayoutRules(int effect) {
    effect_ = effect;
    const LightLayoutRule rule = LightLayoutFor(kind_, effect);
    SetPart("lighteffect_layout", rule.effectEnabled ? PartState::Enabled : PartState::Disabled);
    SetPart(kColourful, rule.colourful);
    SetPart("deng_color_layout", rule.colour);
    SetPart("colorpallet_layout", rule.palette);
    for (int n = 0; QWidget* preset = Child(
                        (QString::fromLatin1(kPresetPrefix) + QString::number(n)).toLatin1().constData());
         ++n)
        preset->setEnabled(rule.palette == PartState::Enabled);
    SetPart("deng_light_layout", rule.brightness);
    SetPart("deng_speed_layout", rule.speed);
    SetPart("deng_fx_layout", rule.direction);
    if (QWidget* layout = Child("light_color_layout")) layout->setEnabled(rule.colourLayoutEnabled);
    if (QWidget* extra = Child("light_combo_ZZCCmodeSelectLayout")) extra->setVisible(rule.extraMode);
    if (QWidget* custom = Child("lightcustom_layout")) custom->setVisible(rule.customGroups);
    if (QWidget* audio = Child("light_combo_AudiomodeSelectLayout")) audio->setVisible(rule.audio);
    if (QWidget* tabs = Child("light_color_tablayout")) SelectTabPage(tabs, rule.audio ? 1 : 0);
    if (QWidget* same = Child(kSameButton)) same->setVisible(rule.same && sameAvailable_);
    // The direction options change their text ids with the effect and are translated again at
    // once. For example, keyboard effect 12 puts "down to up" on the left option, and effect 21
    // puts it on the right.
    for (const auto& [name, id] : {std::pair{kLeft, rule.leftLabel}, std::pair{kRight, rule.rightLabel}})
        if (QWidget* option = Child(name)) {
            option->setProperty(prop::kTextId, QString::fromLatin1(id));
            ApplyTextIds(option);
        }
}

// Uses the effect last applied, so the button's visibility updates at once without a new
// ShowState.
void CLightControlUI::SetSameAvailable(bool on) {
    sameAvailable_ = on;
    if (QWidget* same = Child(kSameButton)) same->setVisible(on && LightLayoutFor(kind_, effect_).same);
}

} // namespace talonyx
