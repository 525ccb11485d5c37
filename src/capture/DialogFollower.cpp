/*
 * Watches which application comes to the front and, after a switch from the file manager, moves
 * the new application's dialog to the file manager's folder. `start` subscribes to activations,
 * `activated` compares the new process with the one before it on the main queue, and the reading
 * and navigating follow on the accessibility queue. The checks run from cheap to costly, and each
 * one that fails ends the attempt without touching the dialog.
 */
#include "capture/DialogFollower.h"

#include "capture/URLText.h"
#include "context/AXRead.h"
#include "context/Detector.h"
#include "navigation/Navigator.h"
#include "platform/Accessibility.h"
#include "platform/BuildSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"

namespace quarrow {

DialogFollower::Ports DialogFollower::portsOf(const Platform& p)
{
    return {p.runtime, p.defaults, p.notifications, p.logs, p.workspace, p.accessibility};
}

DialogFollower::DialogFollower(Ports ports, Detector& detector, Navigator& navigator, Queue& accessibilityQueue)
    : ports(ports)
    , detector(detector)
    , navigator(navigator)
    , axQueue(accessibilityQueue)
    , log(ports.logs, build::bundleIdentifier, "Follow")
{
}

DialogFollower::~DialogFollower()
{
    // Ended before any member is destroyed, so guarded notifications and queued work that has not
    // begun do nothing from here on.
    lifetime.end();
}

void DialogFollower::start()
{
    // A second call changes nothing, so activations are not observed twice.
    if (observation)
        return;
    // The application already in front is noted, so that the very first switch has something to be
    // compared with.
    if (const auto application = ports.workspace.frontmostApplication())
        frontPid = application->pid;
    observation = ports.notifications.observe(workspaceDidActivateApplication, &ports.runtime.mainQueue(),
        lifetime.guard([this](const Notification& notification) {
            const auto pid = notification.userInfo.find(activatedProcessKey);
            const auto number = pid == notification.userInfo.end() ? std::nullopt : pid->second.number();
            if (number)
                activated(static_cast<std::int32_t>(*number));
        }));
}

void DialogFollower::activated(std::int32_t pid)
{
    // Recorded before the setting is read, so it stays current while following is off; otherwise
    // the first switch after turning it on would be compared with an old process.
    const auto beforePid = std::exchange(frontPid, pid);
    // The applications are looked up only while the setting is on.
    if (!AppSettings::isOn(ports.defaults.standard(), AppSettings::dialogsFollowFileManager))
        return;
    const auto front = ports.workspace.application(pid);
    if (!front)
        return;
    log.info("%{public}s in front", front->name);
    const auto before = beforePid ? ports.workspace.application(*beforePid) : std::nullopt;
    // Only the step directly from the file manager counts. Going from it to a terminal and then to
    // an editor does nothing at the second switch, because the process before the editor is the
    // terminal.
    if (!before || before->pid == pid || !detector.isFileManager(*before) || detector.isFileManager(*front))
        return;
    axQueue.async([&detector = detector, &navigator = navigator, &ax = ports.accessibility, log = log,
                      application = *front, fileManager = *before, watched = lifetime.watch()] {
        // Checked once, as the work begins; work already past this point runs on using its
        // captured copies and references, not `this`.
        if (watched.expired())
            return;
        const auto window = AXRead::element(ax, ax.application(application.pid), "AXFocusedWindow");
        const auto rect = window ? AXRead::frame(ax, *window) : std::nullopt;
        if (!rect) {
            log.info("%{public}s in front after %{public}s: no focused window to follow with", application.name,
                fileManager.name);
            return;
        }
        // The dialog is found through the middle of the focused window: a frame from (100, 200) to
        // (500, 400) is examined at (300, 300).
        auto dialog = detector.detect({rect->midX(), rect->midY()});
        // Another application's window may cover that middle point, so the process found there
        // must be the one that came to the front.
        if (dialog.pid != application.pid || !isDialog(dialog.context)) {
            log.info("%{public}s in front after %{public}s: %{public}s, not a dialog that follows", application.name,
                fileManager.name, detector.description(dialog.context));
            return;
        }
        const auto folders = detector.openFolderWindows(1);
        if (folders.empty()) {
            log.info("%{public}s in front after %{public}s: no folder of its windows read", application.name,
                fileManager.name);
            return;
        }
        detector.resolveFolder(dialog);
        // A dialog whose folder could not be read is moved all the same; just a known match stops
        // here.
        if (dialog.folder && Navigation::isSameFolder(*dialog.folder, folders.front()))
            return;
        log.notice("%{public}s's %{public}s follows %{public}s to %{private}s", application.name,
            detector.description(dialog.context), fileManager.name, URLText::path(folders.front()));
        navigator.navigateToFolder(folders.front(), dialog);
    });
}

} // namespace quarrow
