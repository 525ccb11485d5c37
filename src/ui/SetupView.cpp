/*
 * Turns the state of the two grants and a few remembered choices into the setup window's texts and
 * buttons, and carries out what the user presses. `content()` is rebuilt from scratch on each
 * call, so an action only has to update its flags and call `changed()` for the window to draw
 * again. Grant values are not kept here: they are read from the shared setup state, whose
 * `refresh` leads back to `changed()` when a grant differs. Whether accessibility is a session
 * switch or a per-application permission selects the wording and the press behaviour of both rows.
 */
#include "ui/SetupView.h"

#include "navigation/PlatformStrategy.h"
#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/Permissions.h"
#include "platform/Runtime.h"
#include "platform/Workspace.h"
#include "ui/SetupState.h"

namespace quarrow {

namespace {

/// Shows `row` as granted (a green check mark and `grantedText`) or as its step, numbered by `stepSymbol`.
void markGrant(SetupView::GrantRow& row, bool isGranted, const char* stepSymbol, std::string grantedText)
{
    row.isGranted = isGranted;
    row.symbol = isGranted ? "checkmark.circle.fill" : stepSymbol;
    row.symbolTint = isGranted ? SetupView::Tint::green : SetupView::Tint::secondary;
    // Left absent while the grant is missing, so the row shows either this text or, where the
    // caller adds one, a button.
    if (isGranted)
        row.grantedText = std::move(grantedText);
}

} // namespace

std::string SetupView::helpURL()
{
    return build::helpPageURL;
}

// `ports` is declared before `offersStarter`, so the flag is read from the dependencies after they
// have been moved in.
SetupView::SetupView(Dependencies dependencies)
    : ports(std::move(dependencies))
    , offersStarter(ports.offerStarter)
{
    // Takes the setup state's single `onChange` slot, replacing whatever was there; the destructor
    // empties it again because the setup state outlives the view.
    ports.setup.onChange = lifetime.guard([this] { changed(); });
}

SetupView::~SetupView()
{
    lifetime.end();
    ports.setup.onChange = nullptr;
}

std::string SetupView::text(const char* english) const
{
    return ports.localizer.text(english);
}

std::string SetupView::windowTitle() const
{
    return text("Quarrow Setup");
}

std::string SetupView::basicFolderList() const
{
    // Only the last path component is shown: "/home/user/Music" adds ", Music" after the
    // translated "Home". A path without a slash is kept whole, since `npos + 1` wraps to 0.
    std::string names = text("Home");
    for (const auto& path : ports.basicFolders)
        names += ", " + path.substr(path.find_last_of('/') + 1);
    return withText(text("Basic: %s"), names);
}

bool SetupView::grantsForSession() const
{
    // Without a privacy port the answer is false, so callers that got true may use the pointer
    // unchecked, as `pressAccessibility` does.
    const auto* privacy = ports.setup.ports().privacy;
    return privacy && privacy->accessibilityGrant() == PrivacyPermissions::AccessibilityGrant::sessionSwitch;
}

SetupView::GrantRow SetupView::accessibilityRow() const
{
    GrantRow row;
    // In this branch `asked` means that the last attempt to switch on failed, so it selects the
    // by-hand instructions and "Try Again"; in the branch below it means that the system prompt
    // was already requested.
    if (grantsForSession()) {
        row.title = text("Assistive Technologies");
        row.detail = asked
            ? text("Could not switch them on. Turn on assistive technologies in your desktop’s accessibility "
                   "settings, then start your file manager again.")
            : text("Let Quarrow see where you click in file managers and Open/Save dialogs. Switching them on lets "
                   "assistive tools read every application of this session.");
        markGrant(row, ports.setup.accessibility(), "1.circle", text("On"));
        if (!row.isGranted)
            row.button = Button{text(asked ? "Try Again" : "Switch On"), true};
        return row;
    }
    const bool isOverride = ports.system >= protectionOverrideVersion;
    row.title = text(isOverride ? "System & App Protection Override" : "Accessibility");
    row.detail = isOverride
        ? text("Lets Quarrow see where you click in Finder and Open/Save dialogs. macOS shows a red "
               "warning for every app that can do this: click OK on each item, then Allow.")
        : text("Lets Quarrow see where you click in Finder and Open/Save dialogs.");
    markGrant(row, ports.setup.accessibility(), "1.circle", text("Allowed"));
    if (!row.isGranted)
        row.button = Button{text(asked ? "Open Settings…" : "Allow…"), true};
    return row;
}

SetupView::GrantRow SetupView::finderRow() const
{
    using PrivacyGrants::FinderAccess;
    GrantRow row;
    const auto access = ports.setup.finder();
    // No button is set in this branch even while access is missing, because the row offers nothing
    // to press.
    if (grantsForSession()) {
        // Windows are moved through the accessibility interface: nothing more to grant.
        row.title = text("Move File Windows");
        row.detail = text("Lets Quarrow move a file manager window or an Open/Save dialog to the folder you pick.");
        markGrant(row, access == FinderAccess::granted, "2.circle", text("Allowed"));
        return row;
    }
    row.title = text("Control Finder");
    row.detail = access == FinderAccess::denied
        ? text("Was turned off. Switch on Finder under Quarrow in System Settings.")
        : text("Lets Quarrow move a Finder window to the folder you pick.");
    markGrant(row, access == FinderAccess::granted, "2.circle", text("Allowed"));
    if (row.isGranted)
        return row;
    // A denied grant leads to the settings instead of another question. Otherwise "Allow…" is
    // disabled only when a question was started and access still reads `notAsked`, the same
    // condition under which `pressFinder` returns early.
    if (access == FinderAccess::denied)
        row.button = Button{text("Open Settings…"), true};
    else
        row.button = Button{text("Allow…"), !(asking && access == FinderAccess::notAsked)};
    return row;
}

SetupView::Content SetupView::content() const
{
    Content content;
    content.welcome = text("Welcome to Quarrow");
    content.intro = text("Two quick permissions and you’re ready to jump folders.");
    content.accessibility = accessibilityRow();
    content.finder = finderRow();
    const bool isReady = ports.setup.isReady();
    content.showsTroubleshooting = !isReady;
    content.troubleshootingText = text("Switched on but not working?");
    content.showsReset = ports.words.canResetPermissions;
    content.resetTitle = text("Reset Permissions");
    content.helpTitle = text("Help");
    content.quitTitle = text("Quit");
    // Needs both grants as well as the offer, so the troubleshooting line and the starter choice
    // never show together.
    content.showsStarterChoice = isReady && offersStarter;
    content.startWithLabel = text("Start with:");
    const bool mac = ports.words.isMac();
    content.basicOption = mac ? text("Basic: Home, Desktop, Documents, Downloads, Applications") : basicFolderList();
    content.sidebarOption = text(mac ? "My Finder sidebar:" : "My file manager’s sidebar:");
    content.useSidebar = useSidebar;
    content.sections = sections;
    content.favoritesTitle = text(mac ? "Favorites" : "Bookmarks");
    content.locationsTitle = text("Locations");
    content.tagsTitle = text("Tags");
    content.showsTags = mac;
    content.sectionsEnabled = useSidebar;
    content.showsGo = isReady;
    // Words other than the Mac's name their own file manager; with the Mac's words, the session
    // switch selects the general "file manager window" text and the per-application grant the
    // Finder one.
    content.allSetText = !mac
        ? withText(text("**You’re all set.** Middle-click, or double-click an empty spot, in %s or in an Open/Save "
                        "dialog."),
            ports.words.fileManagerNoun(ports.localizer))
        : grantsForSession()
        ? text("**You’re all set.** Middle-click, or double-click an empty spot, in a file manager window or an "
               "Open/Save dialog.")
        : text("**You’re all set.** Middle-click, or double-click an empty spot, in any Finder window or Open/Save "
               "dialog.");
    content.allSetText += " " + text("A keyboard shortcut can open the panel too: set one in Settings.");
    content.goTitle = text("Go");
    return content;
}

void SetupView::changed()
{
    if (onChange)
        onChange();
}

void SetupView::pressAccessibility()
{
    if (ports.setup.accessibility())
        return;
    if (grantsForSession()) {
        // Success leaves `asked` false and failure sets it. `changed()` is called explicitly
        // because `refresh` stays silent when no grant differs, which would leave a failed attempt
        // without its new text.
        asked = !ports.setup.ports().privacy->switchOnAccessibility();
        changed();
        ports.setup.refresh();
        return;
    }
    if (asked) {
        PrivacyGrants::openPrivacySettings(ports.workspace, PrivacyGrants::accessibilityAnchor);
        return;
    }
    // Set before prompting, so the row already reads "Open Settings…" and the next press goes
    // there. The result of the call is not used: the row turns granted once a `refresh` reads the
    // new value.
    asked = true;
    changed();
    PrivacyGrants::isTrusted(ports.setup.ports(), true);
}

void SetupView::pressFinder()
{
    using PrivacyGrants::FinderAccess;
    const auto access = ports.setup.finder();
    if (access == FinderAccess::granted)
        return;
    if (access == FinderAccess::denied) {
        PrivacyGrants::openPrivacySettings(ports.workspace, PrivacyGrants::automationAnchor);
        return;
    }
    if (asking && access == FinderAccess::notAsked)
        return;
    // Set before the work is queued, so a second press returns above instead of starting another
    // question.
    asking = true;
    changed();
    // The question blocks until the user answers: it runs off the main queue, the answer is read back on it.
    auto& main = ports.runtime.mainQueue();
    // The task holds its own copy of the grant ports and touches no member of the view on the
    // background queue. The answer itself is dropped; the guarded callback, queued on the main
    // queue, reads both grants again through `refresh`.
    ports.runtime.globalQueue(QueuePriority::userInitiated)
        .async([grants = ports.setup.ports(), &main, answered = lifetime.guard([this] { ports.setup.refresh(); })] {
            PrivacyGrants::finderAccess(grants, true);
            main.async(answered);
        });
}

void SetupView::resetPermissions()
{
    if (!ports.words.canResetPermissions)
        return;
    PrivacyGrants::resetPermissions(ports.processes, ports.bundleIdentifier);
    // Both flags are cleared so that the rows offer their first step again. The explicit
    // `changed()` draws this even if the following `refresh` finds the grants as they were.
    asked = false;
    asking = false;
    changed();
    ports.setup.refresh();
}

void SetupView::openHelp()
{
    ports.workspace.openURL(helpURL());
}

void SetupView::quit()
{
    if (ports.onQuit)
        ports.onQuit();
}

void SetupView::setUseSidebar(bool value)
{
    // An unchanged value returns early, so setting the control to what it already shows causes no
    // redraw.
    if (value == useSidebar)
        return;
    useSidebar = value;
    changed();
}

void SetupView::setSections(Favorites::SidebarSections value)
{
    if (value == sections)
        return;
    sections = value;
    changed();
}

void SetupView::go()
{
    if (offersStarter && ports.applyStarterChoice) {
        // The sidebar with all three sections off counts as the basic set: `useSidebar` true with
        // {false, false, false} passes `nullopt`, while {true, false, false} passes the sections.
        const bool anySection = sections.favorites || sections.locations || sections.tags;
        ports.applyStarterChoice(useSidebar && anySection ? std::optional(sections) : std::nullopt);
    }
    if (ports.onClose)
        ports.onClose();
    // Comes last, so the starter favorites are applied and the close callback has run before the
    // tour is requested.
    if (offersStarter && ports.onShowTour)
        ports.onShowTour();
}

} // namespace quarrow
