/*
 * Checks how a favorites tree and its settings turn into the JSON config file and back, and how a
 * tree turns into the property-list form kept in the defaults. The functions of Favorites are
 * called directly on bytes and values in memory, with no store in between, and results are
 * compared as exact text, whole trees or a short shape string. Decoding draws ids from the
 * fixture's generator and default group names from its localizer, so a test that expects a certain
 * id depends on how many were drawn before. GoogleTest builds a new fixture for each test, which
 * starts that count again.
 */
#include "favorites/ConfigCodec.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "FavoritesFixture.h"
#include "favorites/Favorites.h"
#include "settings/AppSettings.h"
#include "sim/SimUuidGenerator.h"
#include "storage/PlistCodec.h"

namespace quarrow {
namespace {

using test::bytesOf;
using test::folder;
using test::group;
using test::separator;
using test::shape;

class ConfigCodecTest : public ::testing::Test {
protected:
    // Calls within one test share the generator, so the ids drawn by a second call continue the
    // sequence of the first.
    std::optional<Favorites::ParsedConfig> parse(std::string_view text)
    {
        return Favorites::parseConfig(bytesOf(text), uuids, localizer);
    }

    sim::SimUuidGenerator uuids;
    // The translation differs from its key, so a group that decodes as "Gruppe" shows that its
    // default name went through the localizer.
    CatalogueLocalizer localizer{{{"Group", "Gruppe"}}};
};

/// A folder with every field, a separator, and a group holding a bare folder; one group and one folder lack icons.
FavoriteTree everyShape()
{
    return {
        FavoriteEntry::folder({"A", "/Users/alex/Projects", "Work", "star", "red"}),
        separator("S"),
        FavoriteEntry::group({"G", "Music", {folder("B", "quarrow:server/nas")}, "music.note", std::nullopt}),
    };
}

TEST_F(ConfigCodecTest, WritesSortedPrettyJsonWithOnlyThePresentFields)
{
    const auto encoded = Favorites::encodeConfig(everyShape(), {{"middleClick", false}, {"modifierClick", "off"}});
    ASSERT_TRUE(encoded) << *encoded.error;
    // Compared byte for byte, so key order, two-space indentation and the final newline are all
    // part of the format. Absent fields leave no key at all: B has neither name, symbol nor tint,
    // and none of them appears as null.
    const std::string expected = R"({
  "app": "Quarrow",
  "favorites": [
    {
      "id": "A",
      "name": "Work",
      "path": "/Users/alex/Projects",
      "symbol": "star",
      "tint": "red",
      "type": "folder"
    },
    {
      "id": "S",
      "type": "separator"
    },
    {
      "children": [
        {
          "id": "B",
          "path": "quarrow:server/nas",
          "type": "folder"
        }
      ],
      "id": "G",
      "name": "Music",
      "symbol": "music.note",
      "type": "group"
    }
  ],
  "settings": {
    "middleClick": false,
    "modifierClick": "off"
  },
  "version": 1
}
)";
    EXPECT_EQ(std::string(encoded.bytes.begin(), encoded.bytes.end()), expected);
}

TEST_F(ConfigCodecTest, WhatIsWrittenReadsBackTheSame)
{
    PlistDict settings;
    for (const auto& setting : AppSettings::mirrored())
        settings.emplace(setting.key, setting.defaultValue);
    // One value departs from its default, so a reader that answered with the defaults instead of
    // the file's values would fail the comparison below.
    settings["showUpButton"] = false;
    const auto encoded = Favorites::encodeConfig(everyShape(), settings);
    ASSERT_TRUE(encoded);

    const auto parsed = Favorites::parseConfig(encoded.bytes, uuids, localizer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tree, everyShape());
    EXPECT_EQ(parsed->settings, settings);
    EXPECT_TRUE(parsed->hasSettings);
    // Each entry brought its own id, so none had to be drawn. A count above zero would mean that
    // entries change identity when they are read back.
    EXPECT_EQ(uuids.count(), 0u);

    const auto stored = PlistValue(Favorites::encodeEntries(everyShape()));
    EXPECT_EQ(Favorites::decodeEntries(stored, uuids, localizer), everyShape());
}

