/*
 * Checks lookups from name to address and back, and the test that tells address literals from
 * names. numericAddresses narrows its answer to the family asked for, while hostName accepts
 * nothing but a literal. Input that cannot be answered comes back as an empty list or as nullopt.
 */
#include "host/RealNameResolution.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

// Only "localhost" and numeric addresses: these tests must never reach the network.

namespace quarrow {
namespace {

TEST(RealNameResolution, LocalhostResolvesToTheLoopbackAddressAndBack)
{
    auto names = makeRealNameResolution();
    const auto addresses = names->numericAddresses("localhost", AddressFamily::ipv4);
    // The system may list further addresses for localhost, so the test looks for this one instead
    // of comparing the whole list.
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
    EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), addresses.size()) << "no repeats";
    for (const auto& address : addresses)
        EXPECT_TRUE(names->isNumericAddress(address)) << address;

    EXPECT_EQ(names->hostName("127.0.0.1"), "localhost");
}

TEST(RealNameResolution, NumericAddressesAnswerThemselvesInTheirOwnFamilyOnly)
{
    auto names = makeRealNameResolution();
    struct Case {
        const char* host;
        AddressFamily family;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"192.0.2.7", AddressFamily::ipv4, {"192.0.2.7"}},
        {"192.0.2.7", AddressFamily::any, {"192.0.2.7"}},
        {"192.0.2.7", AddressFamily::ipv6, {}},
        {"2001:db8::7", AddressFamily::ipv6, {"2001:db8::7"}},
        {"2001:db8::7", AddressFamily::ipv4, {}},
        {"", AddressFamily::any, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names->numericAddresses(c.host, c.family), c.expected) << c.host;
    // The length of 10 keeps the NUL and what follows it; cut at the NUL, the question would be
    // about "local" instead.
    EXPECT_TRUE(names->numericAddresses(std::string("local\0host", 10), AddressFamily::any).empty());
}

TEST(RealNameResolution, OnlyAddressLiteralsCountAsNumericAndHaveNames)
{
    auto names = makeRealNameResolution();
    for (const char* text : {"127.0.0.1", "::1", "fe80::1", "2001:db8::7"})
        EXPECT_TRUE(names->isNumericAddress(text)) << text;
    // These are near misses: three parts, a part above 255, a trailing blank, the brackets used in
    // URLs, and "::" twice. Some parsers take "127.0.0" as a short form of an address.
    for (const char* text : {"localhost", "", "127.0.0", "127.0.0.256", "1.2.3.4 ", "[::1]", "::1::2"})
        EXPECT_FALSE(names->isNumericAddress(text)) << text;
    EXPECT_EQ(names->hostName("localhost"), std::nullopt) << "a name is not looked up as an address";
    EXPECT_EQ(names->hostName("127.0.0"), std::nullopt);
}

} // namespace
} // namespace quarrow
