#pragma once

#include <map>
#include <mutex>

#include "platform/FinderSidebar.h"

namespace quarrow::sim {

/** Finder's sidebar lists on the simulated Mac, with a control surface to fill them and to make a list unreadable.
    Both lists start empty. */
class SimFinderSidebar final : public FinderSidebar {
public:
    std::vector<std::optional<std::string>> items(FinderList list) const override;

    // Control surface.
    /// Replaces a list's items; an absent item is one that does not resolve.
    void setItems(FinderList list, std::vector<std::optional<std::string>> items);
    /// While set, the list cannot be created and reads as empty.
    void setListFails(FinderList list, bool fails);

private:
    mutable std::mutex mutex;
    std::map<FinderList, std::vector<std::optional<std::string>>> lists;
    std::map<FinderList, bool> failing;
};

} // namespace quarrow::sim