TEST_F(ConfigCodecTest, UnusableFilesAreRefusedWithoutThrowing)
{
    // Both loops run equally often and the last "]}" closes the favorites list and the outer
    // object, so the text is well-formed JSON. Its depth alone is the reason to refuse it; a
    // reader that recursed once per level without a limit could run out of stack here.
    std::string deep = R"({"favorites":[)";
    for (int i = 0; i < 100000; ++i)
        deep += R"({"type":"group","children":[)";
    for (int i = 0; i < 100000; ++i)
        deep += "]}";
    deep += "]}";
    // The brackets are never closed, so this text is invalid as well as deep. The reader still has
    // to give up on it without recursing through the whole run.
    std::string deepArrays(100000, '[');

    struct Case {
        const char* name;
        std::string text;
        // True where parseConfig refuses the text but an import may still take it. The bare
        // top-level array is the one such row; parseConfig has to refuse all of them.
        bool isImportable = false;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "favorites: []"},
        {"cut short", R"({"favorites": [{"type": "folder", "path": "/x"})"},
        {"top level is an array", R"([{"type": "folder", "path": "/x"}])", true},
        {"top level is a text", R"("favorites")"},
        {"no favorites", R"({"app": "Quarrow", "settings": {}})"},
        {"favorites is an object", R"({"favorites": {"type": "separator"}})"},
        {"favorites holds a non-object", R"({"favorites": [{"type": "separator"}, 3]})"},
        {"invalid UTF-8 in a text", "{\"favorites\": [{\"type\": \"folder\", \"path\": \"/a\xC3\x28\"}]}"},
        {"a lone surrogate escape", R"({"favorites": [{"type": "folder", "path": "/\udc00"}]})"},
        {"comments", R"({"favorites": [] /* none */})"},
        {"groups nested 100,000 deep", deep},
        {"arrays nested 100,000 deep", deepArrays},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parse(c.text)) << c.name;
        EXPECT_EQ(Favorites::importableEntries(bytesOf(c.text), uuids, localizer).has_value(), c.isImportable)
            << c.name;
    }
}

TEST_F(ConfigCodecTest, UndecodableEntriesAreDroppedAndOddFieldsCountAsAbsent)
{
    const auto parsed = parse(R"({"favorites": [
        {"type": "folder", "id": "A", "path": "/a", "name": 7, "symbol": null, "tint": ["red"]},
        {"type": "folder", "id": "noPath"},
        {"type": "folder", "id": "numericPath", "path": 1},
        {"type": "shortcut", "id": "unknownType", "path": "/b"},
        {"type": 1, "id": "numericType"},
        {"id": "noType"},
        {"type": "separator", "id": 12},
        {"type": "group", "id": "G", "children": [{"type": "folder", "path": "/c", "id": "C"}, "text"]},
        {"type": "group", "id": "H", "name": "Named", "children": [{"type": "bogus"}, {"type": "separator", "id": "T"}]}
    ], "settings": [1, 2]})");
    ASSERT_TRUE(parsed);
    // Of nine entries four remain. G loses its sound folder C because a list holding anything but
    // objects counts as absent as a whole, whereas the bogus object in H drops out alone and
    // leaves the separator. The same mix in the top-level list would refuse the file.
    EXPECT_EQ(shape(parsed->tree), "A,-,G[],H[-]");
    EXPECT_EQ(*parsed->tree[0].asFolder(), (Favorite{"A", "/a", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(parsed->tree[1].id(), "00000000-0000-4000-8000-000000000001") << "a fresh id for a non-text id";
    EXPECT_EQ(parsed->tree[2].asGroup()->name, "Gruppe") << "an unnamed group gets the translated name";
    EXPECT_EQ(parsed->tree[3].asGroup()->name, "Named");
    EXPECT_FALSE(parsed->hasSettings) << "settings that are not an object count as empty";
    EXPECT_TRUE(parsed->settings.empty());

    const auto empty = parse(R"({"favorites": [], "app": 3, "version": "x"})");
    ASSERT_TRUE(empty) << "an empty list is valid; app and version are not looked at";
    EXPECT_TRUE(empty->tree.empty());
}

TEST_F(ConfigCodecTest, KeepsOnlySettingValuesTheDefaultsCanHold)
{
    const auto parsed = parse(R"({"favorites": [], "settings": {
        "middleClick": false, "modifierClick": "shift", "big": 18446744073709551615, "half": 0.5, "count": 3,
        "nothing": null, "list": [true], "object": {"a": 1}}})");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->hasSettings);
    // The big number is 2^64 - 1, beyond a signed 64-bit integer, so it is expected as a double,
    // while 3 stays a plain integer. The null, the list and the object are dropped one by one
    // without spoiling their neighbours.
    const PlistDict expected{{"middleClick", false}, {"modifierClick", "shift"}, {"big", 18446744073709551615.0},
        {"half", 0.5}, {"count", 3}};
    EXPECT_EQ(parsed->settings, expected);

    // hasSettings speaks of the object found in the text, settings of the values that survived, so
    // an empty dictionary does not by itself mean that the file had no settings.
    const auto onlyNull = parse(R"({"favorites": [], "settings": {"middleClick": null}})");
    ASSERT_TRUE(onlyNull);
    EXPECT_TRUE(onlyNull->hasSettings) << "a settings object with a key is not empty, whatever its value";
    EXPECT_TRUE(onlyNull->settings.empty());
}

