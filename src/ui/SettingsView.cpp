/*
 * Builds the settings window's content as plain rows and carries out what the user does with them.
 * content() makes a fresh snapshot from the defaults, the ports and a little state kept here
 * (recording, the open menu, the login switch and its message); the lookups by title or id search
 * such a snapshot. Input goes the other way: a method stores a value or runs an action, then calls
 * changed() so that a listener can read content() again. Menus and icon popovers exclude each
 * other, which openMenu and chooserChanged see to.
 */
#include "ui/SettingsView.h"

#include "navigation/PlatformStrategy.h"
#include "platform/ApplicationInfo.h"
#include "platform/Hotkeys.h"
#include "platform/KeyCodes.h"
#include "platform/Localization.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "ui/SetupState.h"
#include "ui/SetupView.h"
#include "ui/Updater.h"

namespace quarrow {

namespace {

constexpr const char* emSpace = "\u2003";
constexpr const char* grantedSymbol = "checkmark.circle.fill";

} // namespace

std::string SettingsView::Row::displayLabel() const
{
    // "Middle-click" with the hint "anywhere" becomes the label, an em space and "(anywhere)";
    // without a hint the label stands alone.
    return hint.empty() ? label : label + emSpace + "(" + hint + ")";
}

std::string versionText(const ApplicationInfo* application)
{
    // The two values fall back separately. "1.4" with build "52" gives "1.4 (52)", a missing or
    // non-text build gives "1.4", and a missing short version with that build gives "? (52)".
    std::string shortVersion = "?";
    std::optional<std::string> build;
    if (application) {
        if (auto value = application->infoValue("CFBundleShortVersionString"))
            if (const auto* text = value->asString())
                shortVersion = *text;
        if (auto value = application->infoValue("CFBundleVersion"))
            if (const auto* text = value->asString())
                build = *text;
    }
    return build ? shortVersion + " (" + *build + ")" : shortVersion;
}

std::string abbreviatingHome(const std::string& path, const std::string& home)
{
    // The size test makes `path[home.size()]` a valid index, and the slash test keeps sibling
    // folders out. With the home "/Users/a", "/Users/a/x" becomes "~/x", while "/Users/ab/x" and
    // the home folder itself stay as they are.
    if (!home.empty() && path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

SettingsView::SettingsView(Dependencies dependencies)
    : ports(std::move(dependencies))
{
    const IconChooser::Dependencies chooserPorts{ports.defaults, ports.notifications, ports.symbols};
    folderChooser = std::make_unique<IconChooser>(chooserPorts, AppSettings::defaultFolderIcon,
        AppSettings::defaultFolderIconTint, AppSettings::defaultFolderSymbol);
    groupChooser = std::make_unique<IconChooser>(chooserPorts, AppSettings::defaultGroupIcon,
        AppSettings::defaultGroupIconTint, AppSettings::defaultGroupSymbol);
    // Each callback dereferences both choosers, so they are set only once both exist. They capture
    // `this`, as the observers below do, so the view must stay at its address while they can run.
    folderChooser->onChange = [this] { chooserChanged(*folderChooser, *groupChooser); };
    groupChooser->onChange = [this] { chooserChanged(*groupChooser, *folderChooser); };
    // An item still waiting for approval reads as off here; only an enabled one starts the switch
    // as on. Without a login items port it starts as off.
    loginOn = ports.loginItems && ports.loginItems->status() == LoginItemStatus::enabled;
    observations.push_back(ports.setup.observe([this] { changed(); }));
    if (ports.updater)
        observations.push_back(ports.updater->observe([this] { changed(); }));
    observations.push_back(
        ports.notifications.observe(userDefaultsDidChange, nullptr, [this](const Notification&) { changed(); }));
}

SettingsView::~SettingsView()
{
    // The observers call changed() on this object, so they are dropped before the members that
    // changed() uses are destroyed.
    observations.clear();
}

std::string SettingsView::text(const char* english) const
{
    return ports.localizer.text(english);
}

std::string SettingsView::windowTitle() const
{
    return text("Quarrow Settings");
}

bool SettingsView::isOn(const char* key) const
{
    return AppSettings::isOn(ports.defaults, key);
}

SettingsView::Row SettingsView::toggle(const char* label, const char* key, const char* hint, const char* tooltip) const
{
    Row row;
    row.kind = RowKind::toggle;
    row.label = text(label);
    // `hint` and `tooltip` are dereferenced without a null check: pass an empty string for none.
    // The empty text is not sent through the localizer either.
    if (*hint)
        row.hint = text(hint);
    if (*tooltip)
        row.tooltip = text(tooltip);
    row.key = key;
    // The state is read from the defaults under `key`. Rows whose truth lies elsewhere, such as
    // launch at login and automatic updates, have `isOn` overwritten by general().
    row.isOn = isOn(key);
    return row;
}

std::string SettingsView::configPath() const
{
    // An empty stored path counts as no setting, so it also leads to the default path.
    if (auto stored = ports.defaults.string(AppSettings::favoritesFile); stored && !stored->empty())
        return *stored;
    return ports.defaultConfigPath;
}

SettingsView::Section SettingsView::general() const
{
    Section section{text("General"), {}};
    auto launch = toggle("Launch at login", launchAtLoginKey);
    // The switch shows `loginOn`, not the live status: an item that was registered but awaits
    // approval stays on here, with the message further down telling the user what to do.
    launch.isOn = loginOn;
    section.rows.push_back(launch);
    const bool mac = ports.words.isMac();
    section.rows.push_back(toggle(mac ? "Show icon in menu bar" : "Show icon in tray", AppSettings::showMenuBarIcon));
    // With the icon hidden, the user has no icon to click to return to this window, so the note
    // explains the other way in. It goes away as soon as the switch is on again.
    if (!isOn(AppSettings::showMenuBarIcon)) {
        Row note;
        note.kind = RowKind::note;
        note.text = text(mac ? "To get back here, open Quarrow again from Applications or Spotlight."
                             : "To get back here, open Quarrow again from your applications menu.");
        section.rows.push_back(note);
    }
    if (ports.words.hasUpdates) {
        Row updates;
        updates.kind = RowKind::buttons;
        updates.label = text("Updates");
        // The button is listed but disabled while there is no updater or it cannot check; press()
        // by title passes over disabled buttons.
        updates.buttons.push_back({text("Check Now"), Command::checkNow, ports.updater && ports.updater->canCheck()});
        section.rows.push_back(updates);
        Row automatic = toggle("Check for updates automatically", automaticUpdatesKey);
        automatic.isOn = ports.updater && ports.updater->automaticallyChecksForUpdates();
        section.rows.push_back(automatic);
    }
    if (loginMessage) {
        Row error;
        error.kind = RowKind::note;
        error.text = *loginMessage;
        section.rows.push_back(error);
    }
    Row config;
    config.kind = RowKind::configFile;
    config.label = text("Config file");
    config.tooltip = text("Your favorites and settings, in ") + abbreviatingHome(configPath(), ports.home)
        + text(mac ? ". Move it to Dropbox or a shared drive to use the same setup on several Macs."
                   : ". Move it to Dropbox or a shared drive to use the same setup on several computers.");
    config.buttons.push_back({text(mac ? "Show in Finder" : "Show in File Manager"), Command::showInFinder, true});
    config.symbol = "ellipsis.circle";
    config.menuTooltip = text("More favorites options");
    // An entry with an empty title and no command is a separator. Separators count in the index:
    // Export… is item 2, after the separator at 1, and chooseMenuItem relies on these positions.
    config.menu = {
        {text(mac ? "Add Missing from Finder Sidebar" : "Add Missing from Bookmarks"), Command::addMissingFromSidebar},
        {{}, std::nullopt}, {text("Export…"), Command::exportConfig}, {text("Import…"), Command::importConfig},
        {{}, std::nullopt}, {text("Move Config File…"), Command::moveConfig},
        {text("Restore a Previous Version…"), Command::restoreConfig}};
    section.rows.push_back(config);
    const auto unsavedFlag = ports.defaults.object(AppSettings::favoritesFileUnsaved);
    // The flag must be present, hold a boolean and be true; a value of another type is treated as
    // not set. The callback that words the note must be there too.
    if (unsavedFlag && unsavedFlag->asBool() && *unsavedFlag->asBool() && ports.unsavedFavoritesText) {
        const auto path = configPath();
        Row unsaved;
        unsaved.kind = RowKind::note;
        unsaved.text = text("Couldn\u2019t save your favorites.") + " "
            + ports.unsavedFavoritesText(path.substr(path.find_last_of('/') + 1));
        section.rows.push_back(unsaved);
    }
    // Two things can be absent: the callback itself, and the notice it returns when there is no
    // conflict to report. Either way no row is added.
    if (ports.actions.conflictNotice)
        if (auto notice = ports.actions.conflictNotice()) {
            Row row;
            row.kind = RowKind::notice;
            row.text = *notice;
            row.buttons = {{text("Merge"), Command::mergeConflictedCopy, true},
                {text("Dismiss"), Command::dismissConflictedCopy, true}};
            section.rows.push_back(row);
        }
    return section;
}

SettingsView::Section SettingsView::openWith() const
{
    Section section{text("Open the panel with"), {}};
    section.rows.push_back(toggle("Middle-click", AppSettings::middleClick, "anywhere"));
    section.rows.push_back(toggle("Double-click", AppSettings::doubleClick, "empty space"));
    Row modifier;
    modifier.kind = RowKind::popUp;
    modifier.label = text("Modifier-click");
    modifier.hint = text("empty space");
    modifier.key = AppSettings::modifierClick;
    for (auto each : AppSettings::allModifiers)
        modifier.choices.push_back(
            {std::string(AppSettings::rawValue(each)), AppSettings::label(each, ports.localizer, ports.words)});
    // The selection goes through the same raw values as the choices, since shownMenu finds the
    // current one by comparing these texts.
    modifier.selected = std::string(AppSettings::rawValue(AppSettings::modifier(ports.defaults)));
    section.rows.push_back(modifier);
    addShortcutRows(section);
    return section;
}

void SettingsView::addShortcutRows(Section& section) const
{
    Row recorder;
    recorder.kind = RowKind::shortcut;
    recorder.label = text("Keyboard shortcut");
    recorder.key = AppSettings::panelShortcut;
    recorder.isOn = isRecording;
    const auto stored = ports.defaults.object(AppSettings::panelShortcut);
    const auto* shortcut = stored ? stored->asString() : nullptr;
    // A stored text that does not parse as a combination is shown as it stands, so the user still
    // sees what is set. An empty text means no shortcut and leaves `recorder.text` empty, which
    // picks the "Record Shortcut" title below.
    if (shortcut && !shortcut->empty()) {
        const auto combination = KeyCombination::parse(*shortcut);
        recorder.text = combination ? ports.words.shortcutLabel(*combination) : *shortcut;
    }
    recorder.tooltip = text("Click, then press the keys; Escape cancels, Delete clears");
    recorder.buttons.push_back({isRecording ? text("Type Shortcut…")
            : recorder.text.empty()         ? text("Record Shortcut")
                                            : recorder.text,
        Command::recordShortcut});
    section.rows.push_back(recorder);
    if (!ports.shortcutRefusal)
        return;
    // The refusal is asked for each time the rows are built, so the note follows its current
    // answer and disappears when there is none.
    if (auto refusal = ports.shortcutRefusal()) {
        Row note;
        note.kind = RowKind::note;
        note.text = *refusal;
        section.rows.push_back(note);
    }
}

void SettingsView::toggleRecording()
{
    // Starting to record closes any open menu or popover first. Stopping this way leaves the
    // stored shortcut untouched.
    if (!isRecording)
        dismissOverlay();
    isRecording = !isRecording;
    changed();
}

// Takes a key press while recording; the result says whether the press was used up. Outside
// recording it gives false, so the caller can handle the key as usual. While recording it gives
// true even for a press that is rejected.
bool SettingsView::recordKey(std::uint16_t keyCode, EventFlags flags)
{
    if (!isRecording)
        return false;
    const auto modifiers = KeyCombination::modifiersOf(flags);
    // Escape cancels only when no modifier is held; with one, it goes on to be tried as a shortcut
    // like any other key. The same holds for the two delete keys below.
    if (modifiers == 0 && keyCode == keyCode::escape) {
        isRecording = false;
        changed();
        return true;
    }
    if (modifiers == 0 && (keyCode == keyCode::deleteKey || keyName(keyCode) == "forward-delete")) {
        isRecording = false;
        // An empty text is how "no shortcut" is stored; addShortcutRows reads it back that way.
        ports.defaults.set(AppSettings::panelShortcut, PlistValue(std::string()));
        changed();
        return true;
    }
    // The press is turned into text and parsed again, and only an exact match is accepted, since
    // the text is all that gets stored. A rejected press leaves recording on, so the user can
    // simply try another one.
    const KeyCombination pressed{modifiers, keyCode};
    // Shift alone makes capitals, not shortcuts: the combination must read back as one.
    if (KeyCombination::parse(pressed.text()) != pressed || modifiers == eventFlag::shift)
        return true;
    // Recording ends before the value is stored, so a redraw set off by the defaults' own
    // notification already shows it as over.
    isRecording = false;
    ports.defaults.set(AppSettings::panelShortcut, PlistValue(pressed.text()));
    changed();
    return true;
}

// Sets the shortcut from text instead of a key press. Empty text clears it; text that does not
// parse gives false and changes nothing, not even the recording state.
bool SettingsView::recordShortcut(const std::string& shortcut)
{
    const auto combination = KeyCombination::parse(shortcut);
    if (!shortcut.empty() && !combination)
        return false;
    isRecording = false;
    // What is stored is the text of the parsed combination, not the text passed in, so the setting
    // has the same form as one made by recordKey.
    ports.defaults.set(AppSettings::panelShortcut, PlistValue(combination ? combination->text() : std::string()));
    changed();
    return true;
}

SettingsView::Section SettingsView::worksIn() const
{
    Section section{text("Works in"), {}};
    auto fileManager = toggle("Finder", AppSettings::worksInFinder);
    // Only the label changes with the platform; the row keeps its key, so the setting is the same
    // everywhere.
    if (!ports.words.isMac())
        fileManager.label = ports.words.fileManagerLabel(ports.localizer);
    section.rows.push_back(fileManager);
    section.rows.push_back(toggle("Open and Save dialogs", AppSettings::worksInDialogs));
    section.rows.push_back(toggle("Desktop", AppSettings::worksOnDesktop, "new window"));
    return section;
}

SettingsView::Section SettingsView::panel() const
{
    Section section{text("Panel"), {}};
    section.rows.push_back(toggle("Up one level", AppSettings::showUpButton));
    auto openWindows
        = toggle("Show folders of open Finder windows in Open/Save dialogs", AppSettings::showsOpenWindowsInDialogs);
    // Away from the Mac the label names the file manager when its name is known, and falls back to
    // a general wording when it is empty.
    if (!ports.words.isMac())
        openWindows.label = ports.words.fileManager.empty()
            ? text("Show folders of open file manager windows in Open/Save dialogs")
            : withText(text("Show folders of open %s windows in Open/Save dialogs"), ports.words.fileManager);
    section.rows.push_back(openWindows);
    auto follow = toggle("Open/Save dialogs follow Finder", AppSettings::dialogsFollowFileManager);
    if (!ports.words.isMac())
        follow.label = withText(text("Open/Save dialogs follow %s"), ports.words.fileManagerLabel(ports.localizer));
    section.rows.push_back(follow);
    section.rows.push_back(toggle("Text filter", AppSettings::showFilterField, "",
        "A search field at the top of the panel: type to narrow the list, Return picks the first match"));
    Row folder;
    folder.kind = RowKind::icon;
    folder.label = text("Folder icon");
    folder.tooltip = text("For folders without their own icon. Special folders like Downloads keep theirs.");
    folder.key = AppSettings::defaultFolderIcon;
    // The row only borrows the chooser, which the view owns, so a row must not be used after the
    // view is gone.
    folder.chooser = folderChooser.get();
    section.rows.push_back(folder);
    Row group;
    group.kind = RowKind::icon;
    group.label = text("Group icon");
    group.tooltip = text("For groups without their own icon");
    group.key = AppSettings::defaultGroupIcon;
    group.chooser = groupChooser.get();
    section.rows.push_back(group);
    Row special;
    special.kind = RowKind::buttons;
    special.label = text("Special folders");
    special.tooltip = text(ports.words.isMac() ? "Add or remove Home, Downloads, AirDrop and other standard places"
                                               : "Add or remove Home, Downloads, Trash and other standard places");
    special.buttons.push_back({text("Choose…"), Command::chooseSpecialFolders, true});
    section.rows.push_back(special);
    return section;
}

SettingsView::Section SettingsView::permissions() const
{
    Section section{text("Permissions"), {}};
    const auto system = ports.application ? ports.application->operatingSystemVersion() : OperatingSystemVersion{};
    // A granted permission is shown as text with a symbol; one not granted gets a button that
    // opens the setup instead, so a permission row never has both.
    auto grant = [this](const char* label, bool isGranted) {
        Row row;
        row.kind = RowKind::permission;
        row.label = text(label);
        if (isGranted) {
            row.text = text("Allowed");
            row.symbol = grantedSymbol;
        } else {
            row.buttons.push_back({text("Finish Setup…"), Command::finishSetup, true});
        }
        return row;
    };
    // Not asked, denied and unknown all count as not granted here and lead to the same setup
    // button.
    const bool granted = ports.setup.finder() == PrivacyGrants::FinderAccess::granted;
    if (!ports.words.isMac()) {
        // As the setup window names the session's grants.
        section.rows.push_back(grant("Assistive Technologies", ports.setup.accessibility()));
        section.rows.push_back(grant("Move File Windows", granted));
        return section;
    }
    section.rows.push_back(
        grant(system >= SetupView::protectionOverrideVersion ? "System & App Protection Override" : "Accessibility",
            ports.setup.accessibility()));
    section.rows.push_back(grant("Control Finder", granted));
    return section;
}

SettingsView::Content SettingsView::content() const
{
    Content content;
    // The order matters beyond the layout: press() by title takes the first match, going through
    // the left column, the right column and then the links.
    content.left = {general(), openWith(), worksIn()};
    content.right = {panel(), permissions()};
    content.links = {{text("Quick Tour"), Command::quickTour, true},
        {text("Send Feedback"), Command::sendFeedback, true}, {text("Quit"), Command::quit, true}};
    content.version = text("Version ") + versionText(ports.application);
    return content;
}

bool SettingsView::setOn(const std::string& key, bool on)
{
    // Login launch is not stored in the defaults; it goes to the login items port, which can
    // refuse. The call still gives true then, since the result tells whether the key was known,
    // not whether the change took hold.
    if (key == launchAtLoginKey) {
        changeLaunchAtLogin(on);
        return true;
    }
    if (key == automaticUpdatesKey && ports.words.hasUpdates) {
        if (ports.updater)
            ports.updater->setAutomaticallyChecksForUpdates(on);
        // Redraws even without an updater: the row then reads its state again and shows off,
        // whatever the user switched to.
        changed();
        return true;
    }
    for (const auto* bound : {AppSettings::showMenuBarIcon, AppSettings::middleClick, AppSettings::doubleClick,
             AppSettings::worksInFinder, AppSettings::worksInDialogs, AppSettings::worksOnDesktop,
             AppSettings::showUpButton, AppSettings::showFilterField})
        if (key == bound) {
            ports.defaults.set(key, PlistValue(on));
            changed();
            return true;
        }
    return false;
}

bool SettingsView::select(const std::string& key, const std::string& value)
{
    // A value that names no known modifier is refused before anything is stored.
    if (key != AppSettings::modifierClick || !AppSettings::modifierFromRawValue(value))
        return false;
    ports.defaults.set(key, PlistValue(value));
    changed();
    return true;
}

void SettingsView::changeLaunchAtLogin(bool on)
{
    loginOn = on;
    auto* items = ports.loginItems;
    if (!items) {
        // Nothing can be registered without the port, so the switch goes back to off and the
        // redraw shows it.
        loginOn = false;
        changed();
        return;
    }
    // Only a state that already is what the switch asks for is left alone: an item still waiting for approval is
    // registered, so turning the switch off unregisters it.
    const auto status = items->status();
    if ((on && status == LoginItemStatus::enabled) || (!on && status == LoginItemStatus::notRegistered)) {
        changed();
        return;
    }
    // A failed change keeps the error as a message and takes the switch back to the real status.
    // If registering fails while the item is not registered, `loginOn` goes from true to false
    // again.
    if (auto error = on ? items->registerApp() : items->unregisterApp()) {
        loginMessage = text("Couldn’t change this: ") + error->message;
        // The status is read again because the one fetched above dates from before the attempt.
        loginOn = items->status() == LoginItemStatus::enabled;
    } else if (items->status() == LoginItemStatus::requiresApproval) {
        loginMessage = text(ports.words.isMac() ? "Allow Quarrow in System Settings → General → Login Items."
                                                : "Allow Quarrow in your desktop’s startup applications.");
    } else {
        loginMessage.reset();
    }
    changed();
}

void SettingsView::run(const std::function<void()>& action)
{
    // Actions are optional callbacks; one that is not set makes its command do nothing.
    if (action)
        action();
}

void SettingsView::press(Command command)
{
    const auto& actions = ports.actions;
    switch (command) {
    case Command::recordShortcut:
        toggleRecording();
        break;
    case Command::checkNow:
        // The conditions are checked again here, since a command can be passed in directly without
        // going through an enabled button.
        if (ports.words.hasUpdates && ports.updater && ports.updater->canCheck())
            ports.updater->checkForUpdates();
        break;
    case Command::chooseSpecialFolders:
        run(actions.showSpecialFolders);
        break;
    case Command::finishSetup:
        run(actions.showSetup);
        break;
    case Command::showInFinder:
        run(actions.showInFinder);
        break;
    case Command::addMissingFromSidebar:
        run(actions.addMissingFromSidebar);
        break;
    case Command::exportConfig:
        run(actions.exportConfig);
        break;
    case Command::importConfig:
        run(actions.importConfig);
        break;
    case Command::moveConfig:
        run(actions.moveConfig);
        break;
    case Command::restoreConfig:
        run(actions.restoreConfig);
        break;
    case Command::mergeConflictedCopy:
        run(actions.mergeConflictedCopy);
        break;
    case Command::dismissConflictedCopy:
        run(actions.dismissConflictedCopy);
        break;
    case Command::quickTour:
        run(actions.showTour);
        break;
    case Command::sendFeedback:
        run(actions.sendFeedback);
        break;
    case Command::quit:
        run(actions.quit);
        // Quit returns at once, so nothing in the view is touched after the action; the other
        // commands go on to the redraw below.
        return;
    }
    changed();
}

// Presses what the user would see under `title`, which must be in the shown language because the
// titles in content() are localized. Disabled buttons and separators are passed over, and false
// means nothing matched.
bool SettingsView::press(const std::string& title)
{
    const auto shown = content();
    std::optional<Command> found;
    auto look = [&](const std::vector<Button>& buttons) {
        for (const auto& button : buttons)
            if (!found && button.isEnabled && button.title == title)
                found = button.command;
    };
    for (const auto* column : {&shown.left, &shown.right})
        for (const auto& section : *column)
            for (const auto& row : section.rows) {
                look(row.buttons);
                for (const auto& item : row.menu)
                    if (!found && item.command && item.title == title)
                        found = item.command;
            }
    look(shown.links);
    if (!found)
        return false;
    // The command runs only after the search has ended, so the changes it makes cannot disturb the
    // rows being walked.
    press(*found);
    return true;
}

std::optional<SettingsView::Row> SettingsView::row(const std::string& id) const
{
    if (id.empty())
        return std::nullopt;
    const auto shown = content();
    for (const auto* column : {&shown.left, &shown.right})
        for (const auto& section : *column)
            for (const auto& each : section.rows)
                if (each.id() == id)
                    return each;
    return std::nullopt;
}

bool SettingsView::openMenu(const std::string& id)
{
    const auto shown = row(id);
    // Only a pop-up row or one with menu entries can open; any other id gives false and leaves an
    // open popover alone.
    if (!shown || (shown->kind != RowKind::popUp && shown->menu.empty()))
        return false;
    // Both popovers close before `menuRow` is set, so a redraw set off by closing them does not
    // yet show the new menu.
    folderChooser->close();
    groupChooser->close();
    menuRow = id;
    changed();
    return true;
}

std::optional<SettingsView::OpenMenu> SettingsView::shownMenu() const
{
    if (!menuRow)
        return std::nullopt;
    // The menu is built from the current rows, not from those at the time it opened. If the row
    // has gone since, no menu is shown although `menuRow` is still set.
    const auto shown = row(*menuRow);
    if (!shown)
        return std::nullopt;
    // The items keep the order and number of the row's choices or entries, because chooseMenuItem
    // uses the same index for both. A separator becomes an item with an empty title.
    OpenMenu menu{*menuRow, {}};
    if (shown->kind == RowKind::popUp)
        for (const auto& choice : shown->choices)
            menu.items.push_back({choice.label, choice.value == shown->selected});
    else
        for (const auto& item : shown->menu)
            menu.items.push_back({item.command ? item.title : std::string(), false});
    return menu;
}

bool SettingsView::chooseMenuItem(std::size_t index)
{
    const auto menu = shownMenu();
    // An index past the end or on a separator gives false and leaves the menu open. In the config
    // menu, 1 is refused and 2 runs the export.
    if (!menu || index >= menu->items.size() || menu->items[index].title.empty())
        return false;
    // The row is copied before the menu closes. It can be used unchecked because shownMenu has
    // just found it in the same state.
    const auto shown = row(menu->row);
    // The menu closes and is redrawn before the choice takes effect, so an action that opens
    // something of its own does not start with the menu still showing.
    menuRow.reset();
    changed();
    if (shown->kind == RowKind::popUp)
        select(shown->key, shown->choices[index].value);
    else if (const auto command = shown->menu[index].command)
        press(*command);
    return true;
}

bool SettingsView::pressIconFace(const std::string& key)
{
    for (auto* chooser : {folderChooser.get(), groupChooser.get()})
        if (chooser->symbolKey() == key) {
            chooser->toggle();
            return true;
        }
    return false;
}

IconChooser* SettingsView::shownChooser() const
{
    for (auto* chooser : {folderChooser.get(), groupChooser.get()})
        if (chooser->isShowing())
            return chooser;
    return nullptr;
}

void SettingsView::dismissOverlay()
{
    // Noted before the reset, because changed() is called here only for a menu; a chooser that
    // closes reports it through its own `onChange`.
    const bool hadMenu = menuRow.has_value();
    menuRow.reset();
    folderChooser->close();
    groupChooser->close();
    if (hadMenu)
        changed();
}

void SettingsView::chooserChanged(const IconChooser& chooser, IconChooser& other)
{
    // Closing the other chooser can lead back here with the roles swapped. That one no longer
    // shows, so the inner call skips this block and only redraws, which ends the recursion. A
    // symbol or tint picked in an open popover also passes through here.
    if (chooser.isShowing()) {
        menuRow.reset();
        other.close();
    }
    changed();
}

void SettingsView::changed()
{
    // The listener is optional: without one, changes are still stored, just not announced.
    if (onChange)
        onChange();
}

} // namespace quarrow
