/*
 * Joins the entries into one text and sorts its positions, so that lookups can binary-search them.
 */
#include "panel/SubstringIndex.h"

namespace quarrow {

void SubstringIndex::add(std::string_view entry)
{
    const auto entryNumber = std::uint32_t(starts.size());
    starts.push_back(std::uint32_t(text.size()));
    text += entry;
    ends.push_back(std::uint32_t(text.size()));
    // One number per byte of the entry, so an empty entry adds none yet still uses up a number.
    entryOf.insert(entryOf.end(), entry.size(), entryNumber);
}

void SubstringIndex::build()
{
    suffixes.resize(text.size());
    for (std::uint32_t position = 0; position < suffixes.size(); ++position)
        suffixes[position] = position;
    std::sort(
        suffixes.begin(), suffixes.end(), [&](std::uint32_t a, std::uint32_t b) { return suffix(a) < suffix(b); });
}

} // namespace quarrow