TEST_F(ConfigCodecTest, GroupsBelowTheDeepestLevelAreLeftOut)
{
    // Nesting that stays within the JSON limit but goes past the group limit cannot be written in JSON, so the
    // levels are checked on the defaults form, which has no bracket limit of its own.
    auto nested = [](std::size_t levels) {
        // Built from the inside out: the empty list is wrapped once per round while i counts down,
        // so the last group made is G1 at the top. With two levels the result is G1[G2[]].
        PlistValue children = PlistArray{};
        for (std::size_t i = levels; i > 0; --i) {
            PlistDict group{{"type", "group"}, {"id", "G" + std::to_string(i)}};
            // Moved, since it holds every level built so far; the variable gets its new value at
            // the end of the round, before it is read again.
            group.emplace("children", std::move(children));
            PlistArray list;
            list.emplace_back(std::move(group));
            children = PlistValue(std::move(list));
        }
        return children;
    };
    const auto decoded = Favorites::decodeEntries(nested(1000), uuids, localizer);
    ASSERT_TRUE(decoded);
    std::size_t depth = 0;
    const FavoriteTree* level = &*decoded;
    // Follows the first child down until a group has no children. This relies on input made of
    // groups alone, as asGroup() is dereferenced without a check.
    while (!level->empty()) {
        ++depth;
        level = &level->front().asGroup()->children;
    }
    EXPECT_EQ(depth, Favorites::maxGroupDepth);

    // The deepest file that is read at all holds every level that is kept.
    std::string text = R"({"favorites":)";
    // Each level costs two brackets, one for the list and one for the object, besides the outer
    // object and the innermost list. Two levels give 1 + 2 * 2 + 1 = 6. The reader's bracket limit
    // must leave room for this at maxGroupDepth.
    for (std::size_t i = 0; i < Favorites::maxGroupDepth; ++i)
        text += R"([{"type":"group","children":)";
    text += "[]";
    for (std::size_t i = 0; i < Favorites::maxGroupDepth; ++i)
        text += "}]";
    text += "}";
    const auto parsed = parse(text);
    ASSERT_TRUE(parsed);
    depth = 0;
    level = &parsed->tree;
    while (!level->empty()) {
        ++depth;
        level = &level->front().asGroup()->children;
    }
    EXPECT_EQ(depth, Favorites::maxGroupDepth);
}

TEST_F(ConfigCodecTest, TheDefaultsFormMustBeAnArrayOfDictionaries)
{
    EXPECT_FALSE(Favorites::decodeEntries(PlistValue("text"), uuids, localizer));
    EXPECT_FALSE(Favorites::decodeEntries(PlistValue(PlistDict{}), uuids, localizer));
    // A single element that is not a dictionary refuses the whole list. No result and an empty
    // result are different answers: the first means unusable data, the second a list without
    // favorites.
    EXPECT_FALSE(
        Favorites::decodeEntries(PlistArray{PlistDict{{"type", "separator"}}, PlistValue(1)}, uuids, localizer));
    const auto empty = Favorites::decodeEntries(PlistArray{}, uuids, localizer);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(ConfigCodecTest, SettingsJsonCannotCarryFailTheWriteWithoutThrowing)
{
    struct Case {
        const char* name;
        PlistValue value;
    };
    const Case cases[] = {
        {"data", PlistData{{1, 2}}},
        {"date", PlistDate{}},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"data inside a list", PlistArray{PlistValue(PlistData{})}},
    };
    for (const auto& c : cases) {
        // The bytes must be empty as well, so that a failed encoding leaves no partial text that
        // could reach a file.
        const auto encoded = Favorites::encodeConfig({}, {{"middleClick", c.value}});
        EXPECT_FALSE(encoded) << c.name;
        EXPECT_TRUE(encoded.bytes.empty()) << c.name;
    }
    EXPECT_TRUE(Favorites::encodeConfig({}, {{"middleClick", PlistArray{1, "x"}}})) << "a list of plain values";
}

