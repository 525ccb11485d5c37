/*
 * Handles the key-down events that reach Finder's application element. The hook offers the key
 * first to the focused window's Go-to sheet, then turns a command shortcut into a FinderTarget,
 * which goTo shows in the focused window or in a new one. The boolean answer says whether Finder
 * took the key. The hook is set only if the application element already exists.
 */
#include <optional>

#include "platform/KeyCodes.h"
#include "sim/ElementNode.h"
#include "sim/Finder.h"
#include "sim/FinderWindow.h"
#include "sim/FolderListing.h"
#include "sim/World.h"

// Finder's keyboard: the Go menu's shortcuts and each window's Go-to-folder sheet.
namespace quarrow::sim {

void Finder::installKeys()
{
    auto app = world.apps().appElement(world.apps().finderPid());
    if (!app)
        return;
    // The hook captures this and can be called after Finder has ended, so it tests the token
    // before it reads any member.
    auto token = lifetime.watch();
    app->onKey = [this, token](ElementNode& focused, const InputEvent& event) {
        if (token.expired() || event.type != EventType::keyDown)
            return false;
        constexpr EventFlags modifiers = eventFlag::command | eventFlag::shift | eventFlag::option | eventFlag::control;
        // Flag bits outside these four are dropped, and the tests below compare for equality:
        // Command+Shift+K matches, Command+Shift+Option+K does not.
        auto held = event.flags & modifiers;
        // A sheet that is shown sees the key before the shortcuts do; a key it declines can still
        // act as a shortcut.
        if (auto window = focusedWindow(); window && handleGoToKey(*window, focused, event))
            return true;
        auto home = world.homeFolder();
        std::optional<FinderTarget> place;
        if (held == (eventFlag::command | eventFlag::shift)) {
            switch (event.keyCode) {
            case keyCode::k:
                place = Location::network();
                break;
            case keyCode::f:
                place = Location::recents();
                break;
            case keyCode::s:
                place = Location::shared();
                break;
            case keyCode::r:
                place = Location::airDrop();
                break;
            case keyCode::c:
                place = Location::computer();
                break;
            case keyCode::d:
                place = home + "/Desktop";
                break;
            default:
                if (auto name = keyName(event.keyCode)) {
                    if (*name == "h")
                        place = home;
                    else if (*name == "o")
                        place = home + "/Documents";
                    else if (*name == "a")
                        place = std::string("/Applications");
                    else if (*name == "u")
                        place = std::string("/Applications/Utilities");
                }
            }
        } else if (held == (eventFlag::command | eventFlag::option) && keyName(event.keyCode) == "l") {
            place = home + "/Downloads";
        } else if (held == eventFlag::command && keyName(event.keyCode) == "n") {
            openWindow(newWindowTarget());
            return true;
        }
        if (!place)
            return false;
        // The key counts as taken even when goTo answers false, as it does for a folder that is
        // not there.
        goTo(*place);
        return true;
    };
}

// Compares root elements by identity, so a window whose root has expired never matches.
std::shared_ptr<Finder::Window> Finder::focusedWindow() const
{
    auto focused = world.windows().focusedWindow(world.apps().finderPid());
    for (auto& [id, window] : windows)
        if (focused && window->root.lock().get() == focused)
            return window;
    return nullptr;
}

bool Finder::handleGoToKey(Window& window, const ElementNode& focused, const InputEvent& event)
{
    if (window.goTo->isShown())
        return window.goTo->handleKey(event);
    constexpr EventFlags modifiers = eventFlag::command | eventFlag::shift | eventFlag::option | eventFlag::control;
    auto held = event.flags & modifiers;
    if (held == (eventFlag::command | eventFlag::shift) && event.keyCode == keyCode::g) {
        window.goTo->open({}, goToDelay);
        return true;
    }
    // Shift may stay held because typing a character such as "~" can need it; any other modifier
    // rules out typed text.
    if (held & ~eventFlag::shift)
        return false;
    auto c = typedCharacter(event.keyCode, event.flags);
    auto content = window.content.lock();
    bool inContent = false;
    // Climbs from the focused element through its parents, so focus on a row deep in the content
    // counts too. If the content element is gone the loop does not run and the key is declined.
    for (auto node = &focused; node && content; node = node->parent())
        inContent = inContent || node == content.get();
    if ((c == U'/' || c == U'~') && inContent) {
        window.goTo->open(c == U'/' ? "/" : "~", goToDelay);
        return true;
    }
    return false;
}

void Finder::setGoToDelay(Duration delay)
{
    auto guard = world.lock();
    goToDelay = delay;
}

bool Finder::goTo(const FinderTarget& target)
{
    if (auto window = focusedWindow())
        return setTarget(window->id, target);
    // Only targets that stand for a folder are checked on disk; other locations open directly.
    if (auto folder = folderOf(target)) {
        if (!FolderListing::isFolder(world, *folder))
            return false;
    }
    openWindow(target);
    return true;
}

} // namespace quarrow::sim
