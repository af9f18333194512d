/*
 * Builds the dark and light palettes and switches the whole application between them.
 * applyAppearance compares the wanted palette with the one in use and, only on a difference,
 * installs it and polishes styled widgets again.
 */
#include "app/ui/AppearancePalette.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace veluna {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1F, 0x1F, 0x22));
    p.setColor(QPalette::AlternateBase, QColor(0x36, 0x36, 0x3A));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0xA0));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7B, 0xF5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x5A));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEE));
    // setColor without a group fills all colour groups, so the greyed disabled colours must come
    // after the general ones or be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x86));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x86));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x86));
    return p;
}

QPalette lightPalette() {
    // Taken from the style in use, so the application's style has to be set before.
    return QApplication::style()->standardPalette();
}

void applyAppearance(bool dark) {
    QPalette wanted = dark ? darkPalette() : lightPalette();
    // Callers may ask on every publish; the check spares the pass over all widgets.
    if (QApplication::palette() == wanted) return;
    QApplication::setPalette(wanted);
    // A widget with a style sheet keeps the colours it was polished with: polish it again, with
    // what it holds.
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
}

} // namespace veluna
