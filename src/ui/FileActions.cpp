/*
 * Runs the user's actions on the config file as chains of dialog callbacks. begin() claims the
 * `running` flag, and from then on each path has to reach end(), either directly or through
 * fail(), whose alert calls it when answered; a path that missed it would block later actions.
 * Dialog callbacks pass through `lifetime`, so they may capture `this`. The search for conflicted
 * copies stands apart from that flag: it works on `copyQueue`, keeps its memory in a shared
 * CopyLook and posts its result back to the main queue, where `foundCopy` is set.
 */
#include "ui/FileActions.h"

#include <tuple>
#include <utility>

#include "favorites/ConfigBackups.h"
#include "favorites/ConfigCodec.h"
#include "favorites/ConfigStore.h"
#include "favorites/Favorites.h"
#include "favorites/StarterSets.h"
#include "platform/BuildSettings.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/FinderSidebar.h"
#include "platform/Localization.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quarrow {

namespace {

constexpr const char* jsonType = "public.json";

/// Finder's sidebar on a platform without one: every list empty.
class NoFinderSidebar final : public FinderSidebar {
public:
    std::vector<std::optional<std::string>> items(FinderList) const override { return {}; }
};

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file directly under the root and a name without any slash both give "/": "/config.json" gives
// "/", "/a/config.json" gives "/a".
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Cuts at the last dot only, so "a.b.json" gives "a.b". A leading dot is part of the name:
// ".config" stays whole.
std::string withoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Counts folders at every depth by recursion. A group adds what it holds but not itself, so one
// folder beside a group of two gives 3.
std::size_t folderCount(const FavoriteTree& tree)
{
    std::size_t count = 0;
    for (const auto& entry : tree) {
        if (entry.asFolder())
            ++count;
        else if (const auto* group = entry.asGroup())
            count += folderCount(group->children);
    }
    return count;
}

/// `format` with its one "%d" replaced by `number`.
std::string withNumber(std::string format, std::size_t number)
{
    // A translation that lacks the placeholder comes back unchanged.
    if (const auto at = format.find("%d"); at != std::string::npos)
        format.replace(at, 2, std::to_string(number));
    return format;
}

} // namespace

// The values are matched to the fields of Ports by position, so their order has to follow the
// declaration there.
FileActions::Ports FileActions::portsOf(const Platform& p)
{
    return {p.runtime, p.defaults, p.localizer, p.logs, p.workspace, p.files, p.uuids, p.volumes, p.dialogs,
        p.finderSidebar};
}

// `copyLook` is shared rather than owned outright, so that a look still on the queue keeps its
// memory alive after this object is gone.
FileActions::FileActions(Ports ports, ConfigStore& store)
    : ports(ports)
    , store(store)
    , log(ports.logs, build::bundleIdentifier, "Favorites")
    , copyQueue(
          ports.runtime.makeQueue(std::string(build::bundleIdentifier) + ".conflictedCopies", QueuePriority::utility))
    , copyLook(std::make_shared<CopyLook>())
{
}

FileActions::~FileActions() = default;

std::string FileActions::tr(std::string_view english) const
{
    return ports.localizer.text(english);
}

// A missing dialogs port is logged, while a second action during a running one is turned away
// silently. Callers return at once on false and must not call end(), which would finish the action
// that is still running.
bool FileActions::begin()
{
    if (running || !ports.dialogs) {
        if (!ports.dialogs)
            log.error("No dialogs on this platform; the favorites file action is not run");
        return false;
    }
    running = true;
    remembered.reset();
    // The front application has to be read before activate() below, which would make this one the
    // answer. When this one is in front already, `remembered` stays empty and end() activates
    // nothing.
    const auto own = ports.workspace.currentProcessId();
    if (const auto front = ports.workspace.frontmostApplication(); front && front->pid != own)
        remembered = front->pid;
    ports.workspace.activate(own);
    return true;
}

