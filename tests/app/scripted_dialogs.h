#pragma once
#include <QString>

#include "app/file_dialogs.h"

namespace talonyx::test {

// Replaces the file dialogs for the test's lifetime: each answers with the path set here and counts
// the questions.
class ScriptedDialogs {
public:
    QString openAnswer;
    QString saveAnswer;
    int asked = 0;
    ScriptedDialogs() {
        previous_ = SetFileDialogs({[this](QWidget*, const FileDialogRequest&) {
                                        ++asked;
                                        return openAnswer;
                                    },
                                    [this](QWidget*, const FileDialogRequest&) {
                                        ++asked;
                                        return saveAnswer;
                                    }});
    }
    ~ScriptedDialogs() { SetFileDialogs(previous_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

private:
    FileDialogs previous_;
};

} // namespace talonyx::test
