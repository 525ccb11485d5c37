#pragma once

#include <string>
#include <string_view>

#include "navigation/NavigationPorts.h"
#include "values/Place.h"

/** Finder driven by scripts: retargeting its front window and opening new windows. Every function blocks the calling
    queue until Finder answers or the script's time-out passes; none touches a window other than Finder window 1 or
    the window it opens. Log lines go to the category "Navigate". */
namespace quarrow::FinderNavigation {

/// The time-out of the commands that show a folder or open a window.
inline constexpr int windowTimeout = 5;
/// The time-out of "activate".
inline constexpr int activateTimeout = 2;
/// How long a new window may take to show up in Finder's window list.
inline constexpr Duration newWindowWait = seconds(2);

/// Text for inside a string literal: every "\" doubled first, then every double quote preceded by "\".
std::string escaped(std::string_view text);

/** A text as an expression of the scripting language that evaluates to exactly `text`: a quoted literal of the
    escaped text; when the text holds control characters (line breaks, tabs, C0 and C1 controls, U+2028, U+2029),
    the parenthesised concatenation of such literals with `linefeed`, `return`, `tab` and `character id N`, so that
    no raw control character ever stands in the script's source. */
std::string textExpression(std::string_view text);

/** The Finder object reference of an absolute POSIX path: "startup disk" for "/", `folder "NAME" of … of startup
    disk` for the startup volume, `… of disk "NAME"` for a path under /Volumes. A ":" in a name is written as "/",
    as Finder shows it. */
std::string finderReference(std::string_view path);

/// `(POSIX file "PATH")` of an absolute POSIX path, the path kept as it is.
std::string posixFileReference(std::string_view path);

/// The script that sends `command` to Finder within a time-out of `seconds`.
std::string finderScript(std::string_view command, int seconds);

/// Runs `command` in Finder; false, with the error logged, when the script reports one.
bool runFinderScript(const NavigationPorts& ports, std::string_view command, int seconds);

/** Shows the folder of the file URL in Finder window 1 (the clicked window, raised by the caller): by Finder
    reference, else by POSIX file. */
void setFinderTarget(const NavigationPorts& ports, std::string_view url);

/// Opens a new Finder window on the folder of the file URL and activates Finder (desktop clicks).
void openNewFinderWindow(const NavigationPorts& ports, std::string_view url);

/** Opens a new Finder window, activates Finder, waits up to 2 seconds for the window to appear and takes it to
    the place (desktop clicks). Does nothing when Finder does not run. */
void openNewFinderWindowAt(const NavigationPorts& ports, const Place& place);

} // namespace quarrow::FinderNavigation
