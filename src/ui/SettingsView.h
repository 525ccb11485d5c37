#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Lifetime.h"
#include "ui/IconChooser.h"
#include "values/DesktopWords.h"

namespace quarrow {

class ApplicationInfo;
class Localizer;
class LoginItems;
class NotificationCenter;
class ObservationToken;
class SetupState;
class SymbolCatalogue;
class Updater;
class UserDefaults;

/** The settings window's content, section by section and row by row: which clicks open the panel and where, how the
    panel looks, launch at login, the menu-bar icon, updates, the favorites file, the two grants and the footer. It
    decides every text, tooltip, visibility and state; the front end draws `content()` (at `Layout`'s measures) and
    hands every change and press back.

    Controls bound to settings write the user defaults at once. Launch at login goes through the login-items
    service and shows what went wrong, or that the user still has to allow it, under the General rows. The view is
    made fresh each time its closed window is shown again, so the login state is read afresh then. Main queue only;
    everything it refers to must outlive it. */
class SettingsView final {
public:
    /// Measures in points: two columns of grouped sections, each 380 wide, side by side; the footer's links 14
    /// apart, inset 20 from the sides and 14 from the bottom.
    struct Layout {
        static constexpr double width = 760;
        static constexpr double columnWidth = 380;
        static constexpr double footerSpacing = 14;
        static constexpr double footerSideInset = 20;
        static constexpr double footerBottomInset = 14;
    };

    /// What a button or menu item does.
    enum class Command {
        checkNow,
        chooseSpecialFolders,
        finishSetup,
        showInFinder,
        addMissingFromSidebar,
        exportConfig,
        importConfig,
        moveConfig,
        restoreConfig,
        mergeConflictedCopy,
        dismissConflictedCopy,
        quickTour,
        sendFeedback,
        quit,
        /// The shortcut's recorder starts or stops recording.
        recordShortcut,
    };

    struct Button {
        std::string title;
        Command command = Command::checkNow;
        bool isEnabled = true;
    };

    /// An item of the "More favorites options" menu; no command: a separator.
    struct MenuItem {
        std::string title;
        std::optional<Command> command;
    };

    struct Choice {
        std::string value;
        std::string label;
    };

    enum class RowKind {
        /// A switch bound to `key`.
        toggle,
        /// A pop-up button over `choices`, bound to `key`.
        popUp,
        /// A label with buttons at its end.
        buttons,
        /// A label with an icon chooser.
        icon,
        /// A grant: "Allowed" with a green check mark once granted, else a button.
        permission,
        /// The favorites file: its label, "Show in Finder" and the menu of more options.
        configFile,
        /// Text in the callout font and the secondary colour, the width of the section.
        note,
        /// A notice with its buttons under it.
        notice,
        /** The keyboard shortcut's recorder, bound to `key`: `text` is the shortcut as the desktop writes it (empty
            for none), `isOn` whether it records, its one button's title what its face reads. */
        shortcut,
    };

    struct Row {
        RowKind kind = RowKind::toggle;
        std::string label;
        /// Shown after an em space in the callout font and the secondary colour, in parentheses; empty for none.
        std::string hint;
        std::string tooltip;
        /// The setting the control is bound to ("launchAtLogin" and "automaticallyChecksForUpdates" for the two that
        /// are not user defaults); empty for the others.
        std::string key;
        bool isOn = false;
        std::vector<Choice> choices;
        std::string selected;
        std::vector<Button> buttons;
        /// A note's or notice's text; a granted permission's "Allowed".
        std::string text;
        /// A granted permission's symbol; the config row's menu symbol.
        std::string symbol;
        std::string menuTooltip;
        std::vector<MenuItem> menu;
        /// The icon row's chooser (owned by the view).
        IconChooser* chooser = nullptr;

        /// The label with its hint, as the window shows it.
        std::string displayLabel() const;
        /// What the row is known by while its texts change: its key, else its label; empty for notes and notices.
        std::string id() const { return key.empty() ? label : key; }
    };

    struct Section {
        std::string title;
        std::vector<Row> rows;
    };

    struct Content {
        std::vector<Section> left;
        std::vector<Section> right;
        /// The footer's link buttons, then the version text at the far end.
        std::vector<Button> links;
        std::string version;
    };

    /// What the window's buttons and items do beyond the settings; a missing one does nothing.
    struct Actions {
        std::function<void()> showInFinder;
        std::function<void()> addMissingFromSidebar;
        std::function<void()> exportConfig;
        std::function<void()> importConfig;
        std::function<void()> moveConfig;
        std::function<void()> restoreConfig;
        /// The notice to show while a sync service left a conflicted copy of the favorites file beside it; absent
        /// while there is none.
        std::function<std::optional<std::string>()> conflictNotice;
        std::function<void()> mergeConflictedCopy;
        std::function<void()> dismissConflictedCopy;
        std::function<void()> showSpecialFolders;
        std::function<void()> showSetup;
        std::function<void()> showTour;
        std::function<void()> sendFeedback;
        std::function<void()> quit;
    };

    struct Dependencies {
        UserDefaults& defaults;
        NotificationCenter& notifications;
        const Localizer& localizer;
        SymbolCatalogue& symbols;
        SetupState& setup;
        /// Null where the platform has no update service.
        Updater* updater = nullptr;
        /// Null where the platform has no login items: launch at login then stays off.
        LoginItems* loginItems = nullptr;
        /// The main bundle (versions, system version); null: unknown.
        const ApplicationInfo* application = nullptr;
        /// The home folder, without a trailing "/".
        std::string home;
        /// Where the favorites file lives while "favoritesFile" is empty.
        std::string defaultConfigPath;
        Actions actions;
        /// The platform's words for where unsaved favorites are kept, given the file's name; absent: no such note.
        std::function<std::string(const std::string& fileName)> unsavedFavoritesText;
        /** What the desktop's things are called. Where the program does not update itself, the updates rows are
            not shown. */
        DesktopWords words = DesktopWords::mac();
        /// Why the keyboard shortcut set is not held, in the user's words; unset or absent: it is, or none is set.
        std::function<std::optional<std::string>()> shortcutRefusal;
    };

