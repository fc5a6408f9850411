/*
 * Builds the program's dark palette and installs it application-wide together with the Fusion
 * style. ApplyProgramPalette sets the style before the palette, and ProgramPalette can also be
 * called on its own for a single widget.
 */
#include "ui/program_palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace talonyx {

QPalette ProgramPalette() {
    const QColor text(0xe6, 0xe8, 0xeb);
    const QColor dimmed(0x6f, 0x78, 0x82);
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1c, 0x1f, 0x24));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x15, 0x18, 0x1c));
    p.setColor(QPalette::AlternateBase, QColor(0x1a, 0x1d, 0x22));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Button, QColor(0x2b, 0x30, 0x37));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x30, 0x37));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, QColor(0x4a, 0x52, 0x5c));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x40, 0x48));
    p.setColor(QPalette::Mid, QColor(0x2b, 0x30, 0x37));
    p.setColor(QPalette::Dark, QColor(0x15, 0x18, 0x1c));
    p.setColor(QPalette::Shadow, QColor(0x08, 0x09, 0x0b));
    p.setColor(QPalette::Highlight, QColor(0x20, 0xc9, 0x97));
    p.setColor(QPalette::HighlightedText, QColor(0x0f, 0x12, 0x15));
    p.setColor(QPalette::Link, QColor(0x5b, 0xe0, 0xb8));
    // The all-group assignments above must come first; only then can these lines give disabled
    // labels, texts and button captions the dimmed grey while every other role keeps one colour in
    // all groups.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    return p;
}

void ApplyProgramPalette(QApplication& app) {
    // When Fusion cannot be created, the desktop's style stays and only the palette is applied.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    app.setPalette(ProgramPalette());
}

} // namespace talonyx
