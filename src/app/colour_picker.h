#pragma once
#include <filesystem>

#include <QRgb>

#include "profiles/colour_picker_file.h"
#include "ui/window_base.h"

namespace talonyx {

// The modal colour picker: a palette, twenty preset colours, twenty slots of colours the user collects
// (kept in the picker file across runs), red, green and blue typed in, and the seven-colour flag.
class CColorSelectWnd : public CWindowBase {
public:
    static constexpr char kLayout[] = "PalletDialog.ui";
    static constexpr char kWindowName[] = "ColorSelectWnd";
    static constexpr int kSlots = ColourPickerFile::kSlots;
    enum Result { Cancelled = 0, Confirmed = 1, NoPalette = 2 };

    // `userFile` is the picker file in the user folder, `defaultFile` its default copy.
    CColorSelectWnd(std::filesystem::path userFile, std::filesystem::path defaultFile,
                    QWidget* parent = nullptr);

    void UseDpi(int dpi);
    // The preview, the palette and the edits show `colour`; it becomes the current colour.
    void ShowColour(QRgb colour);
    // The seven-colour option is offered only when allowed.
    void AllowSevenColour(bool allowed);
    QRgb CurrentColour() const { return current_; }
    QRgb ResultColour() const { return result_; }
    bool SevenColour() const { return sevenColour_; }
    int CollectedIndex() const { return file_.collectedIndex; }

protected:
    QString LayoutFile() const override { return QString::fromLatin1(kLayout); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* Slot(const char* prefix, int n) const;
    void ApplyCurrentColour();
    void SetSevenColour(bool on);
    void ShowEdits(QRgb colour);
    void ShowPreview(QRgb colour);
    void ShowSlot(int n);
    QRgb SwatchColour(const QWidget* swatch) const;

    std::filesystem::path userFile_;
    std::filesystem::path defaultFile_;
    ColourPickerFile file_;
    QRgb current_ = 0;
    QRgb preview_ = 0;
    QRgb result_ = 0;
    bool sevenColour_ = false;
};

// Opens the picker over `owner` with `colour`; on confirmation `colour` (and `sevenColour` when given)
// take the choice. The window's result: 1 confirmed, 0 cancelled, 2 confirmed without a palette.
int PickColour(QWidget* owner, QRgb& colour, bool allowSevenColour, bool* sevenColour, int dpi);

} // namespace talonyx
