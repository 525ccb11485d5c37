#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// The shared lists behind Finder's sidebar.
enum class FinderList {
    /// The favorites section: folders the user put there.
    favoriteItems,
    /// The volumes shown under locations.
    favoriteVolumes,
};

/** Finder's sidebar lists, read only. Safe to use from any queue. */
class FinderSidebar {
public:
    virtual ~FinderSidebar() = default;
    /** The items of a list, in the list's order, each as the URL text it resolves to without asking the user and
        without mounting anything; an item that does not resolve is absent. A list that cannot be created or read
        gives an empty result. */
    virtual std::vector<std::optional<std::string>> items(FinderList list) const = 0;
};

} // namespace quarrow
