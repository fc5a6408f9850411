#pragma once
#include <QApplication>
#include <QFile>
#include <QString>

#include "app/control_classes.h"
#include "app_test_support.h"
#include "ui/language.h"
#include "ui/page_controls.h"
#include "ui/resources.h"

namespace talonyx::test {

inline QString ProgramSkinFolder() {
    return QString::fromStdString(SourceFolder("skin").string());
}

// What the program sets up before it builds a device page: the skin folder with its style sheet, the
// control classes of the layouts, and the English texts.
inline void UseProgramSkin() {
    SetResourceFolder(ProgramSkinFolder());
    RegisterPageControls();
    RegisterControlClasses();
    QFile sheet(ProgramSkinFolder() + QStringLiteral("/style.qss"));
    if (sheet.open(QIODevice::ReadOnly)) qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");
}

} // namespace talonyx::test
