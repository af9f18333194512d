#pragma once
// Starting Veluna at login: a desktop entry in the user's XDG autostart folder that runs this
// executable.

#include <expected>
#include <filesystem>
#include <string>

namespace veluna {

class LoginItem {
public:
    static constexpr const char* fileName = "veluna.desktop";

    LoginItem(std::filesystem::path folder, std::filesystem::path executable);
    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static std::filesystem::path defaultFolder();

    // The entry exists.
    bool enabled() const;
    // Writes or removes the entry; the error is the system's own text.
    std::expected<void, std::string> setEnabled(bool on);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path folder_, path_, executable_;
};

} // namespace veluna
