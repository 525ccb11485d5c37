#include "capture/PanelShortcut.h"

#include "capture/PanelSession.h"
#include "capture/URLText.h"
#include "context/AXRead.h"
#include "context/Detector.h"
#include "platform/Accessibility.h"
#include "platform/BuildSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/AppSettings.h"

namespace quarrow {
namespace {

/// Where the panel goes for a window: at the pointer over it, else centred on it, else on the pointer's screen.
struct Found {
    Detection::Result result;
    std::optional<Rect> centredOn;
};

} // namespace

PanelShortcut::Ports PanelShortcut::portsOf(const Platform& p)
{
    return {
        p.runtime, p.defaults, p.notifications, p.logs, p.input, p.screens, p.workspace, p.accessibility, p.hotkeys};
}

PanelShortcut::PanelShortcut(Ports ports, Detector& detector, PanelSession& session, Queue& accessibilityQueue)
    : ports(ports)
    , detector(detector)
    , session(session)
    , axQueue(accessibilityQueue)
    , log(ports.logs, build::bundleIdentifier, "Shortcut")
{
}

PanelShortcut::~PanelShortcut()
{
    lifetime.end();
    if (current.held && ports.hotkeys)
        ports.hotkeys->release();
}

void PanelShortcut::start()
{
    if (!observation)
        observation = ports.notifications.observe(userDefaultsDidChange, &ports.runtime.mainQueue(),
            lifetime.guard([this](const Notification&) { apply(); }));
    apply();
}

void PanelShortcut::stop()
{
    observation.reset();
    appliedText.reset();
    if (current.held && ports.hotkeys)
        ports.hotkeys->release();
    current = {};
    if (statusChanged)
        statusChanged();
}

void PanelShortcut::apply()
{
    const auto stored = ports.defaults.standard().object(AppSettings::panelShortcut);
    const std::string text = stored && stored->asString() ? *stored->asString() : std::string();
    if (appliedText == text)
        return;
    appliedText = text;
    if (current.held && ports.hotkeys)
        ports.hotkeys->release();
    current = {};
    if (!text.empty()) {
        const auto combination = KeyCombination::parse(text);
        if (!combination)
            current.refusal = "“" + text + "” is not a keyboard shortcut.";
        else if (!ports.hotkeys)
            current.refusal = std::string("Keyboard shortcuts cannot be held on this desktop.");
        else
            current.refusal = ports.hotkeys->hold(*combination, lifetime.guard([this] { press(); }));
        if (!current.refusal) {
            current.held = combination;
            log.notice("Holding %{public}s", combination->text());
        } else {
            log.error("%{public}s refused: %{public}s", text, *current.refusal);
        }
    }
    if (statusChanged)
        statusChanged();
}

void PanelShortcut::press()
{
    if (session.isShowing()) {
        session.closePanel();
        return;
    }
    auto opened = lifetime.guard(
        [this](Detection::Result result, std::optional<Rect> centredOn) { open(std::move(result), centredOn); });
    axQueue.async([&detector = detector, &ax = ports.accessibility, &workspace = ports.workspace, &input = ports.input,
                      &screens = ports.screens, &main = ports.runtime.mainQueue(), log = log, opened] {
        const auto pointer = input.pointerLocation();
        auto found = [&]() -> std::optional<Found> {
            const auto front = workspace.frontmostApplication();
            std::optional<AXElement> focused;
            if (front)
                focused = AXRead::element(ax, ax.application(front->pid), "AXFocusedWindow");
            if (focused) {
                const auto frame = AXRead::frame(ax, *focused);
                const bool isUnderPointer = frame && frame->contains(pointer);
                auto result = detector.detect(isUnderPointer || !frame ? pointer : Point{frame->midX(), frame->midY()});
                const bool isTheWindow = result.pid == front->pid;
                if (isTheWindow && isFileWindow(result.context)) {
                    if (isUnderPointer)
                        return Found{std::move(result), std::nullopt};
                    if (frame)
                        return Found{std::move(result), frame};
                    for (const auto& screen : screens.screens())
                        if (screen.frame.contains(pointer))
                            return Found{std::move(result), screen.visibleFrame};
                    return Found{std::move(result), std::nullopt};
                }
            }
            auto under = detector.detect(pointer);
            if (isFileWindow(under.context))
                return Found{std::move(under), std::nullopt};
            if (front && !focused && detector.isFileManager(*front)) {
                Detection::Result desktop;
                desktop.context = ClickContext::desktop;
                desktop.pid = front->pid;
                desktop.details = front->name + " in front with no window";
                return Found{std::move(desktop), std::nullopt};
            }
            return std::nullopt;
        }();
        if (!found) {
            log.notice("Shortcut: no file window in front or under the pointer");
            return;
        }
        detector.resolveFolder(found->result);
        log.info("Shortcut → %{public}s | folder: %{private}s | %{public}s",
            detector.description(found->result.context), URLText::folder(found->result), found->result.details);
        main.async([opened, found = std::move(*found)]() mutable { opened(std::move(found.result), found.centredOn); });
    });
}

void PanelShortcut::open(Detection::Result result, std::optional<Rect> centredOn)
{
    if (session.isShowing())
        return;
    session.showPanel(std::move(result), centredOn);
}

} // namespace quarrow
