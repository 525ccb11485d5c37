#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quarrow {

/** The light or dark appearance the desktop asks of applications, read from its interface settings through GSettings
    (dconf on a GNOME-like desktop): "color-scheme" "prefer-dark" or "prefer-light" where the desktop keeps it, else
    whether the GTK theme's name says dark ("Adwaita-dark", "Yaru:dark"). Read afresh on every call, so a change on
    the desktop shows the next time the caller asks. Main thread only. */
class DesktopColorScheme final {
public:
    DesktopColorScheme();
    ~DesktopColorScheme();
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

    /// Whether the desktop asks for the dark appearance; nothing where it keeps no interface settings.
    std::optional<bool> prefersDark() const;
    /// The icon theme the desktop's interface settings name ("icon-theme"); empty where they name none.
    std::string iconTheme() const;

    /// What a "color-scheme" value and a GTK theme name say: dark, light, or nothing for a scheme that leaves it open.
    static std::optional<bool> darkFrom(const std::string& colorScheme, const std::string& themeName);

private:
    struct Settings;
    std::unique_ptr<Settings> settings;
};

} // namespace quarrow
