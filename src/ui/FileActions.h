#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "values/DesktopWords.h"

namespace quarrow {

class ConfigStore;
class DefaultsSystem;
class Dialogs;
class Files;
class FinderSidebar;
class Localizer;
class LogHub;
class Queue;
class Runtime;
class UuidGenerator;
class Volumes;
class Workspace;
struct AlertRequest;
struct Platform;

/** The actions on the favorites file the settings window offers: export, import, show in Finder and move it; add what
    Finder's sidebar has; bring back an earlier version kept in "Backups"; and merge or put aside a copy a sync service
    left beside a shared file. Each shows its panels and alerts through the platform's dialogs and runs to its end
    asynchronously; the store does the file work.

    Every action that shows a panel or an alert first remembers the application that was frontmost (unless it is this
    one) and activates this one; when it ends, done or cancelled, that application is made active again. One action
    runs at a time: another asked for meanwhile is ignored (its panel would be hidden behind the first one's).

    No widget: the settings window (or a scenario) calls the actions and reads the queries. Main queue only; the
    store and the ports must outlive it. Answers arriving after it is gone do nothing. */
class FileActions final {
public:
    /// The ports the actions use.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        Localizer& localizer;
        LogHub& logs;
        /// The front application, given back when an action ends, and the file viewer that shows the file.
        Workspace& workspace;
        Files& files;
        UuidGenerator& uuids;
        Volumes& volumes;
        /// Alerts and Open/Save panels; null: no action runs.
        Dialogs* dialogs = nullptr;
        /// Null: the sidebar has nothing to add.
        FinderSidebar* finderSidebar = nullptr;
        /// What the desktop's file manager and its sidebar are called.
        DesktopWords words = DesktopWords::mac();
    };
    /// The actions' ports out of the bundle an assembler was given.
    static Ports portsOf(const Platform& platform);

    FileActions(Ports ports, ConfigStore& store);
    ~FileActions();
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    /// "Export…": a Save panel, then the file's bytes for the current favorites and settings written there.
    void exportConfig();
    /// "Import…": an Open panel, then asks whether to add the favorites it holds or replace the list with them.
    void importConfig();
    /// "Show in Finder": the file selected in a Finder window, or an alert when it is missing.
    void showConfig();
    /// "Move Config File…": a folder panel; a config already there is used or replaced as the user says.
    void moveConfig();
    /// "Add Missing from Finder Sidebar": adds the sidebar's folders the favorites lack and says how many.
    void addMissingFromSidebar();

    /// An earlier version of the file, as the list of versions shows it.
    struct Version {
        std::string path;
        /// When it was written: "2026-12-16 23:14:05".
        std::string timeText;
        /// The folders it holds, at every depth; absent when it cannot be read.
        std::optional<std::size_t> favoriteCount;
        /// "2026-12-16 23:14:05 — 12 favorites".
        std::string label;
    };
    /// The versions kept in "Backups" beside the file, newest first.
    std::vector<Version> previousVersions() const;
    /** "Restore a Previous Version…": the list of versions; the chosen one becomes the file again after the file as
        it is now was kept among them. */
    void restorePreviousVersion();

    /// A copy a sync service left beside the file, holding a configuration this program can read.
    struct ConflictedCopy {
        std::string path;
        /// What the settings window names it by: "config (Alex’s MacBook’s conflicted copy 2026-12-01).json".
        std::string fileName;
        std::size_t favoriteCount = 0;

        friend bool operator==(const ConflictedCopy&, const ConflictedCopy&) = default;
    };
    /// The first such copy by name, as the last look found it; absent when there is none or no look has ended yet.
    const std::optional<ConflictedCopy>& conflictedCopy() const { return foundCopy; }
    /** Looks beside the file for conflicted copies, off the main queue: the copies are read and parsed only when the
        folder's candidates (names, sizes, dates) or the file's place changed since the last look, so calling it on
        every redraw costs a folder listing. A look asked for while one runs follows it. When what is offered
        changes, `conflictedCopy` answers the new copy and `onConflictedCopyChange` is told, on the main queue. */
    void lookForConflictedCopy();
    /// Told on the main queue when `conflictedCopy` changed.
    std::function<void()> onConflictedCopyChange;
    /// "Merge": the copy's favorites are added to the list (as an import with "Add"), then it goes to "Backups".
    void mergeConflictedCopy();
    /// "Dismiss": the copy goes to "Backups" untouched.
    void dismissConflictedCopy();

    /// Whether an action is waiting for the user.
    bool isRunning() const { return running; }
    /// Called when an action ended, done or cancelled; the settings window reads its queries again.
    std::function<void()> onFinish;

private:
    /// Remembers the frontmost application and activates this one; false when an action is running already.
    bool begin();
    /// Gives the remembered application the front again.
    void end();
    /// Shows an alert of the warning style, then `then` with the index of the button pressed.
    void alert(AlertRequest request, std::function<void(std::size_t)> then);
    /// An alert with one button that ends the action.
    void fail(const std::string& message, const std::string& informativeText);
    void importChosen(const std::string& path);
    void moveChosen(const std::string& folder);
    /// Switches the file to `target` (using the file there with `keep`); a failed switch ends with its alert.
    void moveTo(const std::string& target, bool keep);
    void restoreChosen(const std::string& path);
    std::string tr(std::string_view english) const;

    /// What the background queue remembers between looks; touched on that queue only.
    struct CopyLook;

    Ports ports;
    ConfigStore& store;
    Log log;
    bool running = false;
    std::optional<std::int32_t> remembered;
    std::shared_ptr<Queue> copyQueue;
    std::shared_ptr<CopyLook> copyLook;
    std::optional<ConflictedCopy> foundCopy;
    bool isLooking = false;
    bool looksAgain = false;
    Lifetime lifetime;
};

} // namespace quarrow
