#pragma once

#include "mac/MacDetector.h"
#include "support/DetectorFixture.h"

namespace quarrow::test {

/// The detector fixture with the macOS detector's two readings on its ports.
class MacDetectorFixture : public DetectorFixture {
protected:
    Detection::Result detect(Point p) { return MacDetector::detect(ports(), p); }

    /// Detects and resolves the folder, as the router does for a click that opens the panel.
    Detection::Result detectAndResolve(Point p)
    {
        auto result = detect(p);
        MacDetector::resolveFolder(ports(), result);
        return result;
    }
};

} // namespace quarrow::test
