/*
 * Keeps no flag of its own: the presence of the desktop entry on disk is the setting, so a change
 * made outside the application shows at the next query. Enabling rewrites the entry even if it
 * exists, which refreshes the executable path in it.
 */
#include "app/controller/LoginItem.h"

#include <cstdlib>
#include <system_error>

#include <QSaveFile>

namespace veluna {

namespace {

// A desktop entry's Exec argument: quoted, with the characters the format reserves escaped.
std::string quoted(const std::string& path) {
    // Two layers of escaping apply, so `$` becomes two backslashes and `$`, and one backslash
    // becomes four. A percent sign is doubled because a single one starts a field code.
    std::string out = "\"";
    for (char c : path) {
        // Escaped for the quoting, then the backslash again for the string value.
        if (c == '\\') {
            out += "\\\\\\\\";
            continue;
        }
        if (c == '"' || c == '`' || c == '$') out += "\\\\";
        if (c == '%') {
            out += "%%";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

LoginItem::LoginItem(std::filesystem::path folder, std::filesystem::path executable)
    : folder_(std::move(folder)), path_(folder_ / fileName), executable_(std::move(executable)) {}

std::filesystem::path LoginItem::defaultFolder() {
    // An unset, empty or relative value is passed over in favour of the home folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".config" / "autostart";
}

bool LoginItem::enabled() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_, ec);
}

std::expected<void, std::string> LoginItem::setEnabled(bool on) {
    std::error_code ec;
    if (!on) {
        // Removing a missing file returns false without an error, so disabling twice succeeds.
        if (!std::filesystem::remove(path_, ec) && ec) return std::unexpected(ec.message());
        return {};
    }
    std::filesystem::create_directories(folder_, ec);
    if (ec) return std::unexpected(ec.message());
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Veluna\nExec=" + quoted(executable_.string()) +
        "\nX-GNOME-Autostart-enabled=true\n";
    // Written whole or not at all.
    QSaveFile file(QString::fromStdString(path_.string()));
    // QSaveFile writes to a temporary file that replaces the entry only on commit; a failure
    // before that leaves an existing entry as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(entry.data(), static_cast<qint64>(entry.size())) != static_cast<qint64>(entry.size()) ||
        !file.commit())
        return std::unexpected(file.errorString().toStdString());
    return {};
}

} // namespace veluna
