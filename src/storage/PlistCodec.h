#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <plist/plist.h>

#include "platform/PropertyList.h"

namespace quarrow {

/// Arrays and dictionaries nested deeper than this are refused when reading and when writing.
inline constexpr std::size_t maxPlistDepth = 512;

/// The most values a binary property list may stand for when each shared object is counted at every use.
inline constexpr std::size_t maxPlistValues = std::size_t(1) << 20;

enum class PlistFormat { xml, binary };

/** Reads a binary ("bplist00") or XML property list.

    Absent when the bytes are not a property list, nest arrays and dictionaries deeper than `maxPlistDepth`, stand
    for more than `maxPlistValues` values, or hold a type a PlistValue cannot carry (UIDs). Never recurses deeper
    than the nesting limit, whatever the input, and frees everything it allocates.

    Integers stored as unsigned values above INT64_MAX read as INT64_MAX. Dates are rounded to the microsecond and
    clamped to what a WallTime holds (about the years 1678 to 2261); a date that is not a number makes the whole
    list unreadable. */
std::optional<PlistValue> readPlist(std::span<const std::uint8_t> bytes);

/** Encodes `value` as a property list; empty when it nests deeper than `maxPlistDepth`.

    What the encoding cannot keep: text ends at its first NUL, and each byte of it that is not part of valid UTF-8
    is written as U+FFFD (in keys too), so the list always reads back; XML drops control characters other than tab, line
    feed and carriage return; dates keep microseconds in binary but whole seconds in XML, and are clamped to
    within 2^31 seconds of 2001-01-01 (the years 1933 to 2069). */
std::vector<std::uint8_t> writePlist(const PlistValue& value, PlistFormat format);

/// Converts a libplist tree, under the rules of `readPlist`. Never takes ownership of `node`.
std::optional<PlistValue> fromLibplist(plist_t node);

/// A new libplist tree for `value`, which the caller frees with plist_free; null when it nests too deeply.
plist_t toLibplist(const PlistValue& value);

} // namespace quarrow