// All state is cleared before `onFinish` is called, so the handler may start another action.
// Resetting `remembered` after the call would wipe what that new action had just stored.
void FileActions::end()
{
    running = false;
    if (remembered)
        ports.workspace.activate(*remembered);
    remembered.reset();
    if (onFinish)
        onFinish();
}

// Uses `dialogs` without a null check, so it may be called only after begin() returned true.
void FileActions::alert(AlertRequest request, std::function<void(std::size_t)> then)
{
    request.isWarning = true;
    ports.dialogs->runAlert(std::move(request), lifetime.guard(std::move(then)));
}

// Returns as soon as the alert is requested; the action stays running until the button is pressed.
// Callers therefore return right after it and don't call end() themselves.
void FileActions::fail(const std::string& message, const std::string& informativeText)
{
    log.error("%{public}s: %{public}s", message, informativeText);
    alert({message, informativeText, true, {tr("OK")}}, [this](std::size_t) { end(); });
}

void FileActions::exportConfig()
{
    if (!begin())
        return;
    FilePanelRequest panel;
    panel.kind = FilePanelRequest::Kind::save;
    panel.title = tr("Export Settings");
    panel.suggestedName = "Quarrow Settings.json";
    panel.allowedContentTypes = {jsonType};
    panel.canCreateFolders = true;
    ports.dialogs->runFilePanel(std::move(panel), lifetime.guard([this](std::optional<std::string> path) {
        if (!path)
            return end();
        // The tree is taken after the panel was answered, so changes made while it was open are
        // exported too.
        const auto data = store.configData(store.tree());
        auto error = data.error;
        // An encoding error skips the write, which leaves a file already at the chosen path as it
        // was.
        if (!error)
            error = ports.files.writeAtomically(*path, data.bytes).error;
        if (error)
            return fail(tr("Couldn\u2019t export favorites"), *error);
        log.notice("Exported the favorites to %{private}s", *path);
        end();
    }));
}

void FileActions::importConfig()
{
    if (!begin())
        return;
    FilePanelRequest panel;
    panel.kind = FilePanelRequest::Kind::open;
    panel.title = tr("Import Settings");
    panel.allowedContentTypes = {jsonType};
    ports.dialogs->runFilePanel(std::move(panel), lifetime.guard([this](std::optional<std::string> path) {
        if (!path)
            return end();
        importChosen(*path);
    }));
}

void FileActions::importChosen(const std::string& path)
{
    // Read before the question is asked, so that an unreadable file is reported at once and the
    // answer applies to the bytes the file held when it was chosen.
    auto read = ports.files.read(path);
    if (!read)
        return fail(tr("Couldn\u2019t read that file"), *read.error);
    auto bytes = std::move(read.value).value_or(std::vector<std::uint8_t>{});
    AlertRequest question;
    question.message = tr("Import \u201C") + withoutExtension(fileNameOf(path)) + "\u201D";
    question.informativeText = tr("Add these favorites to your current list, or replace your list with them?");
    question.buttons = {tr("Add"), tr("Replace"), tr("Cancel")};
    alert(std::move(question), [this, bytes = std::move(bytes)](std::size_t button) {
        // The index follows the order of `buttons`: 0 adds, 1 replaces, and anything higher
        // cancels.
        if (button > 1)
            return end();
        const bool replace = button == 1;
        const auto imported = store.importFavorites(bytes, replace);
        if (!imported)
            return fail(tr("Couldn\u2019t import favorites"), Favorites::description(*imported.error, ports.localizer));
        log.notice("Imported %{public}u favorites", static_cast<unsigned>(imported.value.value_or(0)));
        end();
    });
}

void FileActions::showConfig()
{
    if (!begin())
        return;
    const auto file = store.configURL();
    // Both have to succeed: a file that exists but that the viewer doesn't select goes on to the
    // alert too.
    if (ports.files.exists(file) && ports.workspace.selectInFileViewer({file}))
        return end();
    // The system's own words for the missing file.
    const auto read = ports.files.read(file);
    // When the read reports no error, the alert shows the file's path instead.
    fail(tr("The config file can\u2019t be found"), read.error.value_or(file));
}

