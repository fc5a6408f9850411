#pragma once
#include <string>
#include <vector>

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include "devices/effect_code_list.h"
#include "profiles/profile_records.h"

namespace talonyx {

// How one part of the lighting page looks for an effect.
enum class PartState : uint8_t { Enabled, Disabled, Hidden };

// The layout of the lighting page for one effect of one device kind.
struct LightLayoutRule {
    bool effectEnabled = true;
    PartState colourful = PartState::Disabled;
    PartState colour = PartState::Disabled;
    PartState palette = PartState::Disabled;
    PartState brightness = PartState::Disabled;
    PartState speed = PartState::Disabled;
    PartState direction = PartState::Disabled;
    bool same = false;               // "deng_same_mode" shown (while more than one device is listed)
    bool colourLayoutEnabled = true; // "light_color_layout"
    bool extraMode = false;          // "light_combo_ZZCCmodeSelectLayout" shown
    bool customGroups = false;       // "lightcustom_layout" shown
    bool audio = false;              // "light_combo_AudiomodeSelectLayout" shown, colour tab page 1
    const char* leftLabel = "light_set_right_to_left_text";  // "deng_FXL_check"
    const char* rightLabel = "light_set_left_to_right_text"; // "deng_FXR_check"
    bool operator==(const LightLayoutRule&) const = default;
};
LightLayoutRule LightLayoutFor(int kind, int effect);

// The lighting page of a device ("LightControlItem"): effect, brightness, speed, direction, colour and
// the keyboard's extra mode and custom colour groups. Its children come from
// XML/CustomControlXML/LightControl.ui. It moves values between its controls and a lighting state;
// the page's event handler (light_page_actions) stores them on the device.
class CLightControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/LightControl.ui";
    static constexpr char kItemName[] = "LightControlItem";
    static constexpr char kEffectCombo[] = "light_combo_modeSelect";
    static constexpr char kBrightness[] = "deng_light_slider";
    static constexpr char kSpeed[] = "deng_speed_slider";
    static constexpr char kLeft[] = "deng_FXL_check";
    static constexpr char kRight[] = "deng_FXR_check";
    static constexpr char kColourful[] = "deng_7color_check";
    static constexpr char kPalette[] = "deng_Color_Pallet";
    static constexpr char kColourButton[] = "deng_colordp_btn";
    static constexpr char kExtraCombo[] = "light_combo_ZZCCmodeSelect";
    static constexpr char kCustomCombo[] = "light_combo_custommodeSelect";
    static constexpr char kSameButton[] = "deng_same_mode";
    static constexpr char kPresetPrefix[] = "color_option_";
    static constexpr int kMaxLevel = 4;

    explicit CLightControlUI(QWidget* parent = nullptr);

    // Binds the page to a device of `kind` whose effects are `effects`; done again only when they change.
    void Bind(int kind, const std::vector<EffectEntry>& effects);
    int Kind() const { return kind_; }
    // The effects bound, in the order of their lighting state index.
    const std::vector<EffectEntry>& Effects() const { return effects_; }
    // The state in the controls, without notifications; applies the layout rules of its effect.
    void ShowState(const LightInfo& light);
    void ApplyLayoutRules(int effect);
    // Whether more than one device is listed (the synchronisation button may show).
    void SetSameAvailable(bool on);
    // The colour in the palette, the colour button and the three edits.
    void ShowColour(QRgb colour);
    // The colour of preset button n; 0 when there is none.
    QRgb PresetColour(int n) const;
    // Reads the three edits: above 255 becomes 255 and an empty edit 0, and the edits show so.
    QRgb TakeEditedColour();
    QRgb PaletteColour() const;
    int SelectedEffect() const;

    QWidget* Child(const char* name) const;

private:
    void SetPart(const char* name, PartState state);
    void ShowPresetColours();

    QPointer<QWidget> content_;
    int kind_ = 0;
    int effect_ = -1;
    bool sameAvailable_ = false;
    std::vector<EffectEntry> effects_;
};

} // namespace talonyx
