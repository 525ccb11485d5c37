#include "host/linux/X11ActivationWatch.h"

#include "host/linux/X11Workspace.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Workspace.h"

namespace quarrow {

namespace {

/// How often the active window is looked at.
constexpr Duration lookInterval = seconds(0.25);

} // namespace

X11ActivationWatch::X11ActivationWatch(X11Workspace& workspace, Runtime& runtime, NotificationCenter& notifications)
    : workspace(workspace)
    , notifications(notifications)
{
    activePid = workspace.activeProcess().value_or(0);
    timer = runtime.makeTimer(runtime.mainQueue(), lookInterval, true, [this] { look(); });
}

X11ActivationWatch::~X11ActivationWatch()
{
    if (timer)
        timer->cancel();
}

void X11ActivationWatch::look()
{
    // Two reads of the display: the active window, and its process.
    const std::int32_t pid = workspace.activeProcess().value_or(0);
    if (pid == activePid)
        return;
    activePid = pid;
    if (pid != 0)
        notifications.post(
            Notification{workspaceDidActivateApplication, {{activatedProcessKey, PlistValue(std::int64_t(pid))}}});
}

} // namespace quarrow
