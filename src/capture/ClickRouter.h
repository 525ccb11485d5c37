#pragma once

#include <functional>
#include <memory>

#include "capture/ClickDecision.h"
#include "capture/EntryCommands.h"
#include "capture/PanelSession.h"
#include "platform/Events.h"
#include "platform/Menus.h"

namespace quarrow {

class DefaultsSystem;
class Detector;
class EventTaps;
class FavoritesStore;
class Files;
class FolderPanelInterface;
class IconPickerPanel;
class InputState;
class Localizer;
class LogHub;
class SymbolCatalogue;
class NetworkShares;
class Navigator;
class NotificationCenter;
class Queue;
class Runtime;
class Screens;
class SystemInfo;
class UuidGenerator;
class WindowList;
class Workspace;
struct Place;
struct Platform;

/** Hands every mouse and key event the taps see to the part that answers it, and answers for them whether it passes
    or is swallowed: the click decision finds out (without blocking) whether a click opens the favorites panel, the
    panel session runs the open panel and its context menus through to the pick.

    Main queue only. Accessibility work (detection, navigation) runs on `accessibilityQueue`, one item at a time. */
class ClickRouter final {
public:
    /// The ports the router's parts use.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        NotificationCenter& notifications;
        Localizer& localizer;
        LogHub& logs;
        SystemInfo& system;
        UuidGenerator& uuids;
        EventTaps& eventTaps;
        InputState& input;
        Screens& screens;
        WindowList& windowList;
        Workspace& workspace;
        /// Where the router's own icon picker reads its symbols.
        Files& files;
    };
    /// The router's ports out of the bundle an assembler was given.
    static Ports portsOf(const Platform& platform);

    /// What the router runs on. Everything referred to must outlive the router.
    struct Dependencies {
        Ports ports;
        /// What reads a click's window and the folder it shows, and names folders.
        Detector& detector;
        FavoritesStore& favorites;
        FolderPanelInterface& panel;
        Navigator& navigator;
        ContextMenus& menus;
        /// Null: no share is remembered, picks navigate at once.
        NetworkShares* shares = nullptr;
        /// The icon picker a view shows; null: the router makes one that nothing draws.
        IconPickerPanel* picker = nullptr;
        /// Why a place cannot be shown on this desktop (the platform strategy's answer); unset: every place can.
        std::function<std::optional<std::string>(const Place&)> placeUnavailableReason = {};
        /// The panel's key for the back button is Alt+Left (a freedesktop desktop's), not Command-[ (the Mac's).
        bool backKeyIsAltLeft = false;
    };

    /// Sets the parts up; starts nothing.
    explicit ClickRouter(Dependencies dependencies);
    ~ClickRouter();
    ClickRouter(const ClickRouter&) = delete;
    ClickRouter& operator=(const ClickRouter&) = delete;

    /** The taps' handler: true swallows the event. May clear the modifier flags of a click on the program's own
        windows before it passes. Always answers at once. */
    bool handle(EventType type, InputEvent& event);

    /// Switches the keyboard tap on and off (the taps' `watchingKeys`); does nothing until set.
    void setWatchKeys(std::function<void(bool)> watch);

    /// The open panel and its context menus.
    PanelSession& session() { return panelSession; }
    const ClickDecision& decision() const { return clickDecision; }
    /// The context menus' commands, the inline rename and the icon picker.
    EntryCommands& commands() { return entryCommands; }
    IconPickerPanel& iconPicker() { return picker; }
    /// The serial queue of every accessibility call and navigation.
    Queue& accessibilityQueue() { return *axQueue; }

private:
    std::shared_ptr<Queue> axQueue;
    std::unique_ptr<SymbolCatalogue> ownCatalogue;
    std::unique_ptr<IconPickerPanel> ownPicker;
    IconPickerPanel& picker;
    PanelSession panelSession;
    EntryCommands entryCommands;
    ClickDecision clickDecision;
};

} // namespace quarrow
