#pragma once

#include <functional>
#include <memory>

#include "favorites/FavoriteEntry.h"

namespace quarrow {

class ObservationToken;

/** The one place the favorites tree is read from and written to. Every edit reads `tree`, changes its own copy and
    hands the result to `save`. Used on the main queue only.

    The store announces every change of the tree, whoever made it: an edit saved through it, and a change it finds
    on its own (a file changed on disk, imported or restored). A save that leaves the tree as it was announces
    nothing. */
class FavoritesStore {
public:
    virtual ~FavoritesStore() = default;
    /// The current tree, as a copy the caller may change.
    virtual FavoriteTree tree() const = 0;
    /// Makes `tree` the current tree and stores it.
    virtual void save(FavoriteTree tree) = 0;

    /** Tells `observer` on the main queue after each change of the tree, until the token is dropped. A change made
        by a call that writes (`save`, and whatever else the store offers for writing) is told before that call
        returns; a change a read of `tree` comes across is told as a task of its own, after the read has returned,
        so an observer may read the tree again. */
    [[nodiscard]] virtual std::unique_ptr<ObservationToken> observeChanges(std::function<void()> observer) = 0;
};

} // namespace quarrow
