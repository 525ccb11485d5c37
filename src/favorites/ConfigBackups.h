#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/Files.h"

/** The earlier versions of the configuration file, kept in a "Backups" folder beside it, and the copies sync services
    leave beside a shared file when two computers changed it at once. Stateless; every file operation goes through the
    `Files` port. */
namespace quarrow::Favorites {

/// The folder of earlier versions, beside the file.
inline constexpr const char* backupsFolderName = "Backups";
/// How many earlier versions are kept; the oldest go first.
inline constexpr std::size_t keptVersions = 20;

/// The "Backups" folder beside `configFile`.
std::string backupsFolder(const std::string& configFile);

/// One earlier version of the file.
struct Backup {
    std::string path;
    /// The file's name in the folder.
    std::string name;
    /// When that version was written, as the name gives it, in this computer's time zone: "2026-12-16 23:14:05".
    std::string timeText;
    /// The instant the name gives. Names of earlier program versions carry the writer's local time, which is taken
    /// as this computer's.
    WallTime time{};
    /// Versions written within the same second are numbered from 1 on.
    int sequence = 1;

    friend bool operator==(const Backup&, const Backup&) = default;
};

/** The name a version written at `time` gets: the file's stem, the date and time in UTC to the second, the number
    when above 1, the file's extension: "config 2026-12-16 at 23.14.05 UTC.json", "config 2026-12-16 at 23.14.05 UTC
    (2).json". Every computer names the same instant the same, whatever its time zone. */
std::string backupName(const std::string& configFile, WallTime time, int sequence);
/** What a name made by `backupName` for `configFile` says; also reads the names of earlier program versions, which
    gave the local time without "UTC" ("config 2026-12-16 at 23.14.05.json"). Absent for any other name. */
std::optional<Backup> parseBackupName(const std::string& configFile, const std::string& name);

/** The file a chain of symbolic links starting at `path` ends at (`path` itself when it is no link); a relative link
    is taken from the folder that holds it. Absent when the chain goes round or is longer than 32 links. Where the
    file's content lives: it is written there, and its "Backups" and conflicted copies lie beside it. */
std::optional<std::string> linkTarget(const Files& files, const std::string& path);

/// The versions kept for `configFile` (beside its `linkTarget`), newest first by `Backup::time`; empty when there are
/// none or the folder cannot be read.
std::vector<Backup> backups(const Files& files, const std::string& configFile);

/** Makes sure the file as it is now (the `linkTarget` of `configFile`) is kept before it is replaced (by
    `replacement`, when given): nothing to do when there is no file, when it already holds the replacement's bytes, or
    when a kept version holds its bytes; otherwise it is written (atomically) as a new version, named by its
    modification date, and versions beyond `keptVersions` are deleted, oldest first, but never the one just written,
    however old its date reads beside versions from computers whose clocks run ahead. Fails, with a description, when
    the file cannot be read or the version cannot be written; then the file must not be replaced. */
FileResult keepCurrentVersion(
    Files& files, const std::string& configFile, const std::vector<std::uint8_t>* replacement = nullptr);

/** Whether `name` is a copy a sync service made of the file named `configName` beside it: "config (Alex’s MacBook’s
    conflicted copy 2026-12-01).json", "config (conflicted copy).json", "config 2.json", "config (1).json",
    "config.sync-conflict-20261201-101010-ABCDEFG.json". The file itself and the kept copies of this program are
    not. */
bool isConflictedCopyName(const std::string& configName, const std::string& name);

/// The paths of the conflicted copies beside `configFile` (beside its `linkTarget`), by name.
std::vector<std::string> conflictedCopies(const Files& files, const std::string& configFile);

/** Moves a file beside `configFile` into its "Backups" folder (beside its `linkTarget`), under its own name (numbered
   when that is taken), so that it no longer shows beside the file and can still be brought back. Answers where it went.
 */
Result<std::string, std::string> putAside(Files& files, const std::string& configFile, const std::string& path);

} // namespace quarrow::Favorites
