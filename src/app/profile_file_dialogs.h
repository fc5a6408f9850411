#pragma once
#include <functional>

#include <QString>

class QWidget;

namespace talonyx {

// The file dialogs of profile import and export. Each gives the chosen path, or an empty string when
// the user cancelled. Tests put their own answers in place of the desktop's dialogs.
struct ProfileFileDialogs {
    std::function<QString(QWidget* parent)> openPath;
    std::function<QString(QWidget* parent)> savePath;
};

// The dialogs in use: the desktop's file dialogs unless replaced.
const ProfileFileDialogs& CurrentProfileFileDialogs();
// Replaces the dialogs (a missing function keeps the desktop's); returns the ones used before.
ProfileFileDialogs SetProfileFileDialogs(ProfileFileDialogs dialogs);

// What the dialogs offer to open and save: profile documents.
inline constexpr char kProfileFileFilter[] = "Profile Files(*.json)";

} // namespace talonyx
