#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "context/ClickContext.h"
#include "context/Detection.h"
#include "platform/Geometry.h"
#include "platform/Workspace.h"

namespace quarrow {

class FolderInfoContext;

/** One desktop's reading of what a click landed on and which folder that window shows. The click router and the
    panel session ask through this alone and never learn which desktop answers.

    Both readings block on other applications, for as long as their own deadlines allow, and run on the click
    router's accessibility queue, never on the main queue. Accessibility reads never fail here: a failed, timed-out
    or wrongly typed read is an absent attribute, and every search is bounded. */
class Detector {
public:
    virtual ~Detector() = default;

    /// What a click at a screen point (global points, origin top left) landed on; never sets `place`.
    virtual Detection::Result detect(Point point) const = 0;
    /** Fills in the folder or place the result's window shows; does nothing when the folder is known or there is no
        window. Never changes `context`. Slower than `detect`: may wait on the other application for a second. */
    virtual void resolveFolder(Detection::Result& result) const = 0;
    /// Folder display names and the computer's name: what detection reads folders by and the panel names them by.
    virtual FolderInfoContext& folderInfo() const = 0;
    /** The folders the file manager's windows show, as directory file URLs, the window used last first: at most
        `limit` windows are read; windows showing a place, or whose folder cannot be read, are left out. Blocks on the
        file manager as `resolveFolder` does. */
    virtual std::vector<std::string> openFolderWindows(std::size_t limit) const = 0;
    /** Whether the application is the desktop's file manager (the one that shows the desktop's folder). Pure; any
        queue. */
    virtual bool isFileManager(const RunningApplication& application) const = 0;
    /// The words every log line that names a context uses on this desktop. Pure; any queue.
    virtual std::string_view description(ClickContext context) const = 0;
};

} // namespace quarrow
