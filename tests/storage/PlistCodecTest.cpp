/*
 * Checks writePlist and readPlist, both against each other and against input built by hand. The
 * parameterized tests send values through the writer and back for XML and binary alike. The
 * remaining tests cover binary dates, XML in a foreign layout, and bytes the writer would not
 * produce, such as cycles, shared objects and excessive nesting; the helpers assemble these byte
 * by byte. A refusal shows as an empty result from the reader and as an empty byte vector from the
 * writer.
 */
#include "storage/PlistCodec.h"

#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The two parts are simply added, so micros may be negative: plistEpoch with -250000 is a quarter
// second before 2001, and plistEpoch - 2 with 500000 is one and a half seconds before it.
WallTime unixTime(std::int64_t seconds, std::int64_t micros = 0)
{
    return WallTime(std::chrono::seconds(seconds) + std::chrono::microseconds(micros));
}

/// Seconds from the Unix epoch to 2001-01-01, where property-list dates count from.
constexpr std::int64_t plistEpoch = 978307200;

// One dictionary that covers the value types and their edges. It holds true next to 1 and 1 next
// to 1.0, which a codec could confuse, both ends of the 64-bit range, empty text and data, and
// text with two-, three- and four-byte UTF-8 sequences as well as characters XML must escape. The
// date is a whole second, because XML dates carry no fraction.
PlistDict everyType()
{
    PlistData allBytes;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        allBytes.bytes.push_back(std::uint8_t(b));
    return {
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"one", 1},
        {"negative", -42},
        {"lowest", std::numeric_limits<std::int64_t>::min()},
        {"highest", std::numeric_limits<std::int64_t>::max()},
        {"real", 0.1},
        {"realOne", 1.0},
        {"tinyReal", -2.5e-300},
        {"text", "Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80 <&> \"quoted\""},
        {"emptyText", ""},
        {"data", allBytes},
        {"emptyData", PlistData{}},
        {"date", PlistDate{unixTime(1700000000)}},
        {"array", PlistArray{1, "two", PlistArray{}, PlistDict{}}},
        {"dict", PlistDict{{"nested", PlistDict{{"deeper", PlistArray{true, 2.5}}}}}},
    };
}

