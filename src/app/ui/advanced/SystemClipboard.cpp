/*
 * Puts text on the desktop's clipboard through Qt and reports whether it can be read back. One
 * shared object serves the process.
 */
#include "app/ui/advanced/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veluna {

// Gives false when there is no clipboard or the text read back differs from what was set.
bool SystemClipboard::write(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QString wanted = QString::fromStdString(text);
    // Clipboard mode leaves the separate mouse selection of X11 alone.
    clipboard->setText(wanted, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == wanted;
}

// Created on first use.
SystemClipboard& SystemClipboard::shared() {
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace veluna
