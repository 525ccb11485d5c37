/*
 * Runs a table of byte strings through `isValidUtf8`: well-formed sequences of one to four bytes
 * must pass, malformed ones and an embedded NUL must not.
 */
#include "platform/Utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(Utf8Test, OnlyTextTheBusCarriesIsValid)
{
    struct Row {
        const char* shows;
        // A `std::string`, so the NUL row can pass its length, 3, and keep the byte after the NUL.
        std::string text;
        bool isValid;
    };
    const Row rows[]{
        {"empty", "", true},
        {"ASCII with a newline", "/tmp/line\nbreak", true},
        {"two, three and four bytes", "ünïcødé 日本 😀", true},
        {"a Latin-1 name", "/tmp/caf\xE9", false},
        {"a lone continuation byte", "a\x80", false},
        {"a sequence cut short", "\xE6\x97", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"a surrogate half", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a NUL", std::string("a\0b", 3), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isValidUtf8(row.text), row.isValid) << row.shows;
}

} // namespace
} // namespace quarrow
