#pragma once
#include <cstdint>
#include <vector>

#include <QString>

namespace talonyx {

// A new background for the main window, from the skin picker.
struct SkinChangedParam {
    enum Kind : uint8_t { kPicture = 0, kColour = 1 };
    uint8_t kind = kPicture;
    uint32_t colour = 0; // 0xAARRGGBB (kColour)
    QString image;       // a picture below the skin folder, or an absolute path (kPicture)
};

class SkinReceiver {
public:
    virtual ~SkinReceiver() = default;
    virtual void OnSkinChanged(SkinChangedParam change) = 0;
};

// Hands every skin change to every receiver. One per program, on the UI thread.
class SkinChangeSubject {
public:
    void AddSkinReceiver(SkinReceiver* receiver);
    void RemoveSkinReceiver(SkinReceiver* receiver);
    void NotifySkinChange(SkinChangedParam change);

private:
    std::vector<SkinReceiver*> receivers_;
};

SkinChangeSubject& SkinChanges();

} // namespace talonyx
