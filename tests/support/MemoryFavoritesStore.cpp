/*
 * Hands out copies of one tree and replaces it whole on save, counting both kinds of call.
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
    entries = std::move(tree);
    ++saves;
}

} // namespace quarrow
