#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "navigation/NavigationPorts.h"
#include "platform/Events.h"
#include "values/Place.h"

/** Open/Save dialogs driven through accessibility and synthetic keystrokes, and special places reached by Finder's
    Go shortcuts or a window's sidebar. Every function blocks the calling queue for at most its waits (0.5 s for the
    application to come to the front, 1.5 s for the Go-to field, 0.5 s for its echo, 1 s for a window to show the
    place selected in its sidebar). Log lines go to the category
    "Navigate". */
namespace quarrow::DialogNavigation {

inline constexpr EventFlags commandShift = eventFlag::command | eventFlag::shift;
inline constexpr Duration frontmostWait = seconds(0.5);
inline constexpr Duration goToFieldWait = seconds(1.5);
inline constexpr Duration echoWait = seconds(0.5);
/// How long a window may take to show the place whose sidebar row was selected.
inline constexpr Duration sidebarArrivalWait = seconds(1);
/// The pause between focusing the element that had focus and typing the key that opens the Go-to field.
inline constexpr Duration focusPause = seconds(0.03);

/** A key-down and a key-up of `code` with `flags`, posted at the HID level from a HID-system source. The events
    carry the program's own marker, so its taps let them pass. They reach whichever application is frontmost. */
void postKeystroke(const NavigationPorts& ports, std::uint16_t code, EventFlags flags);

/** Makes the application frontmost and raises the window (a sheet's parent window), also when the application is
    in front already; waits up to 0.5 s for it to be frontmost, and carries on either way. Does nothing for a pid
    below 1. */
void bringAppToFront(const NavigationPorts& ports, std::int32_t pid, const std::optional<AXElement>& window);

/** Takes the Open/Save dialog to the folder of the file URL through its Go-to-folder field: opens the field with
    "/" (focus in a file list) or ⌘⇧G, types the path into it once it is focused, and presses Return. Only a field
    of the dialog's own process counts; for a pid below 1, only a field inside the dialog's window, and without that
    window nothing is typed. Each refusal is logged. */
void goToFolderInDialog(
    const NavigationPorts& ports, std::string_view url, std::int32_t pid, const std::optional<AXElement>& window);

/** Takes a Finder window (`isFinder`) or an Open/Save dialog to a place: Network, Recents, Shared, AirDrop and the
    computer with Finder's Go shortcut; a server or a tag by selecting its row in the window's sidebar and waiting
    for the window to name it. Nothing happens when the dialog's where popup already names the place. */
void goToPlace(const NavigationPorts& ports, const Place& place, std::int32_t pid,
    const std::optional<AXElement>& window, bool isFinder);

/// The Go-menu key of a place without a name (with ⌘⇧); absent for servers and tags.
std::optional<std::uint16_t> goShortcutKey(Place::Kind kind);

/** An element for the log: "nil", or its role ("?" without one), "/SUBROLE", " #IDENTIFIER", " 'DESCRIPTION'"
    where present, and " pid N". */
std::string describeElement(const NavigationPorts& ports, const std::optional<AXElement>& element);

} // namespace quarrow::DialogNavigation
