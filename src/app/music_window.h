#pragma once
#include <functional>

#include "profiles/audio_style_file.h"
#include "ui/window_base.h"

namespace talonyx {

// The audio style window: four named colours for the sound-driven lighting, one of them selected.
// It edits a copy of the program's set; OK hands the copy to `accepted`, the close button drops it.
class CMusicWnd : public CWindowBase {
    Q_OBJECT
public:
    static constexpr char kWindowName[] = "MusicWnd";
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;

    CMusicWnd(AudioStyleSet styles, std::function<void(const AudioStyleSet&)> accepted,
              QWidget* parent = nullptr);
    const AudioStyleSet& Styles() const { return styles_; }

protected:
    QString LayoutFile() const override { return QStringLiteral("music.ui"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The style whose option is selected; 0 when none is.
    size_t SelectedOption() const;
    void ShowColour(size_t style);
    bool ControlsPresent() const;

    AudioStyleSet styles_;
    std::function<void(const AudioStyleSet&)> accepted_;
};

} // namespace talonyx
