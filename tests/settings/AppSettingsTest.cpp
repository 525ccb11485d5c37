/*
 * Pins how `AppSettings` reads stored property-list values and what its fixed tables hold. Tests
 * put values into a `DictDefaults` and read them back through `isOn` or `modifier`; a value that
 * is absent or of an unsuitable kind has to give the setting's default. The table-driven tests
 * build new defaults for each case, so no case sees what another stored. The other tests compare
 * the modifiers, their labels, the rule for held keys and the mirrored list with values written
 * out here.
 */
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "support/StandIns.h"

namespace quarrow {
namespace {

TEST(AppSettings, FreshAccountHasEveryBooleanOnButFollowingAndModifierClicksOff)
{
    test::DictDefaults fresh;
    for (const char* key :
        {AppSettings::middleClick, AppSettings::doubleClick, AppSettings::worksInFinder, AppSettings::worksInDialogs,
            AppSettings::worksOnDesktop, AppSettings::showUpButton, AppSettings::showFilterField,
            AppSettings::dragToRearrange, AppSettings::showMenuBarIcon, AppSettings::showsOpenWindowsInDialogs})
        EXPECT_TRUE(AppSettings::isOn(fresh, key)) << key;
    EXPECT_EQ(AppSettings::modifier(fresh), AppSettings::Modifier::off);
    // A setting that starts off reads off while absent, or unreadable.
    EXPECT_FALSE(AppSettings::isOn(fresh, AppSettings::dialogsFollowFileManager));
    // Text is no Boolean, so this falls back to the default, which is off here. The same kind of
    // value under `doubleClick`, which starts on, reads true.
    fresh.set(AppSettings::dialogsFollowFileManager, PlistValue("yes"));
    EXPECT_FALSE(AppSettings::isOn(fresh, AppSettings::dialogsFollowFileManager));
    fresh.set(AppSettings::dialogsFollowFileManager, PlistValue(true));
    EXPECT_TRUE(AppSettings::isOn(fresh, AppSettings::dialogsFollowFileManager));
}

TEST(AppSettings, IsOnAcceptsOnlyBooleansAndTheNumbersZeroAndOne)
{
    // `doubleClick` starts on, so a row that expects false shows the stored value was understood.
    // A row that expects true may also be the fallback: 7, 0.5 and the text "NO" all leave the
    // setting on.
    struct Case {
        const char* name;
        // No value means nothing is stored at all, which is a different case from storing an empty
        // text.
        std::optional<PlistValue> stored;
        bool expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"true", true, true},
        {"false", false, false},
        {"integer 0", 0, false},
        {"integer 1", 1, true},
        {"integer 7 does not convert", 7, true},
        {"real 0", 0.0, false},
        {"real 0.5 does not convert", 0.5, true},
        {"text", "NO", true},
        {"empty text", "", true},
        {"array", PlistArray{false}, true},
    };
    for (const auto& c : cases) {
        test::DictDefaults defaults;
        if (c.stored)
            defaults.set(AppSettings::doubleClick, *c.stored);
        EXPECT_EQ(AppSettings::isOn(defaults, AppSettings::doubleClick), c.expected) << c.name;
    }
}

TEST(AppSettings, ModifierReadsOnlyExactRawValues)
{
    using AppSettings::Modifier;
    // The comparison is exact in case and spacing: "Shift" and " shift" both read as off, like an
    // absent value.
    struct Case {
        const char* name;
        std::optional<PlistValue> stored;
        Modifier expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, Modifier::off},
        {"option", "option", Modifier::option},
        {"command", "command", Modifier::command},
        {"shift", "shift", Modifier::shift},
        {"off", "off", Modifier::off},
        {"capitalised", "Shift", Modifier::off},
        {"padded", " shift", Modifier::off},
        {"not a text", 2, Modifier::off},
        {"Boolean", true, Modifier::off},
    };
    for (const auto& c : cases) {
        test::DictDefaults defaults;
        if (c.stored)
            defaults.set(AppSettings::modifierClick, *c.stored);
        EXPECT_EQ(AppSettings::modifier(defaults), c.expected) << c.name;
    }
}

