#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "favorites/FavoriteEntry.h"
#include "platform/PropertyList.h"

namespace quarrow {
class Localizer;
class UuidGenerator;
} // namespace quarrow

/** The two stored forms of the favorites: the configuration file's JSON and the entry array kept in the user
    defaults. Every reader takes untrusted input: it never throws, never recurses deeper than `maxGroupDepth`
    levels of groups, and drops what it cannot decode. */
namespace quarrow::Favorites {

/** The deepest level of groups that is read (the top level is level 1). Entries below it are left out, so a group
    on the last level reads as empty. */
inline constexpr std::size_t maxGroupDepth = 128;
/** JSON nesting deeper than this many arrays and objects is not read at all: such a file is unusable. It leaves
    room for every level of groups that is read, plus the file's own levels. */
inline constexpr std::size_t maxJsonDepth = 2 * maxGroupDepth + 4;

/// The name of a stored group that has none; translated.
inline constexpr const char* unnamedGroupName = "Group";

/// What a configuration file holds.
struct ParsedConfig {
    FavoriteTree tree;
    /** The settings object's values that can be kept in the user defaults: Booleans, numbers and texts, by key.
        Null, arrays and objects are left out. */
    PlistDict settings;
    /// Whether the file had a settings object with at least one key (of any value).
    bool hasSettings = false;
    /// Each entry, at any depth, that could not be decoded and was dropped: its type, id and path as the file gives
    /// them.
    std::vector<std::string> droppedEntries;
};

/** Reads a configuration file: JSON whose top level is an object with a "favorites" array of objects. Entries that
    cannot be decoded are dropped. A "settings" value that is not an object counts as an empty one; "app" and
    "version" are not looked at. Absent for anything else, including invalid UTF-8 and nesting deeper than
    `maxJsonDepth`. Entries without an id text get a fresh one; folder paths are read by `pathFromStored`. */
std::optional<ParsedConfig> parseConfig(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer);

/** The entries of a file offered for import: the "favorites" array of objects of a top-level object, or a top-level
    array of objects, decoded. Absent when there is no such list, when it is empty, or when none of its entries
    decodes. */
std::optional<FavoriteTree> importableEntries(
    std::span<const std::uint8_t> bytes, UuidGenerator& uuids, const Localizer& localizer);

/// The file's bytes, or why they could not be made.
struct EncodedConfig {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> error;
    explicit operator bool() const { return !error; }
};

/** The text a folder's path is stored as, in the file and in the defaults: the path itself when it is valid UTF-8 (or
    not absolute), else its percent-encoded file URL ("/Users/alex/caf\xE9" gives "file:///Users/alex/caf%E9"), so
    that the bytes of a name from another encoding survive. */
std::string storedPath(const std::string& path);

/** The path a stored text stands for: the decoded path of a "file:" URL without a host whose bytes are not valid
    UTF-8 (what `storedPath` makes); any other text as it is, so paths and URLs written by hand read as before. */
std::string pathFromStored(std::string text);

/** The configuration file for a tree and the settings: an object with "app" ("Quarrow"), "favorites", "settings"
    and "version" (1), pretty-printed with every object's keys in sorted order, and a final newline. Optional fields
    that are absent are left out. Folder paths are written by `storedPath`; other texts that are not valid UTF-8 are
    written with U+FFFD in place of the bad bytes.
    Fails, without throwing, when a setting holds a value JSON cannot carry: data, a date, a number that is not
    finite, or nesting deeper than `maxJsonDepth`. */
EncodedConfig encodeConfig(const FavoriteTree& tree, const PlistDict& settings);

/// The entry form kept in the user defaults: an array of dictionaries with the same keys as the file's entries, folder
/// paths written by `storedPath`.
PlistArray encodeEntries(const FavoriteTree& tree);

/// Decodes the entry form, folder paths read by `pathFromStored`; absent when `value` is not an array of dictionaries.
std::optional<FavoriteTree> decodeEntries(const PlistValue& value, UuidGenerator& uuids, const Localizer& localizer);

/// Whether `value` is an array whose every element is a dictionary (an empty array is one).
bool isArrayOfDictionaries(const PlistValue& value);

} // namespace quarrow::Favorites
