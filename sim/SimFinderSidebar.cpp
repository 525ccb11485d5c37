/*
 * Answers sidebar reads from an in-memory map of lists, after checking a second map of failure
 * flags; one mutex guards both.
 */
#include "sim/SimFinderSidebar.h"

namespace quarrow::sim {

std::vector<std::optional<std::string>> SimFinderSidebar::items(FinderList list) const
{
    std::lock_guard guard(mutex);
    // The stored items stay untouched while the flag is set, so clearing it brings them back.
    if (const auto fails = failing.find(list); fails != failing.end() && fails->second)
        return {};
    const auto found = lists.find(list);
    return found == lists.end() ? std::vector<std::optional<std::string>>{} : found->second;
}

void SimFinderSidebar::setItems(FinderList list, std::vector<std::optional<std::string>> items)
{
    std::lock_guard guard(mutex);
    lists[list] = std::move(items);
}

void SimFinderSidebar::setListFails(FinderList list, bool fails)
{
    std::lock_guard guard(mutex);
    failing[list] = fails;
}

} // namespace quarrow::sim
