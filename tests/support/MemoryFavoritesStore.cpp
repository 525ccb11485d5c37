/*
 * Holds the favorites tree in a member and notifies observers of saves that alter it.
 */
#include "support/MemoryFavoritesStore.h"

namespace quarrow {

MemoryFavoritesStore::MemoryFavoritesStore(FavoriteTree initial)
    : entries(std::move(initial))
{
}

FavoriteTree MemoryFavoritesStore::tree() const
{
    ++reads;
    return entries;
}

void MemoryFavoritesStore::save(FavoriteTree tree)
{
    // Compared before the move below takes the contents of `tree`; saving an equal tree still
    // counts.
    const bool isChange = !(tree == entries);
    entries = std::move(tree);
    ++saves;
    if (isChange)
        observers.notify();
}

std::unique_ptr<ObservationToken> MemoryFavoritesStore::observeChanges(std::function<void()> observer)
{
    return observers.add(std::move(observer));
}

} // namespace quarrow