TEST_F(ConfigCodecTest, APathThatIsNotUtf8SurvivesTheFileAndTheDefaultsByteForByte)
{
    // The byte E9 followed by a space is not UTF-8, so this path is written as a file URL with its
    // bytes escaped: E9 becomes %E9, the space %20 and the percent sign %25. Folder C is a valid
    // text that already looks like such a URL; it must come back as that text, not unescaped to
    // "My Files".
    const std::string latin1 = "/Users/alex/caf\xE9 100%";
    const FavoriteTree tree{FavoriteEntry::folder({"A", latin1, "bad\xFF name", std::nullopt, std::nullopt}),
        folder("B", "/Users/alex/Caf\u00E9"), folder("C", "file:///Users/alex/My%20Files")};

    const auto encoded = Favorites::encodeConfig(tree, {});
    ASSERT_TRUE(encoded);
    const std::string text(encoded.bytes.begin(), encoded.bytes.end());
    EXPECT_NE(text.find(R"("path": "file:///Users/alex/caf%E9%20100%25")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\": \"/Users/alex/Caf\u00E9\""), std::string::npos) << "UTF-8 paths stay plain";

    auto expected = tree;
    // Only paths have the escaped form. A name is for display, so its stray byte becomes the
    // replacement character and this is the one difference from the original tree.
    expected[0].asFolder()->customName = "bad\uFFFD name";
    const auto parsed = Favorites::parseConfig(encoded.bytes, uuids, localizer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tree, expected);
    EXPECT_EQ(Favorites::importableEntries(encoded.bytes, uuids, localizer), expected) << "an export imports the same";

    // The local copy in the defaults is a property list on disk: it reads back the same bytes in either format.
    for (const auto format : {PlistFormat::binary, PlistFormat::xml}) {
        const auto stored = readPlist(writePlist(Favorites::encodeEntries(tree), format));
        ASSERT_TRUE(stored);
        const auto decoded = Favorites::decodeEntries(*stored, uuids, localizer);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->at(0).asFolder()->path, latin1);
        EXPECT_EQ(Favorites::allFolders(*decoded)[1].path, "/Users/alex/Caf\u00E9");
    }
}

TEST_F(ConfigCodecTest, ImportTakesAFileOrABareList)
{
    struct Case {
        const char* name;
        const char* text;
        const char* shape; // empty when nothing can be imported
    };
    const Case cases[] = {
        {"a configuration file", R"({"favorites": [{"type": "folder", "id": "A", "path": "/a"}]})", "A"},
        {"a bare list", R"([{"type": "separator", "id": "S"}, {"type": "folder", "id": "A", "path": "/a"}])", "-,A"},
        {"an empty list", R"({"favorites": []})", ""},
        {"nothing decodes", R"([{"type": "folder"}, {"kind": "separator"}])", ""},
        {"an object without favorites", R"({"type": "folder", "path": "/a"})", ""},
        {"favorites that are not objects", R"({"favorites": ["/a"]})", ""},
        {"a list of texts", R"(["/a", "/b"])", ""},
    };
    // Where nothing can be imported the result is no value rather than an empty tree, even for the
    // empty favorites list that parseConfig accepts.
    for (const auto& c : cases) {
        const auto entries = Favorites::importableEntries(bytesOf(c.text), uuids, localizer);
        if (*c.shape)
            EXPECT_EQ(entries ? shape(*entries) : "<none>", c.shape) << c.name;
        else
            EXPECT_FALSE(entries) << c.name;
    }
}

} // namespace
} // namespace quarrow