TEST(AppSettings, ModifiersInOrderWithRawValuesAndLabels)
{
    BaseLocalizer english;
    // Both arrays are matched to `allModifiers` by position, and its size bounds the loop. A
    // modifier added there needs an entry in each of them at the same place.
    const char* raw[] = {"off", "option", "command", "shift"};
    const char* labels[] = {"Off", "⌥ Option", "⌘ Command", "⇧ Shift"};
    for (std::size_t i = 0; i < AppSettings::allModifiers.size(); ++i) {
        const auto m = AppSettings::allModifiers[i];
        EXPECT_EQ(AppSettings::rawValue(m), raw[i]);
        EXPECT_EQ(AppSettings::label(m, english), labels[i]);
        EXPECT_EQ(AppSettings::modifierFromRawValue(raw[i]), m);
    }
    // Here an unknown text gives no modifier; turning that into off is left to
    // `AppSettings::modifier`.
    EXPECT_EQ(AppSettings::modifierFromRawValue("OPTION"), std::nullopt);
    EXPECT_EQ(AppSettings::modifierFromRawValue(""), std::nullopt);

    // The English label, symbol included, is the key a translation is found by.
    CatalogueLocalizer german(std::map<std::string, std::string, std::less<>>{{"⇧ Shift", "⇧ Umschalt"}});
    EXPECT_EQ(AppSettings::label(AppSettings::Modifier::shift, german), "⇧ Umschalt");
}

TEST(AppSettings, ModifierMustBeTheOnlyOneOfFourHeld)
{
    using AppSettings::Modifier;
    using Keys = AppSettings::ModifierKeys;
    // A key that a row leaves out counts as not held. Control can't be chosen as a modifier, yet
    // holding it spoils a match: command with control is not command.
    struct Case {
        const char* name;
        Modifier modifier;
        Keys keys;
        bool expected;
    };
    const Case cases[] = {
        {"option alone", Modifier::option, {.option = true}, true},
        {"option with shift", Modifier::option, {.shift = true, .option = true}, false},
        {"command alone", Modifier::command, {.command = true}, true},
        {"command with control", Modifier::command, {.control = true, .command = true}, false},
        {"shift alone", Modifier::shift, {.shift = true}, true},
        {"wrong key", Modifier::shift, {.option = true}, false},
        {"nothing held", Modifier::option, {}, false},
        {"off never matches", Modifier::off, {.option = true}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppSettings::isHeld(c.modifier, c.keys), c.expected) << c.name;
}

TEST(AppSettings, MirroredListIsTheFileSettingsWithTheirDefaults)
{
    const auto& list = AppSettings::mirrored();
    const char* keys[] = {"middleClick", "doubleClick", "modifierClick", "worksInFinder", "worksInDialogs",
        "worksOnDesktop", "showUpButton", "showFilterField", "dragToRearrange", "defaultFolderIcon",
        "defaultFolderIconTint", "defaultGroupIcon", "defaultGroupIconTint", "panelShortcut",
        "showsOpenWindowsInDialogs", "dialogsFollowFileManager"};
    // Stops the test on a different length, since the loop and the fixed indexes below would
    // otherwise read past an end.
    ASSERT_EQ(list.size(), std::size(keys));
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_STREQ(list[i].key, keys[i]);
    // The indexes follow `keys` above: 2 is `modifierClick`, 9 `defaultFolderIcon`, 13
    // `panelShortcut`. A setting inserted earlier in the list shifts them.
    EXPECT_EQ(list[0].defaultValue, PlistValue(true));
    EXPECT_EQ(list[2].defaultValue, PlistValue("off"));
    EXPECT_EQ(list[9].defaultValue, PlistValue("folder"));
    EXPECT_EQ(list[10].defaultValue, PlistValue(""));
    EXPECT_EQ(list[11].defaultValue, PlistValue("arrow.forward.folder"));
    EXPECT_EQ(list[13].defaultValue, PlistValue(""));
    EXPECT_EQ(list[14].defaultValue, PlistValue(true));
    EXPECT_EQ(list[15].defaultValue, PlistValue(false));
    // These two settings have keys of their own but must stay out of the mirrored list.
    for (const auto& setting : list) {
        EXPECT_STRNE(setting.key, AppSettings::showMenuBarIcon);
        EXPECT_STRNE(setting.key, AppSettings::favoritesFile);
    }
}

} // namespace
} // namespace quarrow
