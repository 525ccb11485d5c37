/*
 * Checks that a UUID prints as upper-case hex in fixed groups, and that the real generator sets
 * the version and variant digits and gives 1000 ids without a repeat.
 */
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "host/RealUuid.h"
#include "platform/Uuid.h"

namespace quarrow {
namespace {

TEST(FavoriteIds, UuidTextIsUpperCaseInGroupsOf8_4_4_4_12)
{
    Uuid uuid;
    // Each byte differs, so swapped bytes show up: byte 6 is 0x60 + 0x0A + 0 = 6A.
    for (std::size_t i = 0; i < uuid.bytes.size(); ++i)
        uuid.bytes[i] = std::uint8_t(0x10 * (i % 16) + 0x0A + i % 6);
    EXPECT_EQ(uuid.text(), "0A1B2C3D-4E5F-6A7B-8C9D-AEBFCADBECFD");
    EXPECT_EQ(Uuid{}.text(), "00000000-0000-0000-0000-000000000000");
}

TEST(FavoriteIds, RealGeneratorGivesDistinctVersion4Ids)
{
    auto uuids = makeRealUuidGenerator();
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto text = uuids->randomUuid().text();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

} // namespace
} // namespace quarrow
