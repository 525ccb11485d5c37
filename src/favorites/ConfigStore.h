#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "favorites/ConfigCodec.h"
#include "favorites/FavoritesStore.h"
#include "platform/ChangeObservers.h"
#include "platform/Duration.h"
#include "platform/Files.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Result.h"
#include "settings/AppSettings.h"

namespace quarrow {

class DefaultsSystem;
class Files;
class KnownFolders;
class Localizer;
class NotificationCenter;
class ObservationToken;
class Queue;
class SystemInfo;
class UuidGenerator;

namespace Favorites {

/// Why a file could not be imported.
enum class ImportError { unreadable };

/// The translated description: "This file doesn’t contain Quarrow favorites.".
std::string description(ImportError error, const Localizer& localizer);

/// The outcome of an import: the number of folders added, or the error.
using ImportResult = Result<std::size_t, ImportError>;

/// The settings the file carries, in the order it lists them, each with the value written when the defaults hold none.
inline const auto& settingsKeys()
{
    return AppSettings::mirrored();
}

} // namespace Favorites

/** The favorites store of the program: the tree lives in `config.json` (where the user may have moved it) with a
    local copy in the user defaults, and the settings of `AppSettings::mirrored` are mirrored between the defaults and
   the file.

    Every read of `tree` checks the file's modification date and size and reads the file again when either changed, so
   edits made by other programs or other computers are taken up at the next access; settings found in the file reach the
    defaults on the next turn of the main queue. A file that cannot be read or parsed is logged and left alone: the
    local copy stands in until it is fixed, and only an edit or a change of a mirrored setting replaces it. Entries
    of the file that cannot be read are logged and left out, and the file as it was is kept beside it (its name
    followed by ".unreadable-entries") before any save rewrites it. A save
    writes the local copy first, then the file atomically, after the file as it was is kept among the earlier
    versions in the "Backups" folder beside it (see `Favorites::keepCurrentVersion`); when the write fails, or the
    version cannot be kept and no kept version holds it, the old file stays as it was,
    "favoritesFileUnsaved" is set, and the next access once the file can be written again rewrites it from the local
    copy. An access that fails to write it again holds off further attempts by accesses for half a minute; every
    edit or settings change still tries. The first failed write of a spell of failures posts
    `saveDidFailNotification` (the reason under `reasonKey`); the next successful write ends the spell.

    A file that is a symbolic link (to a synced folder, say) stays one: the file it leads to is written, keeping its
    permissions, and its earlier versions are kept beside that file (`Favorites::linkTarget`).

    Every change of the tree is announced (`observeChanges`): a save that changes it, an import, a switch to another
    file, a restored version, a file another program or computer changed that a read or a settings change took up.

    Used on the main queue only. The ports must outlive the store. Callbacks it schedules do nothing once it is
    gone. */
class ConfigStore final : public FavoritesStore {
public:
    struct Ports {
        Files& files;
        DefaultsSystem& defaults;
        NotificationCenter& notifications;
        /// The main queue: where the defaults observer runs and settings from the file are applied.
        Queue& mainQueue;
        const SystemInfo& system;
        const KnownFolders& knownFolders;
        UuidGenerator& uuids;
        const Localizer& localizer;
        LogHub& logs;
    };

    /// Posted when a write of the file fails after the last write succeeded; `reasonKey` holds the reason.
    static constexpr const char* saveDidFailNotification = "QuarrowConfigFileSaveDidFail";
    static constexpr const char* reasonKey = "reason";

    explicit ConfigStore(Ports ports);
    ~ConfigStore() override;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    /// Reads the tree once, then mirrors changes of the mirrored settings into the file. Call once.
    void start();

    /// The current tree, read again from the file when its modification date or size changed since the last read or
    /// write.
    FavoriteTree tree() const override;
    /// Makes `tree` current: writes the local copy, then the file with the current settings.
    void save(FavoriteTree tree) override;
    [[nodiscard]] std::unique_ptr<ObservationToken> observeChanges(std::function<void()> observer) override;

    /// Where the file lives: the absolute path stored under "favoritesFile", else `defaultConfigURL`.
    std::string configURL() const;
    /// "config.json" in the system's folder for the program's own files (on a Mac, "Library/Application
    /// Support/Quarrow" in the home folder).
    std::string defaultConfigURL() const;
    /// "favorites.json" next to the default file: the file of an earlier version, moved into place once.
    std::string legacyConfigURL() const;