// The depth counts the innermost empty array, so 1 gives [] and 3 gives [[[]]]. The loop starts at
// 1 for that reason, and each pass wraps the value once more.
PlistValue nestedArrays(std::size_t depth)
{
    PlistValue value = PlistArray{};
    for (std::size_t i = 1; i < depth; ++i) {
        PlistArray outer;
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

/** A binary property list with 4-byte offsets and references, from encoded objects; object 0 is the root. */
std::vector<std::uint8_t> binaryPlist(const std::vector<std::vector<std::uint8_t>>& objects)
{
    // Appends the lowest `width` bytes of the value, most significant first: 258 with width 4
    // becomes 00 00 01 02.
    auto bigEndian = [](std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out.push_back(std::uint8_t(value >> (8 * i)));
    };
    auto out = bytesOf("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        // Taken before the object is appended, so it is the object's start counted from the first
        // byte of the list. The first is 8, the length of the header.
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    // Noted before the table is appended, since the trailer has to say where the table begins.
    const std::uint64_t table = out.size();
    for (auto offset : offsets)
        bigEndian(out, offset, 4);
    // The trailer is 32 bytes that a reader locates from the end: six zeros, the offset size, the
    // reference size, then the object count, the root's index and the table's position at eight
    // bytes each.
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    out.push_back(4);
    bigEndian(out, objects.size(), 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

/// An array object referring to `refs` (at most 14).
std::vector<std::uint8_t> arrayObject(std::initializer_list<std::uint32_t> refs)
{
    // The low half of the marker byte holds the count, and 15 there means that the count follows
    // separately, hence the limit. One reference to object 7 gives A1 00 00 00 07; the four bytes
    // must match the reference size in the trailer of binaryPlist.
    std::vector<std::uint8_t> out{std::uint8_t(0xA0 | refs.size())};
    for (auto ref : refs)
        for (int i = 3; i >= 0; --i)
            out.push_back(std::uint8_t(ref >> (8 * i)));
    return out;
}

/// A dictionary object with one entry.
std::vector<std::uint8_t> dictObject(std::uint32_t key, std::uint32_t value)
{
    // The marker for a dictionary with a count of one. The key's reference comes before the
    // value's.
    std::vector<std::uint8_t> out{0xD1};
    for (auto ref : {key, value})
        for (int i = 3; i >= 0; --i)
            out.push_back(std::uint8_t(ref >> (8 * i)));
    return out;
}

/// `depth` arrays, each holding the next.
std::vector<std::uint8_t> nestedBinaryArrays(std::uint32_t depth)
{
    std::vector<std::vector<std::uint8_t>> objects;
    // Object i refers to object i + 1, and the last one is empty: depth 3 gives 0 to 1 to 2.
    // Writing i + 1 < depth avoids the wraparound that depth - 1 would have at zero.
    for (std::uint32_t i = 0; i + 1 < depth; ++i)
        objects.push_back(arrayObject({i + 1}));
    objects.push_back(arrayObject({}));
    return binaryPlist(objects);
}

std::string nestedXmlArrays(std::size_t depth)
{
    std::string text = "<plist>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</plist>";
}

class PlistFormats : public ::testing::TestWithParam<PlistFormat> { };

TEST_P(PlistFormats, RoundTripsEveryValueType)
{
    const PlistValue original = everyType();
    const auto bytes = writePlist(original, GetParam());
    ASSERT_FALSE(bytes.empty());
    const auto back = readPlist(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original) << describe(*back);
}

TEST_P(PlistFormats, KeepsBooleansApartFromNumbers)
{
    const auto back = readPlist(writePlist(PlistDict{{"flag", true}, {"one", 1}, {"real", 1.0}}, GetParam()));
    ASSERT_TRUE(back && back->isDict());
    const auto& dict = *back->asDict();
    EXPECT_TRUE(dict.at("flag").isBool());
    EXPECT_TRUE(dict.at("one").isInteger());
    EXPECT_TRUE(dict.at("real").isReal());
    // Equality has to tell true from 1 as well, otherwise the round-trip test could not notice a
    // boolean turned into a number.
    EXPECT_NE(dict.at("flag"), PlistValue(1));
}

TEST_P(PlistFormats, NestingLimitHoldsForWritingAndReading)
{
    const auto deepest = writePlist(nestedArrays(maxPlistDepth), GetParam());
    ASSERT_FALSE(deepest.empty());
    EXPECT_EQ(readPlist(deepest), nestedArrays(maxPlistDepth));
    // The writer refuses one level more by returning no bytes, so lists that are too deep for the
    // reader are built by hand in RefusesWhatItCannotReadSafely.
    EXPECT_TRUE(writePlist(nestedArrays(maxPlistDepth + 1), GetParam()).empty());
}

TEST_P(PlistFormats, TextThatIsNotUtf8IsRepairedSoTheListStaysReadable)
{
    const PlistValue written = PlistDict{{"bad\x9akey", "caf\xe9 \xed\xa0\x80!"}, {"good", "\xc3\xa9"}};
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD (ef bf bd). The stray 9a
    // and the cut-off e9 give one each, and the encoded surrogate ed a0 80 gives three. Valid text
    // next to them stays as it is.
    const PlistValue repaired = PlistDict{
        {"bad\xef\xbf\xbdkey", "caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!"}, {"good", "\xc3\xa9"}};
    EXPECT_EQ(readPlist(writePlist(written, GetParam())), repaired);
}

// The prefix is left empty, and the generator replaces the numeric suffix with the format's name,
// so a test reads as PlistFormats.RoundTripsEveryValueType/xml.
INSTANTIATE_TEST_SUITE_P(, PlistFormats, ::testing::Values(PlistFormat::xml, PlistFormat::binary),
    [](const auto& info) { return info.param == PlistFormat::xml ? "xml" : "binary"; });

TEST(PlistCodec, BinaryDatesKeepMicrosecondsOnBothSidesOfTheEpochs)
{
    struct Case {
        const char* name;
        WallTime written;
        WallTime read;
    };
    const std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    // Binary dates are floating-point seconds from 2001, so earlier times are negative and test
    // the rounding on that side. The 999 nanoseconds would round up to a microsecond but must be
    // cut off. The last case, in the year 2100, comes back as 2001 plus the largest 32-bit count
    // of seconds.
    const Case cases[] = {
        {"after 2001 with microseconds", unixTime(1700000000, 123456), unixTime(1700000000, 123456)},
        {"a quarter second before 2001", unixTime(plistEpoch, -250000), unixTime(plistEpoch, -250000)},
        {"before 2001 with a fraction", unixTime(plistEpoch - 2, 500000), unixTime(plistEpoch - 2, 500000)},
        {"before 1970", unixTime(-14182940, 1), unixTime(-14182940, 1)},
        {"below a microsecond is dropped", unixTime(1700000000) + std::chrono::nanoseconds(999), unixTime(1700000000)},
        {"beyond 2069 is clamped", unixTime(4102444800), unixTime(plistEpoch + int32Max)},
    };
    for (const auto& c : cases) {
        const auto back = readPlist(writePlist(PlistDate{c.written}, PlistFormat::binary));
        ASSERT_TRUE(back && back->isDate()) << c.name;
        EXPECT_EQ(back->asDate()->time, c.read) << c.name;
    }
}

TEST(PlistCodec, ReadsXmlAsOtherProgramsWriteIt)
{
    const auto xml = bytesOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- written by hand -->
<dict>
	<key>flag</key><true/>
	<key>count</key><integer>-7</integer>
	<key>when</key><date>2001-01-01T00:01:00Z</date>
	<key>blob</key><data>AAEC</data>
	<key>list</key><array><string>a &amp; b</string><real>2.5</real></array>
</dict>
</plist>)");
    // The comment and the whitespace between elements add nothing. AAEC is base64 for the bytes 0,
    // 1 and 2, the date is 60 seconds past the 2001 epoch, and &amp; is decoded.
    const PlistValue expected = PlistDict{
        {"flag", true},
        {"count", -7},
        {"when", PlistDate{unixTime(plistEpoch + 60)}},
        {"blob", PlistData{{0, 1, 2}}},
        {"list", PlistArray{"a & b", 2.5}},
    };
    EXPECT_EQ(readPlist(xml), expected);
}

TEST(PlistCodec, UnsignedIntegersBeyondTheSignedRangeClampToTheLargest)
{
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t expected;
    };
    // The marker's low half is a power of two for the length, so 4 means 16 bytes. Eight zero
    // bytes and eight FF bytes make 2^64 - 1, which is above the signed range and must clamp
    // instead of turning into -1.
    std::vector<std::uint8_t> sixteenByteMax{0x14};
    sixteenByteMax.insert(sixteenByteMax.end(), 8, 0x00);
    sixteenByteMax.insert(sixteenByteMax.end(), 8, 0xFF);
    const Case cases[] = {
        {"minus one", bytesOf("<plist><integer>-1</integer></plist>"), -1},
        {"the lowest", bytesOf("<plist><integer>-9223372036854775808</integer></plist>"), lowest},
        {"the highest", bytesOf("<plist><integer>9223372036854775807</integer></plist>"), highest},
        {"one past the highest", bytesOf("<plist><integer>9223372036854775808</integer></plist>"), highest},
        {"the largest unsigned", bytesOf("<plist><integer>18446744073709551615</integer></plist>"), highest},
        {"a 16-byte binary integer", binaryPlist({sixteenByteMax}), highest},
    };
    for (const auto& c : cases) {
        const auto value = readPlist(c.bytes);
        ASSERT_TRUE(value && value->isInteger()) << c.name;
        EXPECT_EQ(*value->asInteger(), c.expected) << c.name;
    }
}

TEST(PlistCodec, RefusesWhatItCannotReadSafely)
{
    std::vector<std::vector<std::uint8_t>> exponential;
    for (std::uint32_t i = 0; i < 40; ++i)
        exponential.push_back(arrayObject({i + 1, i + 1}));
    exponential.push_back({0x09});
    const auto valid = writePlist(PlistDict{{"a", PlistArray{1, 2}}}, PlistFormat::binary);
    // Losing the last 10 bytes cuts into the trailer, so the last 32 bytes no longer line up with
    // its fields.
    const auto truncated = std::vector<std::uint8_t>(valid.begin(), valid.end() - 10);
    std::string commentHidesClosings = "<plist>";
    for (int i = 0; i < 600; ++i)
        commentHidesClosings += "<array><!-- </array> -->";
    // The spaces fill as many bytes as 600 closing tags of 8 characters would, yet close nothing.
    commentHidesClosings += std::string(600 * 8, ' ') + "</plist>";

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Some inputs depend on exact bytes. The UTF-16 key has the marker 62, meaning two units, 'a'
    // and NUL; 10 05 is the integer 5 used as a key; and the XML with a NUL passes its length of
    // 49, since a plain literal would end at the NUL. The very deep lists must be refused without
    // using up the call stack.
    const Case cases[] = {
        {"nothing", {}},
        {"plain text", bytesOf("defaults are not here")},
        {"a truncated binary list", truncated},
        {"a UID", binaryPlist({{0x80, 0x05}})},
        {"a reference past the last object", binaryPlist({arrayObject({7})})},
        {"a cycle", binaryPlist({arrayObject({1}), arrayObject({0})})},
        {"a UTF-16 dictionary key holding a NUL", binaryPlist({dictObject(1, 2), {0x62, 0, 'a', 0, 0}, {0x09}})},
        {"a dictionary key that is not text", binaryPlist({dictObject(1, 2), {0x10, 0x05}, {0x09}})},
        {"XML holding a NUL", bytesOf(std::string_view("<plist><dict><key>a\0b</key><true/></dict></plist>", 49))},
        {"shared objects standing for 2^40 values", binaryPlist(exponential)},
        {"binary arrays one level too deep", nestedBinaryArrays(maxPlistDepth + 1)},
        {"binary arrays far too deep for a recursive parser", nestedBinaryArrays(200'000)},
        {"XML arrays one level too deep", bytesOf(nestedXmlArrays(maxPlistDepth + 1))},
        {"XML arrays far too deep for a recursive free", bytesOf(nestedXmlArrays(1'000'000))},
        {"closings hidden in comments", bytesOf(commentHidesClosings)},
        {"a tag inside a tag", bytesOf("<plist><array <array>></array></plist>")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readPlist(c.bytes)) << c.name;
}

TEST(PlistCodec, ReadsSharedObjectsAsCopies)
{
    // Object 0 names object 1 twice, and object 1 holds object 2, which is true. Reuse alone is no
    // cycle, so a reader that refused any object it had met before would wrongly reject this list.
    const auto bytes = binaryPlist({arrayObject({1, 1}), arrayObject({2}), {0x09}});
    EXPECT_EQ(readPlist(bytes), PlistValue(PlistArray{PlistArray{true}, PlistArray{true}}));
}

} // namespace
} // namespace quarrow::test
