#pragma once

#include <optional>
#include <string>

#include "values/DesktopWords.h"

namespace quarrow {

class Detector;
class Navigator;
struct Place;

/** What differs from one desktop to another: how a click's window is read and how a window is moved to a folder.
    The router, the panel, the favorites and the settings never ask which strategy answered. Built once, by whoever
    assembles the program, from the platform's ports; it outlives everything that uses it. */
class PlatformStrategy {
public:
    virtual ~PlatformStrategy() = default;

    /// What reads a click's window and the folder it shows.
    virtual Detector& detector() = 0;
    /// What moves a clicked window to a folder or place.
    virtual Navigator& navigator() = 0;
    /** Why `place` cannot be shown on this desktop at all, in the user's language: the panel shows its row disabled
        with this tool tip. Nothing when it can be. Pure in the place; any queue. */
    virtual std::optional<std::string> placeUnavailableReason(const Place& place) const = 0;
    /** Where the favorites are while their file cannot be written, in the user's language: "They’re kept on this Mac
        and will be written to “config.json” as soon as it can be saved.", with `fileName` in the quotes. Pure; any
        queue. */
    virtual std::string unsavedFavoritesText(const std::string& fileName) const = 0;
    /// What this desktop's user calls its file manager, its sidebar, its keys and services; the views speak them.
    virtual const DesktopWords& words() const = 0;
};

/// `format` with its one "%s" replaced by `value`.
inline std::string withText(std::string format, const std::string& value)
{
    if (const auto at = format.find("%s"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

} // namespace quarrow
