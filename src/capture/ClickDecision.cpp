/*
 * Sorts mouse presses into those that open or close the panel and those that pass on. A left press
 * is counted first, then examined on the accessibility queue, and its result comes back to the
 * main queue, where the panel opens unless the program has become busy. A middle press is held in
 * `pendingEvents` while detection and a timeout race each other; whichever reaches the main queue
 * first empties that vector, and `decisionID` lets the loser see that it is too late. The shared
 * state is touched on the main queue alone: the work on the accessibility queue captures no `this`
 * and answers through closures guarded by `lifetime`.
 */
#include "capture/ClickDecision.h"

#include <algorithm>
#include <utility>

#include "capture/MiddleClickTap.h"
#include "capture/PanelSession.h"
#include "capture/URLText.h"
#include "context/Detector.h"
#include "platform/BuildSettings.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/AppSettings.h"

namespace quarrow {

namespace {

/// Shift, control, option and command: the flags cleared on clicks over the program's own windows.
constexpr EventFlags modifierKeyFlags = eventFlag::shift | eventFlag::control | eventFlag::option | eventFlag::command;

AppSettings::ModifierKeys modifierKeys(EventFlags flags)
{
    return {(flags & eventFlag::shift) != 0, (flags & eventFlag::control) != 0, (flags & eventFlag::option) != 0,
        (flags & eventFlag::command) != 0};
}

/// The setting that switches clicks in a context on; none for `other`.
const char* settingFor(ClickContext context)
{
    switch (context) {
    case ClickContext::fileManagerWindow:
        return AppSettings::worksInFinder;
    case ClickContext::desktop:
        return AppSettings::worksOnDesktop;
    case ClickContext::fileDialog:
    case ClickContext::appFileDialog:
        return AppSettings::worksInDialogs;
    case ClickContext::other:
        return nullptr;
    }
    return nullptr;
}

// A context without a setting is never enabled, so `other` answers false without reading the
// defaults.
bool isEnabledContext(const UserDefaults& defaults, ClickContext context)
{
    const auto* key = settingFor(context);
    return key && AppSettings::isOn(defaults, key);
}

double inSeconds(Duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

ClickDecision::ClickDecision(Dependencies dependencies)
    : ports(dependencies.ports)
    , detector(dependencies.detector)
    , axQueue(dependencies.accessibilityQueue)
    , session(dependencies.session)
    , log(ports.logs, build::bundleIdentifier, "Router")
{
}

UserDefaults& ClickDecision::defaults() const
{
    return ports.defaults.standard();
}

// MARK: Left and right clicks

int ClickDecision::clickCount(const InputEvent& event)
{
    const auto state = event.clickState;
    // An event without a timestamp is timed by the runtime's clock, so that the gap to the
    // previous press can still be measured.
    const auto now = event.timestamp != MonotonicTime{} ? event.timestamp : ports.runtime.clock().now();
    // Any count but 1 is taken over as it is. The remembered press is dropped with it, so a single
    // press right after a reported double-click counts 1 and does not pair with an older one.
    if (state != 1) {
        lastLeftPress.reset();
        return int(state);
    }
    if (lastLeftPress && now > lastLeftPress->time) {
        const auto gap = now - lastLeftPress->time;
        const double moved = distance(lastLeftPress->location, event.location);
        // Both limits are inclusive: a second press exactly 5.0 pt away still counts, one 5.1 pt
        // away starts over.
        if (gap <= ports.input.doubleClickInterval() && moved <= doubleClickSlop) {
            log.info("Double-click caught by own check (macOS said single) | gap %{public}.*f s, moved %{public}.*f pt",
                3, inSeconds(gap), 1, moved);
            // Forgetting the first press ends the pair. Three quick presses on one spot, each
            // reported as single, give 1, 2, 1 instead of 1, 2, 2.
            lastLeftPress.reset();
            return 2;
        }
    }
    // A press that came too late or too far away is the first of a possible new pair.
    lastLeftPress = LeftPress{now, event.location};
    return 1;
}

// Counts of 3 and more do nothing, so a triple-click asks for the panel once, at its second press.
void ClickDecision::leftPress(const InputEvent& event, int count)
{
    if (count == 1) {
        // Without any of the four modifier keys no setting can match: the common click reads no setting.
        const auto keys = modifierKeys(event.flags);
        if ((keys.shift || keys.control || keys.option || keys.command)
            && AppSettings::isHeld(AppSettings::modifier(defaults()), keys))
            emptySpaceClick(false, event.location);
    } else if (count == 2 && AppSettings::isOn(defaults(), AppSettings::doubleClick)) {
        emptySpaceClick(false, event.location);
    }
}

void ClickDecision::pressWithPanel(EventType type, InputEvent& event, int count)
{
    const auto point = event.location;
    // Asked before anything else, so a press on the program's own windows neither closes the panel
    // nor disturbs a closing under way.
    if (passToOwnWindow(event))
        return;
    const bool isLeft = type == EventType::leftMouseDown;
    // The first press of a double-click took the `closeSoon` branch below, so its second press
    // arrives here. Any other press leaves the closing to run its course.
    if (session.isClosingSoon()) {
        if (isLeft && count == 2 && AppSettings::isOn(defaults(), AppSettings::doubleClick)) {
            // The panel is kept before the detection starts, because the answer comes later;
            // `emptySpaceClick` closes it if the click turns out not to count.
            session.keepOpen();
            emptySpaceClick(true, point);
        }
        return;
    }
    if (isScreenshotToolActive())
        return;
    // A left press may be the first half of a double-click that reopens the panel, so closing
    // waits for the second. A right press, or a left one with double-clicks off, has nothing to
    // wait for.
    if (isLeft && AppSettings::isOn(defaults(), AppSettings::doubleClick))
        session.closeSoon();
    else
        session.closePanel();
}

void ClickDecision::releaseWithPanel(InputEvent& event)
{
    passToOwnWindow(event);
}

bool ClickDecision::passToOwnWindow(InputEvent& event) const
{
    if (!isOverOwnWindow(event.location))
        return false;
    // Just the four modifier bits are cleared; the other flags stay as they came.
    event.flags &= ~modifierKeyFlags;
    return true;
}

void ClickDecision::emptySpaceClick(bool reopening, Point point)
{
    auto& clock = ports.runtime.clock();
    const auto start = clock.now();
    // Both closures are made here on the main queue and run there too; the accessibility queue
    // merely carries them, and they do nothing once the decision has ended.
    auto close = lifetime.guard([this] { session.closePanel(); });
    auto arrived = lifetime.guard([this, reopening, start, point](Detection::Result result) {
        emptySpaceClickArrived(std::move(result), reopening, start, point);
    });
    axQueue.async([&detector = detector, &settings = defaults(), &clock, &main = ports.runtime.mainQueue(), log = log,
                      close, arrived, point, reopening, start] {
        // A reopening click had the panel kept up, so when it does not count the panel must be
        // closed here. A first click has opened nothing yet.
        auto ignored = [&] {
            if (reopening)
                main.async(close);
        };
        auto result = detector.detect(point);
        if (!isEnabledContext(settings, result.context)) {
            log.info("Empty-space click on %{public}s (off or not ours); ignored | %{public}s | %{public}s",
                detector.description(result.context), result.details, durationText(clock.now() - start));
            ignored();
            return;
        }
        // The desktop counts whatever was hit. Elsewhere the element needs one of the listed
        // roles: "AXTable" passes, while "AXRow" or no role at all is ignored.
        const bool isEmptySpace = result.context == ClickContext::desktop
            || (result.hitRole
                && std::find(emptySpaceRoles.begin(), emptySpaceRoles.end(), *result.hitRole) != emptySpaceRoles.end());
        if (!isEmptySpace) {
            log.info("Click on %{public}s, not empty space; ignored", result.hitRole.value_or("?"));
            ignored();
            return;
        }
        // The folder is resolved after both checks, so an ignored click does not spend time on it.
        detector.resolveFolder(result);
        main.async([arrived, result = std::move(result)]() mutable { arrived(std::move(result)); });
    });
}

void ClickDecision::emptySpaceClickArrived(Detection::Result result, bool reopening, MonotonicTime start, Point point)
{
    const bool deciding = !pendingEvents.empty();
    const bool panelUp = session.isShowing();
    // The state is looked at again because it may have changed during detection: a middle-click
    // may be waiting for its decision, or a panel may have opened meanwhile. For a reopening click
    // a showing panel is expected and does not stop it.
    if (deciding || (!reopening && panelUp)) {
        log.info(
            "Empty-space click dropped: busy (deciding %{bool,public}d, panel up %{bool,public}d)", deciding, panelUp);
        return;
    }
    log.info("Empty-space click → %{public}s | folder: %{private}s | %{public}s | %{public}s",
        detector.description(result.context), URLText::folder(result), result.details,
        durationText(ports.runtime.clock().now() - start));
    session.showPanel(std::move(result));
    // The panel opens on the press, possibly with the button still down, so whether this was a
    // click or the start of a drag is known only afterwards.
    waitForRelease(point, [this](bool released) {
        if (released)
            return;
        log.info("Empty-space click turned into a drag; closed");
        session.closePanel();
    });
}

void ClickDecision::waitForRelease(Point point, std::function<void(bool)> done)
{
    pollRelease(point, 0, std::move(done));
}

// Looks at the button once and, while it is down, schedules the next look instead of looping,
// which keeps the main queue free. `done` is called once at the end of the chain, or not at all
// when the decision ends first.
void ClickDecision::pollRelease(Point point, int looks, std::function<void(bool)> done)
{
    if (ports.input.pressedMouseButtons() & pressedButton::left) {
        // With 100 looks 0.02 s apart the wait ends after about 2 s; a button held longer is
        // answered like a drag.
        if (looks >= releasePolls) {
            done(false);
            return;
        }
        ports.runtime.mainQueue().asyncAfter(
            releasePollInterval, lifetime.guard([this, point, looks, done = std::move(done)]() mutable {
                pollRelease(point, looks + 1, std::move(done));
            }));
        return;
    }
    // The pointer is read at this look, not at the moment of release, so it may have moved on a
    // little since the button came up.
    done(distance(ports.input.pointerLocation(), point) <= releaseSlop);
}

bool ClickDecision::isOverOwnWindow(Point point) const
{
    const auto windows = ports.windowList.onScreenWindows();
    if (!windows)
        return false;
    const auto own = ports.workspace.currentProcessId();
    const WindowInfo* remembered = nullptr;
    for (const auto& window : *windows) {
        // Fully transparent windows are skipped; a window that reports no alpha counts as visible.
        if (window.alpha && *window.alpha <= 0)
            continue;
        // Windows without a layer or bounds are dropped here, which is why `remembered->layer` can
        // be read below without a check.
        if (!window.layer || !window.bounds || !window.bounds->contains(point))
            continue;
        // An own window at pop-up menu level or above settles the answer at once, even when
        // another program's window lies on a higher layer.
        if (window.ownerPid == own && *window.layer >= windowLevel::popUpMenu)
            return true;
        // The strict comparison keeps the first window listed among equals: with layers 0, 3 and 3
        // the second window wins, not the third.
        if (!remembered || *window.layer > *remembered->layer)
            remembered = &window;
    }
    return remembered && remembered->ownerPid == own;
}

bool ClickDecision::isScreenshotToolActive() const
{
    const auto windows = ports.windowList.onScreenWindows();
    if (!windows)
        return false;
    return std::any_of(windows->begin(), windows->end(), [](const WindowInfo& window) {
        return window.ownerName == "screencapture" || window.ownerName == "screencaptureui";
    });
}

// MARK: Middle-clicks

bool ClickDecision::middlePress(const InputEvent& event)
{
    // An open decision goes on collecting even if the setting has just been switched off, so a
    // later press cannot overtake the events already held.
    if (!AppSettings::isOn(defaults(), AppSettings::middleClick) && pendingEvents.empty())
        return false;
    if (!pendingEvents.empty()) {
        pendingEvents.push_back(event);
        return true;
    }
    session.closeAll();
    pendingEvents = {event};
    // A release still owed to an earlier press is written off, otherwise it could swallow the
    // release of this one.
    upsToSwallow = 0;
    const auto id = ++decisionID;

    auto decided = lifetime.guard([this, id](Detection::Result result) { decideMiddleClick(std::move(result), id); });
    axQueue.async([&detector = detector, &settings = defaults(), &main = ports.runtime.mainQueue(), decided,
                      point = event.location] {
        auto result = detector.detect(point);
        // A context that is off is sent back too, without its folder; `decideMiddleClick` tests
        // the context again and replays the events.
        if (isEnabledContext(settings, result.context))
            detector.resolveFolder(result);
        main.async([decided, result = std::move(result)]() mutable { decided(std::move(result)); });
    });
    ports.runtime.mainQueue().asyncAfter(middleClickBudget, lifetime.guard([this, id] { middleClickTimedOut(id); }));
    return true;
}

bool ClickDecision::middleRelease(const InputEvent& event)
{
    if (!pendingEvents.empty()) {
        pendingEvents.push_back(event);
        return true;
    }
    // Swallows the releases whose presses were held back and never reached the application.
    if (upsToSwallow >= 1) {
        --upsToSwallow;
        return true;
    }
    return false;
}

bool ClickDecision::middleDrag(const InputEvent& event)
{
    if (!pendingEvents.empty()) {
        pendingEvents.push_back(event);
        return true;
    }
    // Drags do not use up the count; they are swallowed until the last owed release has come.
    return upsToSwallow > 0;
}

void ClickDecision::decideMiddleClick(Detection::Result result, std::int64_t id)
{
    // An answer for press 7 may arrive after its timeout, while press 8 is being decided.
    // `pendingEvents` is then not empty, and the number alone keeps it from deciding for the wrong
    // press.
    if (pendingEvents.empty() || id != decisionID)
        return;
    // Taking the events closes the decision, so the timeout still to come finds nothing to replay.
    auto taken = std::exchange(pendingEvents, {});
    log.info("Middle-click → %{public}s | folder: %{private}s | %{public}s", detector.description(result.context),
        URLText::folder(result), result.details);
    if (!isEnabledContext(defaults(), result.context)) {
        replayAsOwn(ports.eventTaps, std::move(taken));
        return;
    }
    const auto downs = std::count_if(
        taken.begin(), taken.end(), [](const InputEvent& e) { return e.type == EventType::otherMouseDown; });
    const auto ups = std::count_if(
        taken.begin(), taken.end(), [](const InputEvent& e) { return e.type == EventType::otherMouseUp; });
    // Presses without a held release are still down. A press and a drag leave one release to
    // swallow; a press and its release leave none.
    upsToSwallow = downs > ups ? int(downs - ups) : 0;
    session.showPanel(std::move(result));
}

void ClickDecision::middleClickTimedOut(std::int64_t id)
{
    if (pendingEvents.empty() || id != decisionID)
        return;
    log.notice("Middle-click check took over %{public}s; passed through", durationText(middleClickBudget));
    // The events go out in the order they came. `upsToSwallow` has been 0 since the press, so a
    // release that follows later passes as well.
    replayAsOwn(ports.eventTaps, std::exchange(pendingEvents, {}));
}

} // namespace quarrow
