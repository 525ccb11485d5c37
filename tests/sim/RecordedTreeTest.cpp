/*
 * Loads recorded applications, windows and accessibility elements into a simulated world and
 * checks what can then be read from it. Queries go through the same accessibility interface a
 * client would use, from a screen point to an element and on to its attributes. Further tests dump
 * a world and load it again, feed in malformed recordings that must leave the world empty, and
 * build a tree that belongs to no world. Loading reports a problem as returned text, while
 * building a single tree throws.
 */
#include "sim/RecordedTree.h"

#include <string>

#include <gtest/gtest.h>

#include "sim/SimAccessibility.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

using nlohmann::json;

// The directory comes from a macro that the build has to define.
const std::filesystem::path fixture = std::filesystem::path(QUARROW_FIXTURES_DIR) / "ax/finder-and-open-sheet.json";

// Finds the element under the point and reads one attribute, trying it as a URL before trying it
// as text. A point that hits nothing and an attribute that cannot be read both give an empty
// result.
std::optional<std::string> textAt(Accessibility& ax, Point p, const std::string& name)
{
    auto hit = ax.elementAtPosition(ax.systemWide(), float(p.x), float(p.y));
    if (!hit)
        return std::nullopt;
    auto value = ax.copyAttribute(*hit.value, name);
    if (!value)
        return std::nullopt;
    if (auto url = axURL(*value.value))
        return url;
    return axText(*value.value);
}

TEST(RecordedTreeTest, ALoadedRecordingAnswersTheAccessibilityPort)
{
    World world;
    ASSERT_EQ(RecordedTree::loadFile(world, fixture), std::nullopt);
    auto& ax = world.accessibility();

    // The first two points are at the same height and 20 apart, yet one hits a text and the other
    // the cell around it.
    EXPECT_EQ(textAt(ax, {310, 195}, "AXValue"), "Report 3.txt");
    EXPECT_EQ(textAt(ax, {290, 195}, "AXRole"), "AXCell");
    EXPECT_EQ(textAt(ax, {115, 180}, "AXValue"), "Documents");
    EXPECT_EQ(textAt(ax, {600, 250}, "AXIdentifier"), "where popup");

    // The hit is two levels below the row, and the URL is held by the row.
    auto row = ElementNode::from(*ax.elementAtPosition(ax.systemWide(), 600, 195).value)->parent()->parent();
    EXPECT_EQ(row->text("AXRole"), "AXRow");
    EXPECT_EQ(axURL(*row->attribute("AXURL")), "file:///Users/alex/Documents/Report%203.txt");

    auto textEdit = world.apps().pidOf("com.apple.TextEdit");
    ASSERT_TRUE(textEdit);
    EXPECT_EQ(world.apps().frontmostPid(), *textEdit);
    EXPECT_EQ(world.windows().windowIds(), (std::vector<std::string>{"letter", "documents"}));
    // Focus exists at two levels: the system-wide query gives a text field, while Finder keeps an
    // outline as its own focused element in the background.
    auto focused = ax.copyAttribute(ax.systemWide(), "AXFocusedUIElement");
    ASSERT_TRUE(focused);
    EXPECT_EQ(ElementNode::from(*axElement(*focused.value))->role(), "AXTextField");
    EXPECT_EQ(world.windows().focusedElement(world.apps().finderPid())->role(), "AXOutline");
}

TEST(RecordedTreeTest, ADumpLoadsBackIntoTheSameDump)
{
    World original;
    ASSERT_EQ(RecordedTree::loadFile(original, fixture), std::nullopt);
    // Adds a node with a point, a text, a URL, a boolean, a settable attribute and an action, so
    // the round trip covers these kinds whatever the fixture holds. The position set here differs
    // from the frame's origin on purpose.
    auto& extra = original.windows().window("letter")->addChild("AXGroup", {320, 640, 100, 40});
    extra.set("AXPosition", Point{1, 2}).set("AXHelp", std::string("help")).setURL("file:///tmp/");
    extra.set("AXEnabled", false).setSettable("AXValue").addAction("AXPress");
    auto dumped = RecordedTree::dump(original);

    World copy;
    ASSERT_EQ(RecordedTree::load(copy, dumped), std::nullopt);
    EXPECT_EQ(RecordedTree::dump(copy), dumped);
}

TEST(RecordedTreeTest, ABadRecordingChangesNothingAndSaysWhere)
{
    // Seventy wrappers around one group make 71 levels, past the limit of 64.
    auto deep = json::object({{"role", "AXGroup"}});
    for (int i = 0; i < 70; ++i)
        deep = json::object({{"role", "AXGroup"}, {"children", json::array({deep})}});
    // Wraps a window in an otherwise valid recording, so the expected error can only come from the
    // window.
    auto withWindow = [](json window) {
        return json{{"applications",
            json::array({{{"bundleIdentifier", "com.example.app"}, {"windows", json::array({std::move(window)})}}})}};
    };

    struct Case {
        const char* what;
        json recording;
        const char* error;
    };
    const Case cases[] = {
        {"no bundle id", json{{"applications", json::array({{{"name", "App"}}})}},
            "applications[0].bundleIdentifier: must be text"},
        {"short frame", withWindow({{"frame", {1, 2, 3}}}), "applications[0].windows[0].frame: must be 4 numbers"},
        {"unknown key", withWindow({{"colour", "red"}}), "applications[0].windows[0].colour: is not a key"},
        {"bad child", withWindow({{"children", {{{"role", 3}}}}}),
            "applications[0].windows[0].children[0].role: must be text"},
        {"flat rows", withWindow({{"rows", {{"count", 3}, {"height", 0}}}}), "rows.height: must be above zero"},
        {"bad row template", withWindow({{"rows", {{"count", 3}, {"template", {{"frame", "wide"}}}}}}),
            "rows.template.frame: must be 4 numbers"},
        {"too deep", withWindow(deep), "nests deeper than 64 levels"},
        {"not an object", json::array(), "a recording must be an object"},
    };
    for (const auto& c : cases) {
        World world;
        auto error = RecordedTree::load(world, c.recording);
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->find(c.error), std::string::npos) << c.what << ": " << *error;
        // In the window cases the application itself is well formed, so finding it here would mean
        // that loading had begun before the whole recording was checked.
        EXPECT_FALSE(world.apps().pidOf("com.example.app")) << c.what;
        EXPECT_TRUE(world.windows().windowIds().empty()) << c.what;
    }
}

TEST(RecordedTreeTest, ALiteralBuildsADetachedTree)
{
    // In these literals a brace list made up of pairs that start with text becomes an object. The
    // extra braces around the text field make an array with one child.
    auto node = RecordedTree::build(
        {{"role", "AXSheet"}, {"children", {{{"role", "AXTextField"}, {"settable", {"AXValue"}}}}}});
    ASSERT_EQ(node->children().size(), 1u);
    EXPECT_TRUE(node->children()[0]->isSettable("AXValue"));
    EXPECT_FALSE(node->isAttached());
    EXPECT_THROW(RecordedTree::build({{"role", false}}), std::invalid_argument);
}

} // namespace
} // namespace quarrow::sim
