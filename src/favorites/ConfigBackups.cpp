/*
 * Keeps dated copies of a configuration file in a folder beside it, and finds and moves away the
 * copies that sync services leave next to the file. A copy's time and number are recorded only in
 * its file name, so `backupName` and `parseBackupName` have to stay exact inverses. `backups`
 * lists the folder by parsing names, and `keepCurrentVersion` uses that list to skip duplicates,
 * pick the next number and delete the oldest. Nothing is remembered between calls: the folder is
 * read afresh through `Files`.
 */
#include "favorites/ConfigBackups.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace quarrow::Favorites {

namespace {

struct NameParts {
    std::string folder;
    std::string stem;
    /// With its dot; empty when the name has none.
    std::string extension;
};

// Splits at the last slash, then at the last dot of the name: "/etc/config.json" gives "/etc",
// "config" and ".json". A bare name gets the folder ".", a file in the root gets "/". A name whose
// only dot comes first, such as ".config", is all stem, so text added after the stem still follows
// the whole name.
NameParts partsOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    NameParts parts;
    parts.folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; joining it like other folders would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Whether `text` has the form of "2026-12-16 at 23.14.05".
bool isTimeText(std::string_view text)
{
    // Each '0' stands for a digit, and the other characters must match as they are. Only the shape
    // is checked, not whether the date exists.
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
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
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
    // `to_time_t` takes time points in the system clock's own duration, which `WallTime` need not
    // have.
    const std::time_t seconds
        = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // With a four-digit year this gives the 22 characters `parseBackupName` expects. When clocks
    // go back, two moments an hour apart give the same text; the sequence number then tells them
    // apart.
    std::strftime(text, sizeof text, "%Y-%m-%d at %H.%M.%S", &local);
    auto name = parts.stem + " " + text;
    if (sequence > 1)
        name += " (" + std::to_string(sequence) + ")";
    return name + parts.extension;
}

std::optional<Backup> parseBackupName(const std::string& configFile, const std::string& name)
{
    const auto parts = partsOf(configFile);
    const auto& extension = parts.extension;
    if (!name.starts_with(parts.stem + " ") || !name.ends_with(extension))
        return std::nullopt;
    std::string_view rest(name);
    rest.remove_prefix(parts.stem.size() + 1);
    rest.remove_suffix(extension.size());
    // Ten characters of date, four of " at " and eight of clock.
    constexpr std::size_t timeLength = 22;
    if (rest.size() < timeLength || !isTimeText(rest.substr(0, timeLength)))
        return std::nullopt;
    Backup backup;
    backup.name = name;
    backup.path = joined(backupsFolder(configFile), name);
    const auto time = rest.substr(0, timeLength);
    // The clock starts at offset 14, after the date and " at "; "23.14.05" becomes "23:14:05".
    auto clock = std::string(time.substr(14));
    std::replace(clock.begin(), clock.end(), '.', ':');
    backup.timeText = std::string(time.substr(0, 10)) + " " + clock;
    rest.remove_prefix(timeLength);
    if (!rest.empty()) {
        if (!rest.starts_with(" (") || !rest.ends_with(")"))
            return std::nullopt;
        // Drops the leading " (" and the closing ")": " (12)" has five characters, so two are
        // taken from offset 2.
        const auto number = rest.substr(2, rest.size() - 3);
        // Six digits at most keep `stoi` within the range of `int`. A leading zero, and a number
        // below 2 further down, are refused because `backupName` writes neither, so each version
        // has just one valid name.
        if (!isDigits(number) || number.size() > 6 || number.front() == '0')
            return std::nullopt;
        backup.sequence = std::stoi(std::string(number));
        if (backup.sequence < 2)
            return std::nullopt;
    }
    return backup;
}

std::vector<Backup> backups(const Files& files, const std::string& configFile)
{
    std::vector<Backup> found;
    const auto names = files.contentsOfDirectory(backupsFolder(configFile));
    if (!names)
        return found;
    for (const auto& name : *names)
        if (auto backup = parseBackupName(configFile, name); backup && !files.isDirectory(backup->path))
            found.push_back(std::move(*backup));
    // The time text has fixed-width fields from year to second, so comparing it as text compares
    // the times. Sequences compare as numbers, which puts (10) ahead of (9); plain name order
    // would not.
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        return a.timeText != b.timeText ? a.timeText > b.timeText : a.sequence > b.sequence;
    });
    return found;
}

