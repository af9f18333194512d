/*
 * Hands an address to Qt's desktop services after a strict parse, refusing one without a scheme,
 * such as "page.html".
 */
#include "app/ui/DesktopWorkspace.h"

#include <QDesktopServices>
#include <QUrl>

namespace veluna {

bool DesktopWorkspace::open(const std::string& address) {
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace veluna
