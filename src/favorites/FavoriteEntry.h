#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarrow {

class FolderInfoContext;

/** A folder entry: a real folder (a normalized absolute path) or a special place (its "quarrow:" URL text). */
struct Favorite {
    std::string id;
    std::string path;
    /// The name chosen by the user; absent means the default name is shown.
    std::optional<std::string> customName;
    /// The system symbol of the icon; absent means the default icon.
    std::optional<std::string> symbol;
    /// The colour name of the icon; absent means no colour.
    std::optional<std::string> tint;

    /** The name shown when there is no custom name: a place's title for a place URL, else the folder's display
        name. */
    std::string defaultName(FolderInfoContext& folders) const;
    /// The custom name exactly as stored when there is one, else `defaultName`.
    std::string displayName(FolderInfoContext& folders) const;

    friend bool operator==(const Favorite&, const Favorite&) = default;
};

/// A separator line between entries; it has nothing but its id.
struct FavoriteSeparator {
    std::string id;

    friend bool operator==(const FavoriteSeparator&, const FavoriteSeparator&) = default;
};

struct FavoriteEntry;

/// A named group of entries, which may nest.
struct FavoriteGroup {
    std::string id;
    /// Always present; shown as the group's name.
    std::string name;
    std::vector<FavoriteEntry> children;
    std::optional<std::string> symbol;
    std::optional<std::string> tint;

    friend bool operator==(const FavoriteGroup&, const FavoriteGroup&);
};

/** One entry of the favorites tree: a folder, a separator or a group. Every entry has an id. */
struct FavoriteEntry {
    std::variant<Favorite, FavoriteSeparator, FavoriteGroup> value;

    static FavoriteEntry folder(Favorite favorite) { return {std::move(favorite)}; }
    static FavoriteEntry separator(std::string id) { return {FavoriteSeparator{std::move(id)}}; }
    static FavoriteEntry group(FavoriteGroup group) { return {std::move(group)}; }

    const std::string& id() const;

    bool isFolder() const { return std::holds_alternative<Favorite>(value); }
    bool isSeparator() const { return std::holds_alternative<FavoriteSeparator>(value); }
    bool isGroup() const { return std::holds_alternative<FavoriteGroup>(value); }

    /// The folder this entry carries, or null.
    Favorite* asFolder() { return std::get_if<Favorite>(&value); }
    const Favorite* asFolder() const { return std::get_if<Favorite>(&value); }
    /// The group this entry carries, or null.
    FavoriteGroup* asGroup() { return std::get_if<FavoriteGroup>(&value); }
    const FavoriteGroup* asGroup() const { return std::get_if<FavoriteGroup>(&value); }

    friend bool operator==(const FavoriteEntry&, const FavoriteEntry&) = default;
};

/// The favorites: the top-level list of entries, in order.
using FavoriteTree = std::vector<FavoriteEntry>;

} // namespace quarrow
