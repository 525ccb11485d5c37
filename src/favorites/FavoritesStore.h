#pragma once

#include "favorites/FavoriteEntry.h"

namespace quarrow {

/** The one place the favorites tree is read from and written to. Every edit reads `tree`, changes its own copy and
    hands the result to `save`. Used on the main queue only. */
class FavoritesStore {
public:
    virtual ~FavoritesStore() = default;
    /// The current tree, as a copy the caller may change.
    virtual FavoriteTree tree() const = 0;
    /// Makes `tree` the current tree and stores it.
    virtual void save(FavoriteTree tree) = 0;
};

} // namespace quarrow
