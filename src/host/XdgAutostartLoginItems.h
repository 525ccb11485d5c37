#pragma once

#include <optional>
#include <string>

#include "platform/LoginItems.h"

namespace quarrow {

/** Opening the program at login through an XDG autostart entry: the desktop file "<identifier>.desktop" in the
    user's autostart folder ("$XDG_CONFIG_HOME/autostart", else "~/.config/autostart"), which the session starts at
    login.

    The status is read from the disk on every call: a file there is `enabled`, unless its "[Desktop Entry]" group
    says `Hidden=true` or `X-GNOME-Autostart-enabled=false` (switched off by the desktop's own settings), which is
    `notRegistered` like no file. Registering writes the entry whole, atomically, creating the folder; unregistering
    removes the file. An error names the folder or file (the home folder written "~") and the system's reason. */
class XdgAutostartLoginItems final : public LoginItems {
public:
    /** The entry of `identifier` in `autostartFolder`, starting `programPath`; `home` only shortens the paths the
        errors name. */
    XdgAutostartLoginItems(
        std::string autostartFolder, std::string identifier, std::string programPath, std::string home);
    /// The session's autostart folder, the build's identifier and the running program (from "/proc/self/exe").
    static XdgAutostartLoginItems forSession();

    LoginItemStatus status() const override;
    std::optional<LoginItemError> registerApp() override;
    std::optional<LoginItemError> unregisterApp() override;

    /// The desktop file's path.
    std::string entryPath() const;
    /// The desktop entry that starts `programPath`, as written to the file.
    static std::string desktopEntry(const std::string& programPath);
    /// `path` as one argument of an "Exec" value: quoted where it holds a reserved character, "%" doubled, and
    /// escaped as a string value (so a backslash in quotes is written four times).
    static std::string execArgument(const std::string& path);
    /// The path of the running program; empty when the system does not say.
    static std::string runningProgram();

private:
    std::string shown(const std::string& path) const;

    std::string folder;
    std::string identifier;
    std::string programPath;
    std::string home;
};

} // namespace quarrow