void FileActions::moveConfig()
{
    if (!begin())
        return;
    FilePanelRequest panel;
    panel.kind = FilePanelRequest::Kind::open;
    panel.title = tr("Choose a Folder for Your Config");
    panel.message = "Quarrow will keep config.json (your favorites and settings) in this folder.";
    panel.prompt = tr("Choose");
    panel.isFoldersOnly = true;
    panel.canCreateFolders = true;
    panel.startingFolder = folderOf(store.configURL());
    ports.dialogs->runFilePanel(std::move(panel), lifetime.guard([this](std::optional<std::string> folder) {
        if (!folder)
            return end();
        moveChosen(*folder);
    }));
}

void FileActions::moveChosen(const std::string& folder)
{
    const auto target = Favorites::normalizedPath(folder + "/config.json");
    // Both paths are normalized so that two spellings of one place can match. Choosing the file
    // already in use ends the action without a switch or an alert.
    if (target == Favorites::normalizedPath(store.configURL()))
        return end();
    if (!ports.files.exists(target))
        return moveTo(target, false);
    AlertRequest question;
    question.message = tr("This folder already has a Quarrow config");
    question.informativeText = tr("Use the favorites and settings in it, or replace them with yours?");
    question.buttons = {tr("Use Them"), tr("Replace"), tr("Cancel")};
    alert(std::move(question), [this, target](std::size_t button) {
        // The file is parsed before the switch, so that one without a readable configuration never
        // becomes the current file. Replacing needs no such check, as its content isn't used.
        if (button == 0) {
            const auto read = ports.files.read(target);
            const bool usable
                = read && read.value && Favorites::parseConfig(*read.value, ports.uuids, ports.localizer).has_value();
            if (!usable)
                return fail(tr("Couldn\u2019t use that file"),
                    Favorites::description(Favorites::ImportError::unreadable, ports.localizer));
            return moveTo(target, true);
        }
        if (button == 1)
            return moveTo(target, false);
        end();
    });
}

void FileActions::moveTo(const std::string& target, bool keep)
{
    if (auto moved = store.switchConfigFile(target, keep); !moved)
        return fail(tr("Couldn\u2019t move the config file"), *moved.error);
    log.notice(keep ? "Now using the config file at %{private}s" : "Moved the config file to %{private}s", target);
    end();
}

void FileActions::addMissingFromSidebar()
{
    if (!begin())
        return;
    static const NoFinderSidebar noSidebar;
    // The cast gives both arms a const base type, so the result is a reference to one of the two
    // objects and the call below needs no null case.
    const FinderSidebar& sidebar
        = ports.finderSidebar ? static_cast<const FinderSidebar&>(*ports.finderSidebar) : noSidebar;
    const auto added = Favorites::addMissingFromSidebar(store, {sidebar, ports.defaults, ports.volumes}, ports.uuids);
    AlertRequest report;
    if (ports.words.isMac())
        report.message = added > 0 ? withNumber(tr("Added %d folders from Finder\u2019s sidebar"), added)
                                   : tr("Your favorites already have every folder in Finder\u2019s sidebar");
    else
        report.message = added > 0 ? withNumber(tr("Added %d folders from your bookmarks"), added)
                                   : tr("Your favorites already have every folder in your bookmarks");
    report.buttons = {tr("OK")};
    alert(std::move(report), [this](std::size_t) { end(); });
}

