#pragma once
#include <functional>

#include <QString>

class QWidget;

namespace talonyx {

// What a file dialog offers: the files of one kind, the extension a name without one gets, and the
// text ids of its titles for opening and saving.
struct FileDialogRequest {
    const char* filter;
    const char* suffix;
    const char* openTitleId;
    const char* saveTitleId;
};

// Profile documents, for profile import and export.
inline constexpr FileDialogRequest kProfileFiles{"Profile Files(*.json)", "json", "profile_import_title",
                                                 "profile_export_title"};

// The file dialogs of imports and exports. Each gives the chosen path, or an empty string when the
// user cancelled. Tests put their own answers in place of the desktop's dialogs.
struct FileDialogs {
    std::function<QString(QWidget* parent, const FileDialogRequest& request)> openPath;
    std::function<QString(QWidget* parent, const FileDialogRequest& request)> savePath;
};

// The dialogs in use: the desktop's file dialogs unless replaced.
const FileDialogs& CurrentFileDialogs();
// Replaces the dialogs (a missing function keeps the desktop's); returns the ones used before.
FileDialogs SetFileDialogs(FileDialogs dialogs);

} // namespace talonyx
