/*
 * Keeps dated copies of a configuration file in a folder beside it, and finds or moves away stray
 * copies lying next to it. What is known about a copy comes from its file name: `backupName`
 * writes the name and `parseBackupName` reads it back, so there is no index to keep in step. Links
 * are followed first, so folders and names derive from the real file and not from the link.
 * `keepCurrentVersion` compares, writes and then prunes, in that order, so a failed write costs no
 * older version.
 */
#include "favorites/ConfigBackups.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "values/FileURL.h"

namespace quarrow::Favorites {

namespace {

struct NameParts {
    std::string folder;
    std::string stem;
    /// With its dot; empty when the name has none.
    std::string extension;
};

// Splits the text at the last slash and the last dot without touching the disk.
// "/a/config.old.json" gives "/a", "config.old" and ".json"; a bare "config.json" gets the folder
// ".".
NameParts partsOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    NameParts parts;
    parts.folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A dot in first place starts a hidden file's name and not an extension: ".config" is all
    // stem.
    if (dot == std::string::npos || dot == 0) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

// The root already ends in a slash, so it is joined apart to give "/Backups" and not "//Backups".
std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Empty text is refused, so callers may read `front()` once this has answered true.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Whether `text` has the form of "2026-12-16 at 23.14.05".
bool isTimeText(std::string_view text)
{
    // A "0" stands for any digit and every other character must match itself. This checks the
    // shape and not the ranges, so a month of 99 passes.
    constexpr std::string_view form = "0000-00-00 at 00.00.00";
    if (text.size() != form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (form[i] == '0' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != form[i])
            return false;
    return true;
}

std::string lowered(std::string text)
{
    // The character goes through `unsigned char` because `tolower` is undefined for negative
    // values, which bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

/// The most symbolic links followed from the file to its content.
constexpr int maxLinks = 32;
/// What follows the time of a name made by `backupName`.
constexpr std::string_view utcMark = " UTC";

/// "2026-12-16 at 23.14.05" as calendar fields; the text has the form `isTimeText` checks.
std::tm calendarFields(std::string_view text)
{
    // `stoi` cannot throw here: the form check has left only digits in these places, four at most.
    auto number = [&](std::size_t at, std::size_t length) { return std::stoi(std::string(text.substr(at, length))); };
    std::tm fields{};
    // `tm` counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11.
    fields.tm_year = number(0, 4) - 1900;
    fields.tm_mon = number(5, 2) - 1;
    fields.tm_mday = number(8, 2);
    fields.tm_hour = number(14, 2);
    fields.tm_min = number(17, 2);
    fields.tm_sec = number(20, 2);
    return fields;
}

std::time_t secondsOf(WallTime time)
{
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
}

/// The file's content, where the link at `configFile` leads; the path itself when the chain cannot be followed.
std::string contentFile(const Files& files, const std::string& configFile)
{
    return linkTarget(files, configFile).value_or(configFile);
}

/// Bytes of a file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> bytesOf(const Files& files, const std::string& path)
{
    auto read = files.read(path);
    if (!read || !read.value)
        return std::nullopt;
    return std::move(*read.value);
}

} // namespace

std::string backupsFolder(const std::string& configFile)
{
    return joined(partsOf(configFile).folder, backupsFolderName);
}

std::string backupName(const std::string& configFile, WallTime time, int sequence)
{
    const auto parts = partsOf(configFile);
    const std::time_t seconds = secondsOf(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d at %H.%M.%S", &utc);
    auto name = parts.stem + " " + text + std::string(utcMark);
    if (sequence > 1)
        name += " (" + std::to_string(sequence) + ")";
    return name + parts.extension;
}

std::optional<Backup> parseBackupName(const std::string& configFile, const std::string& name)
{
    const auto parts = partsOf(configFile);
    const auto& extension = parts.extension;
    // The space after the stem keeps the copies of "config2.json" from being taken for those of
    // "config.json".
    if (!name.starts_with(parts.stem + " ") || !name.ends_with(extension))
        return std::nullopt;
    std::string_view rest(name);
    rest.remove_prefix(parts.stem.size() + 1);
    rest.remove_suffix(extension.size());
    // The length of "2026-12-16 at 23.14.05".
    constexpr std::size_t timeLength = 22;
    if (rest.size() < timeLength || !isTimeText(rest.substr(0, timeLength)))
        return std::nullopt;
    Backup backup;
    backup.name = name;
    backup.path = joined(backupsFolder(configFile), name);
    const auto time = rest.substr(0, timeLength);
    rest.remove_prefix(timeLength);
    auto fields = calendarFields(time);
    char text[32];
    if (rest.starts_with(utcMark)) {
        rest.remove_prefix(utcMark.size());
        // `timegm` reads the fields as UTC, undoing the `gmtime_r` of `backupName`. Just the
        // display text is then turned into local time.
        const std::time_t seconds = timegm(&fields);
        backup.time = WallTime(std::chrono::seconds(seconds));
        std::tm local{};
        localtime_r(&seconds, &local);
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        backup.timeText = text;
    } else {
        // -1 lets `mktime` work out whether daylight saving applied on that date.
        fields.tm_isdst = -1;
        backup.time = WallTime(std::chrono::seconds(std::mktime(&fields)));
        // The clock starts at offset 14, after "2026-12-16 at ". The display text is cut from the
        // name, as it is in local time already.
        auto clock = std::string(time.substr(14));
        std::replace(clock.begin(), clock.end(), '.', ':');
        backup.timeText = std::string(time.substr(0, 10)) + " " + clock;
    }
    if (!rest.empty()) {
        if (!rest.starts_with(" (") || !rest.ends_with(")"))
            return std::nullopt;
        // Drops " (" in front and ")" behind: " (2)" has four characters, so one is taken from
        // offset 2.
        const auto number = rest.substr(2, rest.size() - 3);
        // Six digits at most keep `stoi` within range, and refusing a leading zero leaves each
        // number one spelling.
        if (!isDigits(number) || number.size() > 6 || number.front() == '0')
            return std::nullopt;
        backup.sequence = std::stoi(std::string(number));
        // `backupName` writes no number for the first version, so "(1)" is not one of its names.
        if (backup.sequence < 2)
            return std::nullopt;
    }
    return backup;
}

std::optional<std::string> linkTarget(const Files& files, const std::string& path)
{
    std::string current = path;
    // The last round just checks that the 32nd link led to a plain file. A circle needs no record
    // of visited paths, as it uses up the rounds.
    for (int links = 0; links <= maxLinks; ++links) {
        const auto destination = files.destinationOfSymbolicLink(current);
        if (!destination)
            return current;
        // A relative destination belongs to the link just read, not to the first path:
        // "/a/config.json" leading to "../b/c.json" is joined as "/a/../b/c.json" before it is
        // standardized.
        current = FileURL::standardizedPath(
            destination->starts_with('/') ? *destination : joined(partsOf(current).folder, *destination));
    }
    return std::nullopt;
}

std::vector<Backup> backups(const Files& files, const std::string& configFile)
{
    std::vector<Backup> found;
    const auto file = contentFile(files, configFile);
    const auto names = files.contentsOfDirectory(backupsFolder(file));
    if (!names)
        return found;
    for (const auto& name : *names)
        if (auto backup = parseBackupName(file, name); backup && !files.isDirectory(backup->path))
            found.push_back(std::move(*backup));
    // The name settles ties of time and number, which arise when a local-time name and a UTC name
    // give the same instant.
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        if (a.time != b.time)
            return a.time > b.time;
        return a.sequence != b.sequence ? a.sequence > b.sequence : a.name > b.name;
    });
    return found;
}

FileResult keepCurrentVersion(Files& files, const std::string& configFile, const std::vector<std::uint8_t>* replacement)
{
    const auto file = contentFile(files, configFile);
    if (!files.exists(file))
        return FileResult::success();
    const auto bytes = bytesOf(files, file);
    // `bytesOf` drops the error, so the file is read a second time to get its description.
    if (!bytes)
        return FileResult::failed("the file as it is can't be read to keep a copy of it: "
            + files.read(file).error.value_or("unknown error"));
    if (replacement && *replacement == *bytes)
        return FileResult::success();
    auto kept = backups(files, file);
    // Every kept version is compared, not just the newest, so returning to older content adds no
    // duplicate. Comparing sizes first avoids reading files that cannot match.
    for (const auto& backup : kept) {
        if (files.fileSize(backup.path) != bytes->size())
            continue;
        if (const auto held = bytesOf(files, backup.path); held && *held == *bytes)
            return FileResult::success();
    }

    const auto folder = backupsFolder(file);
    if (auto made = files.createDirectories(folder); !made)
        return made;
    // A file without a readable date gets the clock's zero time. Its copy then sorts among the
    // oldest, which is why pruning must skip it by path.
    const auto date = files.modificationDate(file).value_or(WallTime{});
    // Numbered after every version of the same second, so that versions of one second keep the order of writing.
    int sequence = 1;
    // Writing the date into a name and reading it back cuts it to whole seconds. 23:14:05.7
    // becomes 23:14:05 and can equal the times read from other names.
    const auto first = parseBackupName(file, backupName(file, date, 1));
    for (const auto& backup : kept)
        if (first && backup.time == first->time)
            sequence = std::max(sequence, backup.sequence + 1);
    std::string path = joined(folder, backupName(file, date, sequence));
    // Steps past names that are taken by something `backups` does not list, such as a folder.
    while (files.exists(path))
        path = joined(folder, backupName(file, date, ++sequence));
    if (auto written = files.writeAtomically(path, *bytes); !written)
        return written;

    // Only versions beyond the limit go, and never the one just kept, whatever the dates of the others say; a failure
    // to delete one leaves an extra file, never a missing version.
    std::size_t left = 1;
    // The folder is listed again, newest first, so the oldest are reached last. The new copy is
    // already counted in `left`: of 22 versions including it, 19 others stay and 2 go.
    for (const auto& backup : backups(files, file)) {
        if (backup.path == path)
            continue;
        if (left < keptVersions)
            ++left;
        else
            (void)files.remove(backup.path);
    }
    return FileResult::success();
}

bool isConflictedCopyName(const std::string& configName, const std::string& name)
{
    const auto parts = partsOf(configName);
    if (name == configName || !name.ends_with(parts.extension) || !name.starts_with(parts.stem))
        return false;
    std::string_view rest(name);
    rest.remove_prefix(parts.stem.size());
    rest.remove_suffix(parts.extension.size());
    if (rest.starts_with(".sync-conflict-"))
        return rest.size() > std::string_view(".sync-conflict-").size();
    if (!rest.starts_with(' '))
        return false;
    rest.remove_prefix(1);
    // "config 2.json" counts, but "config 1.json" and "config 02.json" do not. In brackets any
    // number does, so "config (1).json" is a copy.
    if (isDigits(rest))
        return rest.front() != '0' && rest != "1";
    if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')')
        return false;
    const auto inside = rest.substr(1, rest.size() - 2);
    return isDigits(inside) || lowered(std::string(inside)).find("conflicted copy") != std::string::npos;
}

std::vector<std::string> conflictedCopies(const Files& files, const std::string& configFile)
{
    std::vector<std::string> found;
    const auto parts = partsOf(contentFile(files, configFile));
    const auto configName = parts.stem + parts.extension;
    const auto names = files.contentsOfDirectory(parts.folder);
    if (!names)
        return found;
    for (const auto& name : *names) {
        const auto path = joined(parts.folder, name);
        if (isConflictedCopyName(configName, name) && !files.isDirectory(path))
            found.push_back(path);
    }
    // The paths share one folder, so sorting them sorts by name.
    std::sort(found.begin(), found.end());
    return found;
}

Result<std::string, std::string> putAside(Files& files, const std::string& configFile, const std::string& path)
{
    const auto folder = backupsFolder(contentFile(files, configFile));
    if (auto made = files.createDirectories(folder); !made)
        return Result<std::string, std::string>::failed(*made.error);
    const auto parts = partsOf(path);
    std::string target = joined(folder, parts.stem + parts.extension);
    // When "config 2.json" is taken in the folder, the next names tried are "config 2 (2).json"
    // and "config 2 (3).json".
    for (int n = 2; files.exists(target); ++n)
        target = joined(folder, parts.stem + " (" + std::to_string(n) + ")" + parts.extension);
    // A conflicted copy's name has no time where `parseBackupName` looks for it, so `backups` does
    // not list the moved file and pruning leaves it alone.
    if (auto moved = files.move(path, target); !moved)
        return Result<std::string, std::string>::failed(*moved.error);
    return Result<std::string, std::string>::of(target);
}

} // namespace quarrow::Favorites
