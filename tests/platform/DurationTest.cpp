/*
 * Checks durationText on a table of values: output is in seconds whatever the unit given, trailing
 * zeros are trimmed down to one decimal, and a minus sign is kept.
 */
#include "platform/Duration.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(DurationText, SecondsWithTrimmedDecimals)
{
    struct Case {
        const char* name;
        Duration duration;
        const char* text;
    };
    // A bare Duration count is in nanoseconds, so 12'345'678 prints as 0.012345678.
    const Case cases[] = {
        {"half a second", seconds(0.5), "0.5 seconds"},
        {"whole seconds keep one decimal", std::chrono::seconds(2), "2.0 seconds"},
        {"zero", Duration::zero(), "0.0 seconds"},
        {"nanosecond precision", Duration(12'345'678), "0.012345678 seconds"},
        {"minutes are seconds", std::chrono::minutes(2), "120.0 seconds"},
        {"negative", -seconds(0.25), "-0.25 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.duration), c.text) << c.name;
}

} // namespace
} // namespace quarrow
