/*
 * Checks that the English text serves as both lookup key and fallback: a localizer whose
 * translation is missing or empty answers with the text it was asked for.
 */
#include "platform/Localization.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(Localization, EnglishTextIsTheKeyAndTheFallback)
{
    BaseLocalizer base;
    EXPECT_EQ(base.text("⌥ Option"), "⌥ Option");

    CatalogueLocalizer german({{"Off", "Aus"}, {"Quit", ""}});
    EXPECT_EQ(german.text("Off"), "Aus");
    EXPECT_EQ(german.text("Quit"), "Quit") << "an empty translation falls back to the English text";
    EXPECT_EQ(german.text("Settings…"), "Settings…") << "a missing translation answers the key";
}

} // namespace
} // namespace quarrow