    /// The mirrored settings, each with its stored value, else its default.
    PlistDict currentSettings() const;
    /** The file's bytes for `tree` with `currentSettings`; remembers those settings as the ones last written. A
        setting whose value JSON cannot carry is written with its default (and logged once). Fails with the JSON
        writer's error. */
    Favorites::EncodedConfig configData(const FavoriteTree& tree) const;

    /** Adds the favorites of a file to the tree, or replaces the tree with them (`Favorites::mergeImported`, the
        home folder standing for "~"): adding brings only new folders, into the group of the same name where there
        is one. The file's settings are not applied. Saves, unless adding brought nothing, and answers the number of
        folders added, at every depth. Fails, changing nothing, when the file names no folder it could use. */
    Favorites::ImportResult importFavorites(std::span<const std::uint8_t> bytes, bool replace);

    /** Moves the file to `path`. With `keep`, the file already at `path` is used: its favorites and settings are
        read and nothing is written there. Without it, the current tree and settings are written to `path`; when
        that write fails, the file stays where it was and the failure is answered. The old file stays where it was. */
    FileResult switchConfigFile(const std::string& path, bool keep);

    /** Makes `bytes` (a version kept in the "Backups" folder) the file again, after keeping the file as it is now
        among the versions, and reads it: its favorites and settings become current. Fails, changing nothing, when the
        file as it is cannot be kept or the version cannot be written. */
    FileResult restoreVersion(const std::vector<std::uint8_t>& bytes);

    /** The tree the user defaults hold, going through the older forms (the predecessor's domain, "favoriteFolders",
        "favorites") and finally the basic set when they hold none; a tree taken from an older form becomes the
        local copy. */
    FavoriteTree localTree() const;

private:
    /// Reads the tree; settings the file carries reach the defaults, except those under `localKeys`, which keep the
    /// values the user just gave them.
    FavoriteTree load(const std::set<std::string>& localKeys = {}) const;
    /// Writes the tree to the defaults and the file; answers why the file could not be written. A failure is
    /// announced unless `isTrial` (a write whose failure the caller answers for).
    std::optional<std::string> write(FavoriteTree tree, bool isTrial = false) const;
    /// Writes a file that could not be written before, unless an access already tried within the retry interval.
    void retryWrite(FavoriteTree tree) const;
    /// Logs each entry of the file that could not be read and keeps the file's `bytes` beside it, under a name of its
    /// own, so that the save that rewrites it without those entries loses nothing.
    void keepUnreadableEntries(
        const std::string& file, const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& dropped) const;
    void takeSettings(const PlistDict& fileSettings, const std::set<std::string>& localKeys) const;
    void defaultsChanged() const;
    /// Makes `tree` the cached tree, noting a change when it differs from the tree cached before.
    void becomeCurrent(FavoriteTree tree) const;
    /// Tells the observers of a change noted since they were last told; nothing when there is none.
    void tellChanges() const;
    bool unsavedFlag() const;
    void removeIfPresent(const char* key) const;

    Ports ports;
    Log log;
    std::unique_ptr<ObservationToken> observation;

    mutable std::optional<FavoriteTree> cachedTree;
    /// The cached tree must be read again whatever the file looks like; it is kept to tell whether the tree changed.
    mutable bool isCacheStale = false;
    /// What the file looked like when the cached tree was read or written. Dates on shared volumes can be as coarse
    /// as a second, so the size is compared too.
    struct FileStamp {
        std::optional<WallTime> date;
        std::optional<std::uint64_t> size;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    FileStamp stampOf(const std::string& file) const;

    mutable FileStamp cachedStamp;
    mutable PlistDict settingsSnapshot;
    /// The settings already logged for holding a value the file cannot carry.
    mutable std::set<std::string> unwritableSettings;
    mutable bool isSaving = false;
    /// An access failed to write the file a moment ago; the next accesses leave it until the interval has passed.
    mutable bool isRetryHeld = false;
    /// A failed write was announced and no write has succeeded since.
    mutable bool isFailureAnnounced = false;
    /// Settings read from the file that are still waiting for their turn of the main queue to reach the defaults.
    mutable int pendingFileSettings = 0;
    mutable ChangeObservers observers;
    /// The tree changed since the observers were last told.
    mutable bool hasUntoldChange = false;
    /// A task that tells the observers waits on the main queue.
    mutable bool isTellQueued = false;
    /// What queued work reaches the store through; ends first at destruction.
    Lifetime lifetime;
};

} // namespace quarrow
