/*
 * Keeps the file dialogs that imports and exports ask for a path. The dialogs are a pair of
 * function objects held in a function-local static that starts as the desktop pair.
 * CurrentFileDialogs reads that static. SetFileDialogs swaps in a replacement, filling any empty
 * function from the desktop pair, and hands back the previous pair so a caller can put it back.
 * Both desktop functions go through AskPath and differ only in accept mode.
 */
#include "app/file_dialogs.h"

#include <QFileDialog>

#include "ui/language.h"

namespace talonyx {
namespace {

QString AskPath(QWidget* parent, QFileDialog::AcceptMode mode, const FileDialogRequest& request) {
    const bool open = mode == QFileDialog::AcceptOpen;
    QFileDialog dialog(parent, CLanguage::Instance().Translate(
                                   QString::fromLatin1(open ? request.openTitleId : request.saveTitleId)));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(request.filter));
    // An import only offers files of the kind; an export named without the extension would not be
    // offered again.
    dialog.setDefaultSuffix(QString::fromLatin1(request.suffix));
    // A cancelled dialog yields the empty string that callers read as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

FileDialogs DesktopDialogs() {
    return {[](QWidget* parent, const FileDialogRequest& request) {
                return AskPath(parent, QFileDialog::AcceptOpen, request);
            },
            [](QWidget* parent, const FileDialogRequest& request) {
                return AskPath(parent, QFileDialog::AcceptSave, request);
            }};
}

FileDialogs& Dialogs() {
    static FileDialogs dialogs = DesktopDialogs();
    return dialogs;
}

} // namespace

const FileDialogs& CurrentFileDialogs() {
    return Dialogs();
}

FileDialogs SetFileDialogs(FileDialogs dialogs) {
    const FileDialogs desktop = DesktopDialogs();
    if (!dialogs.openPath) dialogs.openPath = desktop.openPath;
    if (!dialogs.savePath) dialogs.savePath = desktop.savePath;
    // std::exchange stores the new pair and returns the old one in one step.
    return std::exchange(Dialogs(), std::move(dialogs));
}

} // namespace talonyx