// Reads and parses each backup on every call, so the cost grows with the number of versions kept.
// One that can't be read or parsed stays in the list, with a label that says so.
std::vector<FileActions::Version> FileActions::previousVersions() const
{
    std::vector<Version> versions;
    for (const auto& backup : Favorites::backups(ports.files, store.configURL())) {
        Version version{backup.path, backup.timeText, std::nullopt, {}};
        if (const auto read = ports.files.read(backup.path); read && read.value)
            if (const auto parsed = Favorites::parseConfig(*read.value, ports.uuids, ports.localizer))
                version.favoriteCount = folderCount(parsed->tree);
        // Tests for an absent count, not for zero: a readable version without folders is labelled
        // "0 favorites".
        if (!version.favoriteCount)
            version.label = backup.timeText + " \u2014 " + tr("can\u2019t be read");
        else if (*version.favoriteCount == 1)
            version.label = backup.timeText + " \u2014 " + tr("1 favorite");
        else
            version.label = backup.timeText + " \u2014 " + withNumber(tr("%d favorites"), *version.favoriteCount);
        versions.push_back(std::move(version));
    }
    return versions;
}

void FileActions::restorePreviousVersion()
{
    if (!begin())
        return;
    auto versions = previousVersions();
    if (versions.empty()) {
        AlertRequest none;
        none.message = tr("There are no earlier versions of your config yet");
        none.informativeText = tr("Quarrow keeps the last 20 versions of config.json, one each time it changes.");
        none.buttons = {tr("OK")};
        return alert(std::move(none), [this](std::size_t) { end(); });
    }
    ListChoiceRequest list;
    list.title = tr("Restore a Previous Version");
    list.message = tr("Choose the version of your favorites and settings to bring back. What you have now is kept as "
                      "a version too.");
    for (const auto& version : versions)
        list.items.push_back(version.label);
    list.confirmTitle = tr("Restore");
    // The callback owns the same vector the items were built from, so the chosen index still
    // points at the row the user saw, even if the backups change while the list is open.
    ports.dialogs->runListChoice(
        std::move(list), lifetime.guard([this, versions = std::move(versions)](std::optional<std::size_t> chosen) {
            // An index past the end is treated like a cancel.
            if (!chosen || *chosen >= versions.size())
                return end();
            restoreChosen(versions[*chosen].path);
        }));
}

void FileActions::restoreChosen(const std::string& path)
{
    // Read again, since the file may have changed or gone while the list was open.
    const auto read = ports.files.read(path);
    if (!read || !read.value)
        return fail(tr("Couldn\u2019t restore that version"), read.error.value_or(path));
    // Parsed only as a check; the store receives the raw bytes, and only when they form a readable
    // configuration.
    if (!Favorites::parseConfig(*read.value, ports.uuids, ports.localizer))
        return fail(tr("Couldn\u2019t restore that version"),
            Favorites::description(Favorites::ImportError::unreadable, ports.localizer));
    if (const auto restored = store.restoreVersion(*read.value); !restored)
        return fail(tr("Couldn\u2019t restore that version"), *restored.error);
    end();
}

struct FileActions::CopyLook {
    /// What a candidate is known by between looks: its path, size and modification date.
    using Candidate = std::tuple<std::string, std::optional<std::uint64_t>, std::optional<WallTime>>;

    /// The file and its candidates at the last look that read them; absent before the first.
    std::optional<std::pair<std::string, std::vector<Candidate>>> seen;
    // The first readable copy among `seen`, worked out again only when `seen` changes.
    std::optional<ConflictedCopy> found;
};