    /// The keys of the two controls that are not user defaults.
    static constexpr const char* launchAtLoginKey = "launchAtLogin";
    static constexpr const char* automaticUpdatesKey = "automaticallyChecksForUpdates";

    explicit SettingsView(Dependencies dependencies);
    ~SettingsView();
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    /// The window's title, "Quarrow Settings" translated.
    std::string windowTitle() const;
    Content content() const;

    bool launchAtLogin() const { return loginOn; }
    const std::optional<std::string>& loginError() const { return loginMessage; }
    IconChooser& folderIcon() { return *folderChooser; }
    IconChooser& groupIcon() { return *groupChooser; }

    // What the user does.

    /** Turns the switch bound to `key` on or off; false when no switch of the window is bound to it. Launch at login
        registers or unregisters the application, and springs back when that fails. */
    bool setOn(const std::string& key, bool isOn);
    /// Chooses `value` in the pop-up bound to `key`; false when there is no such pop-up or choice.
    bool select(const std::string& key, const std::string& value);
    void press(Command command);
    /// Presses the button, link or menu item the window shows with that title; false when it shows none enabled.
    bool press(const std::string& title);

    // The keyboard shortcut's recorder.

    /// A click on the recorder: it records the next combination pressed (a second click stops it).
    void toggleRecording();
    bool isRecordingShortcut() const { return isRecording; }
    /** A key pressed while the recorder records; false when it does not record. Escape alone stops recording and
        keeps the shortcut, Delete alone clears it; a key with control, option or command held (or a function key)
        becomes the shortcut; anything else is ignored while recording goes on. */
    bool recordKey(std::uint16_t keyCode, EventFlags flags);
    /** Records the combination `text` names (as the setting writes it) as if it were pressed; empty clears. False,
        changing nothing, for a text that names no combination. */
    bool recordShortcut(const std::string& text);

    /// Something the window shows changed elsewhere (a file action ended): it reads everything again.
    void reload() { changed(); }

    /// The row that `id` (see `Row::id`) names as `content()` shows it now; absent when none shows.
    std::optional<Row> row(const std::string& id) const;

    // Over its content the window shows one menu or popover at a time.

    /// An item of the menu open over the window; an empty title is a separator.
    struct MenuEntry {
        std::string title;
        bool isChecked = false;
    };
    struct OpenMenu {
        /// The id of the row whose menu it is.
        std::string row;
        std::vector<MenuEntry> items;
    };

    /** Opens the menu of the row `id` names: a pop-up's choices (the selected one checked), or the favorites file's
        options. Whatever menu or popover was open closes. False when that row shows no menu. */
    bool openMenu(const std::string& id);
    /// The menu open over the window; absent when none is.
    std::optional<OpenMenu> shownMenu() const;
    /** Chooses the item at `index` of the open menu, which closes first: a pop-up selects the choice, the favorites
        file's menu presses the option. False when no menu is open, or the item is a separator or past the last. */
    bool chooseMenuItem(std::size_t index);
    /** Presses the face of the icon chooser bound to `key`: opens its popover, or closes it. False when no chooser
        is bound to `key`. Whenever a chooser's popover opens, by this or by the chooser itself, the other one and any
        menu close. */
    bool pressIconFace(const std::string& key);
    /// The chooser whose popover shows; null when none does.
    IconChooser* shownChooser() const;
    /// Closes the menu or popover that is open, as a click beside it does; nothing when none is.
    void dismissOverlay();

    /// Told after anything `content` shows may have changed.
    std::function<void()> onChange;
    /// Expires when the view goes; a window drawing it may outlive it by a moment.
    std::weak_ptr<const bool> watch() const { return lifetime.watch(); }

private:
    void changed();
    /// Keeps one popover or menu open: `chooser` changed, and `other` is the other chooser.
    void chooserChanged(const IconChooser& chooser, IconChooser& other);
    void changeLaunchAtLogin(bool isOn);
    bool isOn(const char* key) const;
    std::string text(const char* english) const;
    Row toggle(const char* label, const char* key, const char* hint = "", const char* tooltip = "") const;
    Section general() const;
    Section openWith() const;
    Section worksIn() const;
    Section panel() const;
    Section permissions() const;
    /// The recorder's row and, when the system refused the shortcut, the reason under it.
    void addShortcutRows(Section& section) const;
    std::string configPath() const;
    void run(const std::function<void()>& action);

    Dependencies ports;
    std::unique_ptr<IconChooser> folderChooser;
    std::unique_ptr<IconChooser> groupChooser;
    bool loginOn = false;
    std::optional<std::string> loginMessage;
    /// The row whose menu is open.
    std::optional<std::string> menuRow;
    bool isRecording = false;
    std::vector<std::unique_ptr<ObservationToken>> observations;
    Lifetime lifetime;
};

/** The version the footer shows: "CFBundleShortVersionString" ("?" when missing or not a text), then, when
    "CFBundleVersion" is a text, a space and that build number in parentheses. */
std::string versionText(const ApplicationInfo* application);

/** `path` with a leading `home` followed by "/" written as "~"; anything else unchanged. */
std::string abbreviatingHome(const std::string& path, const std::string& home);

} // namespace quarrow
