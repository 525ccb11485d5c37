#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "context/Detection.h"
#include "platform/Geometry.h"
#include "platform/Hotkeys.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"

namespace quarrow {

class Accessibility;
class DefaultsSystem;
class Detector;
class Hotkeys;
class InputState;
class LogHub;
class NotificationCenter;
class ObservationToken;
class PanelSession;
class Queue;
class Runtime;
class Screens;
class Workspace;
struct Platform;

/** The keyboard shortcut that opens the panel. Holds the combination the "panelShortcut" setting names, through the
    platform's hotkeys, and follows the setting while it runs. A press opens the panel for the frontmost
    application's focused window when that is a file window; else for the file window under the pointer; else for
    the desktop when the file manager is in front with no window focused. The panel appears at the pointer when the
    pointer is over that window, else centred on it (on the pointer's screen when the window's frame is unknown).

    Main queue only; the windows are read on the accessibility queue. */
class PanelShortcut final {
public:
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        NotificationCenter& notifications;
        LogHub& logs;
        InputState& input;
        Screens& screens;
        Workspace& workspace;
        Accessibility& accessibility;
        /// Null: nothing can be held, and a set shortcut is refused.
        Hotkeys* hotkeys;
    };
    static Ports portsOf(const Platform& platform);

    /// What holding the setting's combination came to.
    struct Status {
        /// The combination held; absent when none is set, or it is refused.
        std::optional<KeyCombination> held;
        /// Why the setting's combination is not held, in the user's words; absent when it is, or none is set.
        std::optional<std::string> refusal;
    };

    PanelShortcut(Ports ports, Detector& detector, PanelSession& session, Queue& accessibilityQueue);
    ~PanelShortcut();
    PanelShortcut(const PanelShortcut&) = delete;
    PanelShortcut& operator=(const PanelShortcut&) = delete;

    /// Holds the setting's combination and follows the setting from now on.
    void start();
    /// Lets go of the combination and stops following the setting.
    void stop();
    const Status& status() const { return current; }
    /// Called whenever the status changes.
    void setStatusChanged(std::function<void()> changed) { statusChanged = std::move(changed); }

    /** What a press of the shortcut does, also when the program is asked from outside (a command the desktop's own
        shortcut runs): opens the panel, or closes it when it shows. */
    void press();

private:
    void apply();
    void open(Detection::Result result, std::optional<Rect> centredOn);

    Ports ports;
    Detector& detector;
    PanelSession& session;
    Queue& axQueue;
    Log log;
    Status current;
    std::optional<std::string> appliedText;
    std::unique_ptr<ObservationToken> observation;
    std::function<void()> statusChanged;
    Lifetime lifetime;
};

} // namespace quarrow
