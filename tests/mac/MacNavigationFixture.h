#pragma once

#include <string>

#include "mac/MacNavigator.h"
#include "support/NavigationFixture.h"
#include "values/FileURL.h"

namespace quarrow::test {

/// The navigation fixture with the macOS navigator on its ports.
class MacNavigationFixture : public NavigationFixture {
protected:
    /// Navigates to a folder as the router does, then lets the applications answer what was posted.
    Duration goTo(const std::string& path, const Detection::Result& target)
    {
        auto took = onQueue([&] { navigator.navigateToFolder(FileURL::fromPath(path, true), target); });
        world.advance(seconds(1));
        return took;
    }

    Duration goTo(const Place& place, const Detection::Result& target)
    {
        auto took = onQueue([&] { navigator.navigateToPlace(place, target); });
        world.advance(seconds(1));
        return took;
    }

    MacNavigator navigator{detectorPorts(), world.events(), world.runtime().clock()};
};

} // namespace quarrow::test
