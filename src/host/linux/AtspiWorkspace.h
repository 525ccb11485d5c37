#pragma once

#include "host/linux/AtspiAccessibility.h"
#include "host/linux/X11Workspace.h"
#include "platform/Workspace.h"

namespace quarrow {

/** The applications of a Wayland session, where XWayland's display shows the program's own windows only: the
    applications are those on the accessibility bus (an application without an accessible, or not showing a window,
    is not seen), named by their accessible name; the active one is the owner of the top-level the bus marks active.
    No client can activate another's window there: `activate` is true only for the application already active. URLs
    and files go as on X11. Safe from any queue. */
class AtspiWorkspace final : public Workspace {
public:
    /// Both must outlive the object; `urls` opens URLs and shows files.
    AtspiWorkspace(AtspiAccessibility& accessibility, X11Workspace& urls)
        : accessibility(accessibility)
        , urls(urls)
    {
    }
    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override { return urls.currentProcessId(); }
    bool openURL(const std::string& url) override { return urls.openURL(url); }
    bool selectInFileViewer(const std::vector<std::string>& paths) override { return urls.selectInFileViewer(paths); }

private:
    AtspiAccessibility& accessibility;
    X11Workspace& urls;
};

} // namespace quarrow