FileResult keepCurrentVersion(Files& files, const std::string& configFile, const std::vector<std::uint8_t>* replacement)
{
    if (!files.exists(configFile))
        return FileResult::success();
    const auto bytes = bytesOf(files, configFile);
    // `bytesOf` drops the error, so the file is read once more to get its description.
    if (!bytes)
        return FileResult::failed("the file as it is can't be read to keep a copy of it: "
            + files.read(configFile).error.value_or("unknown error"));
    if (replacement && *replacement == *bytes)
        return FileResult::success();
    auto kept = backups(files, configFile);
    // Looks through all kept versions, not just the newest, so going back to older contents adds
    // no second copy. The size is compared first to avoid reading files that cannot match.
    for (const auto& backup : kept) {
        if (files.fileSize(backup.path) != bytes->size())
            continue;
        if (const auto held = bytesOf(files, backup.path); held && *held == *bytes)
            return FileResult::success();
    }

    const auto folder = backupsFolder(configFile);
    if (auto made = files.createDirectories(folder); !made)
        return made;
    const auto date = files.modificationDate(configFile).value_or(WallTime{});
    // Numbered after every version of the same second, so that the order of the names stays the order of writing.
    int sequence = 1;
    // The date goes through the name and back so that it has the same form as the `timeText` of
    // the kept versions. With 1 and 3 kept for that second, the new version becomes 4, although 2
    // is free.
    const auto first = parseBackupName(configFile, backupName(configFile, date, 1));
    for (const auto& backup : kept)
        if (first && backup.timeText == first->timeText)
            sequence = std::max(sequence, backup.sequence + 1);
    std::string path = joined(folder, backupName(configFile, date, sequence));
    // Catches a taken name that `backups` does not list, such as a directory.
    while (files.exists(path))
        path = joined(folder, backupName(configFile, date, ++sequence));
    if (auto written = files.writeAtomically(path, *bytes); !written)
        return written;

    // Only versions beyond the limit go; a failure to delete one leaves an extra file, never a missing version.
    kept = backups(files, configFile);
    // `kept` was listed again after the write, so the new file counts too. The list runs newest
    // first: with 21 versions only index 20, the oldest, is deleted.
    for (std::size_t i = keptVersions; i < kept.size(); ++i)
        (void)files.remove(kept[i].path);
    return FileResult::success();
}

// Strips the stem and the extension and judges what is left between them: for "config (1).json"
// that is " (1)".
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
    // "config 2.json" counts, "config 1.json" and "config 02.json" do not. A kept version leaves
    // "2026-12-16 at 23.14.05" here, which is neither all digits nor in parentheses, so it is not
    // taken for a copy.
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
    const auto parts = partsOf(configFile);
    // The directory listing gives bare names, so the configuration file's own name is needed
    // without its folder.
    const auto configName = parts.stem + parts.extension;
    const auto names = files.contentsOfDirectory(parts.folder);
    if (!names)
        return found;
    for (const auto& name : *names) {
        const auto path = joined(parts.folder, name);
        if (isConflictedCopyName(configName, name) && !files.isDirectory(path))
            found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

Result<std::string, std::string> putAside(Files& files, const std::string& configFile, const std::string& path)
{
    const auto folder = backupsFolder(configFile);
    if (auto made = files.createDirectories(folder); !made)
        return Result<std::string, std::string>::failed(*made.error);
    const auto parts = partsOf(path);
    std::string target = joined(folder, parts.stem + parts.extension);
    // A second "config 2.json" becomes "config 2 (2).json". Such names do not parse as backups, so
    // they take no place among the kept versions and are not deleted with the old ones.
    for (int n = 2; files.exists(target); ++n)
        target = joined(folder, parts.stem + " (" + std::to_string(n) + ")" + parts.extension);
    if (auto moved = files.move(path, target); !moved)
        return Result<std::string, std::string>::failed(*moved.error);
    return Result<std::string, std::string>::of(target);
}

} // namespace quarrow::Favorites
