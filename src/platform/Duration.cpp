/*
 * Renders a nanosecond count as decimal seconds with integer arithmetic alone, so no digit is lost
 * to floating-point rounding.
 */
#include "platform/Duration.h"

#include <cstdint>
#include <cstdlib>

namespace quarrow {

std::string durationText(Duration d)
{
    const std::int64_t ns = d.count();
    const bool negative = ns < 0;
    // Negating in unsigned arithmetic keeps the most negative count from overflowing.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(ns) : std::uint64_t(ns);
    const std::uint64_t whole = magnitude / 1'000'000'000ULL;
    std::string fraction = std::to_string(magnitude % 1'000'000'000ULL);
    fraction.insert(0, 9 - fraction.size(), '0');
    while (fraction.size() > 1 && fraction.back() == '0')
        fraction.pop_back();
    return (negative ? "-" : "") + std::to_string(whole) + "." + fraction + " seconds";
}

} // namespace quarrow
