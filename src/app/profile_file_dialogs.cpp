/*
 * Holds one process-wide pair of path-asking functions for profile import and export, built on
 * first use from modal Qt file dialogs; a replacement swaps the pair and fills any missing half
 * from the desktop dialogs.
 */
#include "app/profile_file_dialogs.h"

#include <QFileDialog>

#include "ui/language.h"

namespace talonyx {
namespace {

QString AskPath(QWidget* parent, QFileDialog::AcceptMode mode, const char* titleId) {
    QFileDialog dialog(parent, CLanguage::Instance().Translate(QString::fromLatin1(titleId)));
    dialog.setAcceptMode(mode);
    // Open takes only an existing file; save takes any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(kProfileFileFilter));
    // Import only takes .json files; an export named without the extension would not be offered.
    dialog.setDefaultSuffix(QStringLiteral("json"));
    // Cancelling gives the empty string that callers read as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

ProfileFileDialogs DesktopDialogs() {
    return {[](QWidget* parent) { return AskPath(parent, QFileDialog::AcceptOpen, "profile_import_title"); },
            [](QWidget* parent) { return AskPath(parent, QFileDialog::AcceptSave, "profile_export_title"); }};
}

ProfileFileDialogs& Dialogs() {
    static ProfileFileDialogs dialogs = DesktopDialogs();
    return dialogs;
}

} // namespace

const ProfileFileDialogs& CurrentProfileFileDialogs() {
    return Dialogs();
}

ProfileFileDialogs SetProfileFileDialogs(ProfileFileDialogs dialogs) {
    const ProfileFileDialogs desktop = DesktopDialogs();
    if (!dialogs.openPath) dialogs.openPath = desktop.openPath;
    if (!dialogs.savePath) dialogs.savePath = desktop.savePath;
    // The old pair comes back, so a caller can restore it later.
    return std::exchange(Dialogs(), std::move(dialogs));
}

} // namespace talonyx
