#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "context/ClickContext.h"
#include "context/SystemWideElement.h"
#include "platform/Accessibility.h"
#include "values/Place.h"

namespace quarrow {

class FolderInfoContext;
class LogHub;
class Scripting;
class Workspace;

/** What every desktop's detection shares: the record of a click, the ports it reads windows through and the bounds
    of its searches. */
namespace Detection {

/// Every accessibility call of the process gives up after this long (set on the system-wide element).
inline constexpr double messagingTimeout = 0.25;
/// Elements the ancestor walk visits at most, the hit element included.
inline constexpr int walkBudget = 50;
/// Children of one element taken into the searches of a few levels (a popup, a sidebar, a window's file chooser).
inline constexpr std::size_t searchChildren = 40;
/// Children of one element taken into the deep searches (a dialog's items, a window's fields).
inline constexpr std::size_t deepSearchChildren = 60;

/** Everything found out about a click. Detection never sets `place`; resolving the folder sets at most one of
    `folder` and `place` and never changes `context`. */
struct Result {
    ClickContext context = ClickContext::other;
    /// The owner and the trail of roles walked, for the log; never empty.
    std::string details;
    /// The window or sheet that decided the context; absent for the desktop and most `other` results.
    std::optional<AXElement> window;
    /// The process owning the element under the pointer; 0 when no element was found.
    std::int32_t pid = 0;
    /// The window list's number of that process's window under the pointer, where the reader knows it.
    std::optional<std::uint32_t> windowNumber;
    /// The folder the window shows: always a directory file URL ("file:///Users/alex/Documents/").
    std::optional<std::string> folder;
    /// The special place the window shows when it shows no plain folder.
    std::optional<Place> place;
    /// The "AXRole" of the element directly under the pointer.
    std::optional<std::string> hitRole;
};

/** The ports detection runs on. The owner keeps them (and the system-wide element) alive while it detects.
    `scripting` is null on a desktop without a scripting port. */
struct Ports {
    Accessibility& accessibility;
    Workspace& workspace;
    Scripting* scripting;
    /// Folder display names (item-URL search) and the computer's name (places from titles).
    FolderInfoContext& folderInfo;
    LogHub& logs;
    SystemWideElement& systemWide;
};

} // namespace Detection
} // namespace quarrow
