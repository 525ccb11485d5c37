#pragma once

#include <cstddef>

#include "favorites/FavoritesStore.h"
#include "platform/ChangeObservers.h"

namespace quarrow {

/** A favorites store that keeps the tree in memory only, and counts how often it was read and saved. Only saves
    change the tree, so every change is told inside the `save` that made it. */
class MemoryFavoritesStore final : public FavoritesStore {
public:
    explicit MemoryFavoritesStore(FavoriteTree initial = {});

    FavoriteTree tree() const override;
    void save(FavoriteTree tree) override;
    [[nodiscard]] std::unique_ptr<ObservationToken> observeChanges(std::function<void()> observer) override;

    /// The current tree, without copying it.
    const FavoriteTree& current() const { return entries; }
    /// How many times `save` was called.
    std::size_t saveCount() const { return saves; }
    /// How many times `tree` was called, that is how many copies of the tree were handed out.
    std::size_t readCount() const { return reads; }

private:
    FavoriteTree entries;
    std::size_t saves = 0;
    mutable std::size_t reads = 0;
    ChangeObservers observers;
};

} // namespace quarrow
