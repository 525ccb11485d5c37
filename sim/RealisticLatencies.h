#pragma once

#include "platform/Duration.h"

/** How long a real Mac commonly takes for what the program waits on: the usual value, and the range seen from a
    quick machine to a busy one. The scenario profile `realistic` sets the usual values; property tests draw from the
    ranges. */
namespace quarrow::sim::realistic {

struct Range {
    Duration low;
    Duration usual;
    Duration high;
};

/// A Finder script, from sending to its answer.
inline constexpr Range finderScript{seconds(0.03), seconds(0.12), seconds(0.6)};
/// An application brought to the front by another process.
inline constexpr Range activation{seconds(0.02), seconds(0.08), seconds(0.3)};
/// A dialog's or window's Go-to sheet, from its shortcut to a focused field.
inline constexpr Range goToSheet{seconds(0.05), seconds(0.2), seconds(0.6)};
/// A Maya file dialog refusing a path it cannot show.
inline constexpr Range mayaReject{seconds(0.05), seconds(0.2), seconds(0.5)};
/// One accessibility call to another application.
inline constexpr Range accessibility{seconds(0), seconds(0.004), seconds(0.1)};

} // namespace quarrow::sim::realistic