// Any number of requests during a look collapse into a single one after it, because `looksAgain`
// is only a flag.
void FileActions::lookForConflictedCopy()
{
    if (isLooking) {
        looksAgain = true;
        return;
    }
    isLooking = true;
    looksAgain = false;
    // The job may outlive this object, so it captures no bare `this`: the memory is shared, the
    // path is copied and the ports are referenced directly. `this` is used only inside the guarded
    // `ended`, which runs on the main queue.
    copyQueue->async([look = copyLook, configFile = store.configURL(), &files = ports.files, &uuids = ports.uuids,
                         &localizer = ports.localizer, &main = ports.runtime.mainQueue(),
                         ended = lifetime.guard([this](std::optional<ConflictedCopy> found, bool isNew) {
                             isLooking = false;
                             // A look that saw nothing new leaves `foundCopy` alone. A copy that
                             // merging or dismissing has cleared is thus not offered again from
                             // the remembered result.
                             const bool changed = isNew && found != foundCopy;
                             if (changed)
                                 foundCopy = std::move(found);
                             // `isLooking` was cleared above; otherwise this call would only set
                             // `looksAgain` again and no look would follow.
                             if (looksAgain)
                                 lookForConflictedCopy();
                             if (changed && onConflictedCopyChange)
                                 onConflictedCopyChange();
                         })]() mutable {
        std::vector<CopyLook::Candidate> candidates;
        for (auto& path : Favorites::conflictedCopies(files, configFile)) {
            auto size = files.fileSize(path);
            auto date = files.modificationDate(path);
            // The path is moved away only here, after the size and date were asked for by it.
            candidates.emplace_back(std::move(path), size, date);
        }
        auto seen = std::make_pair(configFile, std::move(candidates));
        // Before the first look `seen` is absent and differs from any value, so that look counts
        // as new even with no candidates. It then finds nothing, which equals the empty
        // `foundCopy`, and no change is announced.
        const bool isNew = look->seen != seen;
        if (isNew) {
            look->seen = std::move(seen);
            // Cleared first, so that a copy that has vanished or become unreadable isn't offered
            // again.
            look->found.reset();
            for (const auto& candidate : look->seen->second) {
                const auto& path = std::get<0>(candidate);
                const auto read = files.read(path);
                // An unreadable candidate gives way to the next one. It stays in `seen`, so it
                // isn't tried again until some candidate or the config path changes.
                if (!read || !read.value)
                    continue;
                if (const auto parsed = Favorites::parseConfig(*read.value, uuids, localizer)) {
                    look->found = ConflictedCopy{path, fileNameOf(path), folderCount(parsed->tree)};
                    break;
                }
            }
        }
        // Hands over a copy of the result, so the main queue never touches the CopyLook itself.
        main.async(
            [ended = std::move(ended), found = look->found, isNew]() mutable { ended(std::move(found), isNew); });
    });
}

void FileActions::mergeConflictedCopy()
{
    // This has to be a value, not a reference: `foundCopy` is reset below while the path is still
    // needed. It is tested before begin(), so with nothing to merge no application is activated.
    const auto copy = conflictedCopy();
    if (!copy || !begin())
        return;
    // The offer is withdrawn before the work starts, and stays withdrawn if a later step fails.
    foundCopy.reset();
    const auto read = ports.files.read(copy->path);
    if (!read || !read.value)
        return fail(tr("Couldn\u2019t read that file"), read.error.value_or(copy->path));
    // False adds to the list instead of replacing it.
    const auto imported = store.importFavorites(*read.value, false);
    if (!imported)
        return fail(tr("Couldn\u2019t import favorites"), Favorites::description(*imported.error, ports.localizer));
    log.notice("Merged %{public}u favorites from a conflicted copy of the config file",
        static_cast<unsigned>(imported.value.value_or(0)));
    // Comes after the import, so a failed import leaves the copy where it is. If this move fails,
    // the merged favorites stay in the list.
    if (const auto moved = Favorites::putAside(ports.files, store.configURL(), copy->path); !moved)
        return fail(tr("Couldn\u2019t move the copy to Backups"), *moved.error);
    end();
}

// Follows the same order as the merge, but neither reads the copy nor changes the favorites.
void FileActions::dismissConflictedCopy()
{
    const auto copy = conflictedCopy();
    if (!copy || !begin())
        return;
    foundCopy.reset();
    if (const auto moved = Favorites::putAside(ports.files, store.configURL(), copy->path); !moved)
        return fail(tr("Couldn\u2019t move the copy to Backups"), *moved.error);
    log.notice("Put a conflicted copy of the config file aside in Backups");
    end();
}

} // namespace quarrow
