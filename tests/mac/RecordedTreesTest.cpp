// The detector's walk, searches and bounds against hand-written element trees.

#include <string>
#include <vector>

#include "mac/MacDetector.h"
#include "mac/MacDetectorFixture.h"

namespace quarrow::test {
namespace {

using nlohmann::json;
using sim::ElementNode;

// Builds small accessibility trees as JSON, loads each one as the window "w" or the desktop of a
// simulated application, and compares what MacDetector reports with a fixed answer. Some tests hit
// a point through detect(), which walks from the hit element upwards. Others call one search
// directly on the window. The helpers below build the trees, and most tests loop over a table of
// cases. Cases share the id "w", so the old window is closed before the next tree is loaded.
constexpr const char* finderId = "com.apple.finder";
constexpr const char* appId = "com.example.app";

/// The frame of every window and of the containers the hit goes through.
const json whole = {0, 100, 400, 300};

/// `inner` wrapped in `levels` groups: `nest(2, x)` is a group holding a group holding x.
json nest(int levels, json inner)
{
    // Wraps from the inside out, so zero levels return `inner` unchanged. The explicit json::array
    // keeps a single child inside a list, where bare braces could be read as another JSON shape.
    for (int i = 0; i < levels; ++i)
        inner = {{"role", "AXGroup"}, {"frame", whole}, {"children", json::array({std::move(inner)})}};
    return inner;
}

/// A list of nodes.
template <class... Nodes> json nodes(Nodes&&... children)
{
    // Converts each argument to json first and asks for an array by name. A brace list of pairs
    // that start with a string would otherwise become an object.
    return json::array({json(std::forward<Nodes>(children))...});
}

/// `node` with one more key.
json with(json node, const std::string& key, json value)
{
    // Works on its own copy, so shared constants such as `found` can be passed in and stay as they
    // are. An existing key is replaced, which is how a case turns a group into a scroll area.
    node[key] = std::move(value);
    return node;
}

/// `count` empty groups.
json fillers(int count, json leaf = {{"role", "AXGroup"}})
{
    // Starts from an array and not from a default json value, which is null. With a count of zero
    // the result is still a list.
    auto out = json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(leaf);
    return out;
}

// Puts a node at an exact position when used with fillers(): 39 fillers and one appended node make
// that node the 40th child.
json withAppended(json list, json last)
{
    list.push_back(std::move(last));
    return list;
}

// The element that the dialog checks and wherePopupValue() look for. Its value is the name the
// dialog shows for its current folder or place.
json popup(const std::string& value)
{
    return {{"role", "AXPopUpButton"}, {"identifier", "where popup"}, {"value", value}};
}

// An empty subrole leaves the key out altogether, so the path in the details ends in "AXWindow"
// without a slash and a subrole.
json windowNode(json children, const std::string& subrole = "AXStandardWindow")
{
    json out = {{"id", "w"}, {"frame", whole}, {"children", std::move(children)}};
    if (!subrole.empty())
        out["subrole"] = subrole;
    return out;
}

// The label sits two levels below the row, inside a cell, which is the depth where
// sidebarRowText() expects it. The identifier on the label, not on the row, marks a section
// header.
json sidebarRow(const std::string& text, bool isHeader = false)
{
    json label = {{"role", "AXStaticText"}, {"value", text}};
    if (isHeader)
        label["identifier"] = "xSidebarHeader";
    return {{"role", "AXRow"},
        {"children", json::array({{{"role", "AXCell"}, {"children", json::array({std::move(label)})}}})}};
}

// The description matters as much as the role: findSidebar() passes over an outline that is
// described otherwise.
json sidebar(json rows)
{
    return {{"role", "AXOutline"}, {"description", "sidebar"}, {"children", std::move(rows)}};
}

// A row of a file list. The item search reads the URL and takes its parent as the candidate
// folder.
json item(const std::string& url)
{
    return {{"role", "AXRow"}, {"url", url}};
}

using RecordedTreesTest = MacDetectorFixture;

// The texts are compared word for word, so rewording a description means changing it here too.
TEST_F(RecordedTreesTest, EveryContextHasItsDescription)
{
    EXPECT_EQ(MacDetector::description(ClickContext::fileManagerWindow), "Finder window");
    EXPECT_EQ(MacDetector::description(ClickContext::fileDialog), "Open/Save dialog");
    EXPECT_EQ(MacDetector::description(ClickContext::appFileDialog), "Maya file dialog");
    EXPECT_EQ(MacDetector::description(ClickContext::desktop), "desktop");
    EXPECT_EQ(MacDetector::description(ClickContext::other), "other");
}

// Each tree is hit at the same point, and the details must list the path from the hit up to the
// element that settled the context. The cases differ in owner, subrole, identifier and in whether
// a where popup is present.
TEST_F(RecordedTreesTest, TheWalkDecidesByTheFirstWindowOrSheetAboveTheHit)
{
    // The hit is the button at (20, 120) inside whatever the case wraps around it.
    const json button = {{"role", "AXButton"}, {"frame", {10, 110, 40, 20}}};
    // Nodes in `extra` become siblings of the group that holds the button. A popup passed here
    // therefore lies beside the path of the walk, and the detector has to search for it below the
    // window or sheet.
    auto inGroup = [&](json extra = json::array()) {
        return withAppended(
            std::move(extra), {{"role", "AXGroup"}, {"frame", whole}, {"children", json::array({button})}});
    };
    // Role, frame and children are set after the caller's attributes and win over them. Callers
    // add just an identifier or a subrole.
    auto sheet = [&](json attributes, json extra = json::array()) {
        attributes["role"] = "AXSheet";
        attributes["frame"] = whole;
        attributes["children"] = inGroup(std::move(extra));
        return attributes;
    };
    // Neither the hit element nor its parent has a role. The path shows "?" for each, and the walk
    // still goes on to the window.
    const json roleless
        = {{"frame", whole}, {"children", json::array({{{"subrole", "AXThing"}, {"frame", {10, 110, 40, 20}}}})}};
    // What the result's window must be: nothing, the window "w", or the sheet inside it.
    enum class Window { none, root, sheet };
    struct Case {
        const char* what;
        const char* owner;
        json window;
        ClickContext context;
        Window decidedBy;
        const char* details;
    };
    // An identifier such as "open-panel" or "save-panel" is enough for a file dialog, even in a
    // standard window. A where popup is enough in a sheet or a dialog window, but not in a
    // standard window, which would turn ordinary windows with such a popup into dialogs. The last
    // case overwrites the window's role, so the walk reaches AXApplication without meeting a
    // window.
    const Case cases[] = {
        {"Finder's standard window", finderId, windowNode(inGroup()), ClickContext::fileManagerWindow, Window::root,
            "com.apple.finder | AXButton ← AXGroup ← AXWindow/AXStandardWindow"},
        {"a floating window of Finder", finderId, windowNode(inGroup(), "AXFloatingWindow"), ClickContext::other,
            Window::root, "com.apple.finder | AXButton ← AXGroup ← AXWindow/AXFloatingWindow"},
        {"Finder's window without a subrole, identified", finderId,
            with(windowNode(inGroup(), ""), "identifier", "open-panel"), ClickContext::fileDialog, Window::root,
            "com.apple.finder | AXButton ← AXGroup ← AXWindow"},
        {"another application's standard window identified save-panel", appId,
            with(windowNode(inGroup()), "identifier", "save-panel"), ClickContext::fileDialog, Window::root,
            "com.example.app | AXButton ← AXGroup ← AXWindow/AXStandardWindow"},
        {"a standard window with only a where popup", appId, windowNode(inGroup(json::array({popup("Documents")}))),
            ClickContext::other, Window::root, "com.example.app | AXButton ← AXGroup ← AXWindow/AXStandardWindow"},
        {"a dialog window with a where popup", appId,
            windowNode(inGroup(json::array({popup("Documents")})), "AXDialog"), ClickContext::fileDialog, Window::root,
            "com.example.app | AXButton ← AXGroup ← AXWindow/AXDialog"},
        {"a dialog window with neither", appId, windowNode(inGroup(), "AXDialog"), ClickContext::other, Window::root,
            "com.example.app | AXButton ← AXGroup ← AXWindow/AXDialog"},
        {"a Maya dialog without a Look-in field is tested as a file dialog", "com.autodesk.Maya.2025",
            with(windowNode(inGroup(), "AXDialog"), "identifier", "open-panel"), ClickContext::fileDialog, Window::root,
            "com.autodesk.Maya.2025 | AXButton ← AXGroup ← AXWindow/AXDialog"},
        {"an identified sheet", appId, windowNode(json::array({sheet({{"identifier", "open-panel"}})})),
            ClickContext::fileDialog, Window::sheet, "com.example.app | AXButton ← AXGroup ← AXSheet"},
        {"a sheet with only a where popup", appId,
            windowNode(json::array({sheet({{"subrole", "AXUnknown"}}, json::array({popup("Desktop")}))})),
            ClickContext::fileDialog, Window::sheet, "com.example.app | AXButton ← AXGroup ← AXSheet/AXUnknown"},
        {"a sheet with neither keeps the sheet", appId, windowNode(json::array({sheet(json::object())})),
            ClickContext::other, Window::sheet, "com.example.app | AXButton ← AXGroup ← AXSheet"},
        {"elements without a role", finderId, windowNode(json::array({roleless})), ClickContext::fileManagerWindow,
            Window::root, "com.apple.finder | ?/AXThing ← ? ← AXWindow/AXStandardWindow"},
        {"a scroll area in a Finder window is walked through", finderId,
            windowNode(json::array({with(inGroup()[0], "role", "AXScrollArea")})), ClickContext::fileManagerWindow,
            Window::root, "com.apple.finder | AXButton ← AXScrollArea ← AXWindow/AXStandardWindow"},
        {"another application's scroll area under its application", appId,
            with(windowNode(json::array({button}), ""), "role", "AXScrollArea"), ClickContext::other, Window::none,
            "com.example.app | AXButton ← AXScrollArea ← AXApplication"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the tree of the previous case would still be there under the same id.
        world.windows().closeWindow("w");
        load(oneWindow(c.owner, c.window));
        auto result = detect({20, 120});
        EXPECT_EQ(result.context, c.context);
        EXPECT_EQ(result.details, c.details);
        EXPECT_EQ(result.pid, *world.apps().pidOf(c.owner));
        // Comparing whole trees singles out the case with the roleless elements, where there is no
        // role to report. The other cases hit the button.
        EXPECT_EQ(result.hitRole,
            c.window == windowNode(json::array({roleless})) ? std::nullopt : std::optional<std::string>("AXButton"));
        // None of these trees has a document attribute. A where popup alone gives neither folder
        // nor place at this stage, since detect() leaves that search to a later step.
        EXPECT_FALSE(result.folder);
        EXPECT_FALSE(result.place);
        switch (c.decidedBy) {
        case Window::none:
            EXPECT_FALSE(result.window);
            break;
        case Window::root:
            EXPECT_EQ(result.window, window("w"));
            break;
        case Window::sheet:
            // Stops the test before an empty window is handed to node(). The role check then
            // proves that the sheet was reported and not the window around it.
            ASSERT_TRUE(result.window);
            EXPECT_EQ(node(result.window)->role(), "AXSheet");
            break;
        }
    }
}

// The windows have no children or just a popup, so the hit lies on the window itself and the
// folder can come from nowhere but its document attribute.
TEST_F(RecordedTreesTest, TheDocumentOfAFinderWindowOrDialogIsItsFolderWhenItIsAFileURL)
{
    struct Case {
        const char* what;
        const char* owner;
        json window;
        std::optional<std::string> folder;
    };
    auto withDocument = [](json w, const std::string& document) {
        w["document"] = document;
        return w;
    };
    // A missing final slash is added and the host "localhost" is dropped, so equal folders compare
    // equal as text. The localhost case needs a dialog window with a popup, because another
    // application's standard window is of no interest and its document is ignored, as the last
    // case shows.
    const Case cases[] = {
        {"a directory URL", finderId, withDocument(windowNode(json::array()), "file:///Users/alex/My%20Files/"),
            "file:///Users/alex/My%20Files/"},
        {"made a directory URL", finderId, withDocument(windowNode(json::array()), "file:///Users/alex/Projects"),
            "file:///Users/alex/Projects/"},
        {"localhost", appId, withDocument(windowNode(nodes(popup("tmp")), "AXDialog"), "file://localhost/tmp/"),
            "file:///tmp/"},
        {"not a file URL", finderId, withDocument(windowNode(json::array()), "https://example.com/Documents/"),
            std::nullopt},
        {"not a URL", finderId, withDocument(windowNode(json::array()), "Documents"), std::nullopt},
        {"never read for other windows", appId, withDocument(windowNode(json::array()), "file:///Users/alex/"),
            std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.windows().closeWindow("w");
        load(oneWindow(c.owner, c.window));
        EXPECT_EQ(detect({20, 120}).folder, c.folder);
    }
}

// The bound counts the hit element itself. With 49 groups the window is the 50th element and still
// decides. With 50 groups it would be the 51st, so the walk ends first and reports neither a
// window nor Finder's context.
TEST_F(RecordedTreesTest, TheWalkGivesUpAfterFiftyElements)
{
    for (int groups : {49, 50}) {
        SCOPED_TRACE(groups);
        world.windows().closeWindow("w");
        // The innermost group is one of the counted groups, hence `groups - 1` wrappers around it.
        auto chain = nest(groups - 1, {{"role", "AXGroup"}, {"frame", {10, 110, 40, 20}}});
        load(oneWindow(finderId, windowNode(nodes(chain))));
        auto result = detect({20, 120});
        std::string expected = "com.apple.finder | AXGroup";
        // Adds 49 names to the first one, so both runs expect 50. With 49 groups, i runs over
        // groups up to 48 and the last name, at i = 49, is the window.
        for (int i = 1; i < 50; ++i)
            expected += i < groups ? " ← AXGroup" : " ← AXWindow/AXStandardWindow";
        EXPECT_EQ(result.details, expected);
        EXPECT_EQ(result.context, groups == 49 ? ClickContext::fileManagerWindow : ClickContext::other);
        EXPECT_EQ(result.window.has_value(), groups == 49);
    }
}

// A hit on the scroll area itself, or on a group or list inside it, is the desktop. A hit on an
// image or a button is not, although its path ends at the same scroll area.
TEST_F(RecordedTreesTest, FindersDesktopIsItsScrollAreaUnderItsApplication)
{
    // The frames are nested so that one point can be chosen for each element: the icon lies in the
    // list, and the list and the button lie in the group, which begins at y = 100.
    const json icon = {{"role", "AXImage"}, {"frame", {1300, 120, 64, 64}}};
    const json icons = {{"role", "AXList"}, {"frame", {1000, 100, 440, 400}}, {"children", nodes(icon)}};
    const json button = {{"role", "AXButton"}, {"frame", {10, 800, 80, 20}}};
    const json group = {{"role", "AXGroup"}, {"frame", {0, 100, 1440, 800}}, {"children", nodes(icons, button)}};
    const json desktop = {{"role", "AXScrollArea"}, {"frame", {0, 0, 1440, 900}}, {"children", nodes(group)}};
    load({{"applications", nodes(json{{"bundleIdentifier", finderId}, {"desktop", desktop}})}});
    struct Case {
        Point p;
        ClickContext context;
        const char* details;
    };
    // (500, 50) is above the group and hits the scroll area. (500, 500) is left of the list, which
    // begins at x = 1000, and hits the group. (1100, 300) is in the list but left of the icon at x
    // = 1300.
    const Case cases[] = {
        {{500, 50}, ClickContext::desktop, "com.apple.finder | AXScrollArea"},
        {{500, 500}, ClickContext::desktop, "com.apple.finder | AXGroup ← AXScrollArea"},
        {{1100, 300}, ClickContext::desktop, "com.apple.finder | AXList ← AXGroup ← AXScrollArea"},
        {{1310, 130}, ClickContext::other, "com.apple.finder | AXImage ← AXList ← AXGroup ← AXScrollArea"},
        {{20, 810}, ClickContext::other, "com.apple.finder | AXButton ← AXGroup ← AXScrollArea"},
    };
    for (const auto& c : cases) {
        auto result = detect(c.p);
        EXPECT_EQ(result.context, c.context) << c.details;
        EXPECT_EQ(result.details, c.details);
        // The scroll area belongs directly to the application, so there is no window to report,
        // whether the desktop or an icon was hit.
        EXPECT_FALSE(result.window) << c.details;
        EXPECT_EQ(result.pid, world.apps().finderPid());
    }
}

// The window is level 0 and levels 1 to 3 are searched. The function is called directly, so the
// result does not depend on how the window was classified.
TEST_F(RecordedTreesTest, TheWherePopupIsSearchedFourLevelsDeepFortyChildrenWideOutsideScrollAreas)
{
    struct Case {
        const char* what;
        json children;
        std::optional<std::string> value;
    };
    // nest(2, popup) puts groups on levels 1 and 2 and the popup on level 3, the last one
    // searched. In the breadth-first case the deeper popup comes first in the list, so a
    // depth-first search would return the wrong one. A popup whose value is a number ends the
    // search without a value, even though "Later" would match further down.
    const Case cases[] = {
        {"at level 3", nodes(nest(2, popup("Documents"))), "Documents"},
        {"at level 4", nodes(nest(3, popup("Documents"))), std::nullopt},
        {"in a scroll area", nodes(with(nest(1, popup("Documents")), "role", "AXScrollArea")), std::nullopt},
        {"the 40th child", withAppended(fillers(39), popup("Documents")), "Documents"},
        {"the 41st child", withAppended(fillers(40), popup("Documents")), std::nullopt},
        {"breadth first", nodes(nest(1, popup("Deeper")), popup("Shallower")), "Shallower"},
        {"the first popup decides, text or not", nodes(with(popup("x"), "value", 3), nest(1, popup("Later"))),
            std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.windows().closeWindow("w");
        load(oneWindow(appId, windowNode(c.children, "AXDialog")));
        EXPECT_EQ(MacDetector::wherePopupValue(ports(), window("w")), c.value);
    }
}

// Reaches further down than the popup search, to level 7, and goes through scroll areas, which the
// popup search leaves out. An outline that is not the sidebar is not entered, which keeps the
// search out of long file lists.
TEST_F(RecordedTreesTest, TheSidebarIsSearchedEightLevelsDeepFortyChildrenWideOutsideOtherOutlines)
{
    const json found = sidebar(json::array());
    struct Case {
        const char* what;
        json children;
        bool isFound;
    };
    // nest(6, found) has groups on levels 1 to 6 and the sidebar on level 7. One more group moves
    // it to level 8, out of reach.
    const Case cases[] = {
        {"at level 7", nodes(nest(6, found)), true},
        {"at level 8", nodes(nest(7, found)), false},
        {"inside a scroll area", nodes(with(nest(1, found), "role", "AXScrollArea")), true},
        {"inside an element without a role", nodes(json{{"children", nodes(found)}}), true},
        {"inside another outline",
            nodes(json{{"role", "AXOutline"}, {"description", "list view"}, {"children", nodes(found)}}), false},
        {"an outline described otherwise", nodes(with(found, "description", "files")), false},
        {"the 40th child", withAppended(fillers(39), found), true},
        {"the 41st child", withAppended(fillers(40), found), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.windows().closeWindow("w");
        load(oneWindow(appId, windowNode(c.children)));
        auto result = MacDetector::findSidebar(ports(), window("w"));
        EXPECT_EQ(result.has_value(), c.isFound);
        if (result) {
            EXPECT_EQ(node(result)->text("AXDescription"), "sidebar");
        }
    }
}

// The fourth row holds an image with a value and a static text whose value is a number before the
// real label. Both must be passed over, so role and type of value count as well as position. The
// third row has its text one level too high and yields nothing.
TEST_F(RecordedTreesTest, ASidebarRowShowsItsFirstStaticTextTwoLevelsDown)
{
    auto text = [](json value) { return json{{"role", "AXStaticText"}, {"value", std::move(value)}}; };
    const json rows = nodes(sidebarRow("Tags", true), sidebarRow("Projects"),
        json{{"role", "AXRow"}, {"children", nodes(text("one level down"))}},
        json{{"role", "AXRow"},
            {"children",
                nodes(json{{"role", "AXCell"},
                    {"children", nodes(json{{"role", "AXImage"}, {"value", "an icon"}}, text(4), text("Later"))}})}});
    load(oneWindow(appId, windowNode(nodes(sidebar(rows)))));
    // The handles are copied out while the world is locked. The inner scope releases the lock
    // before the detector is called.
    std::vector<AXElement> handles;
    {
        auto guard = world.lock();
        // The window's first child is the sidebar, so its children are the rows, in the order in
        // which they were listed above.
        for (auto& row : world.windows().window("w")->children().at(0)->children())
            handles.push_back(row->handle());
    }

    using Text = MacDetector::SidebarRowText;
    EXPECT_EQ(MacDetector::sidebarRowText(ports(), handles[0]), (Text{"Tags", true}));
    EXPECT_EQ(MacDetector::sidebarRowText(ports(), handles[1]), (Text{"Projects", false}));
    EXPECT_EQ(MacDetector::sidebarRowText(ports(), handles[2]), std::nullopt);
    EXPECT_EQ(MacDetector::sidebarRowText(ports(), handles[3]), (Text{"Later", false}));
}

// The section of a row is the last header above it. Under Locations a title becomes a server,
// under Tags a tag, and under Favorites it gives no place.
TEST_F(RecordedTreesTest, APlaceComesFromAFixedTitleOrTheSidebarSectionOfTheMatchingRow)
{
    // "nas" is listed under Locations and again under Tags to show that the first matching row
    // decides. "Early" stands before any header, and the row without text must not disturb the
    // search or match the empty title.
    const json rows = nodes(sidebarRow("Early"), sidebarRow("Favorites", true), sidebarRow("Projects"),
        sidebarRow("Locations", true), json{{"role", "AXRow"}}, sidebarRow("nas"), sidebarRow("Tags", true),
        sidebarRow("Red"), sidebarRow("nas"));
    load(oneWindow(appId, windowNode(nodes(json{{"role", "AXSplitGroup"}, {"children", nodes(sidebar(rows))}}))));
    struct Case {
        const char* title;
        std::optional<Place> place;
    };
    // The first five titles match no row, so they have to be recognised without the sidebar.
    // "Tags" is itself a header and therefore no match.
    const Case cases[] = {
        {"Recents", Place::recents()},
        {"Network", Place::network()},
        {"AirDrop", Place::airDrop()},
        {"Shared", Place::shared()},
        {"Alex\u2019s iMac", Place::computer()},
        {"Red", Place::tag("Red")},
        {"nas", Place::server("nas")},
        {"Projects", std::nullopt},
        {"Early", std::nullopt},
        {"Tags", std::nullopt},
        {"Blue", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacDetector::placeFromTitle(ports(), c.title, window("w")), c.place) << c.title;

    // "Red" was a tag a moment ago. Without a sidebar there is no section to tell what it is, so
    // it has no place.
    world.windows().closeWindow("w");
    load(oneWindow(appId, windowNode(json::array())));
    EXPECT_EQ(MacDetector::placeFromTitle(ports(), "Red", window("w")), std::nullopt) << "no sidebar";
}

// The popup gives just a name and the items give full URLs. An item's parent is accepted when its
// name equals the popup's value, which keeps an unrelated URL in the window from being taken for
// the folder.
TEST_F(RecordedTreesTest, ADialogsFolderIsTheParentOfAnItemWhoseFolderHasTheWherePopupsName)
{
    const std::string documents = "file:///Users/alex/Documents/";
    // The outline has no description, so it does not count as the sidebar. It sits in a scroll
    // area, which the item search, unlike the popup search, must enter.
    auto list = [](json items) {
        return json{{"role", "AXScrollArea"}, {"children", nodes(json{{"role", "AXOutline"}, {"children", items}})}};
    };
    const json noItems = json::array();
    struct Case {
        const char* what;
        json children;
        std::optional<std::string> folder;
        std::optional<Place> place;
    };
    const Case cases[] = {
        {"an item of the folder", nodes(popup("Documents"), list(nodes(item(documents + "report.txt")))), documents,
            {}},
        {"a folder item", nodes(popup("Documents"), list(nodes(item(documents + "Projects/")))), documents, {}},
        {"the startup disk", nodes(popup("Macintosh HD"), list(nodes(item("file:///Applications/")))), "file:///", {}},
        {"items of another folder", nodes(popup("Documents"), list(nodes(item("file:///Users/alex/Downloads/a")))), {},
            {}},
        {"a later item after one that is not a file URL",
            nodes(popup("Documents"), list(nodes(item("https://example.com/Documents/a"), item(documents + "b")))),
            documents, {}},
        {"the sidebar is never searched",
            nodes(popup("Documents"), sidebar(nodes(item(documents + "report.txt"))), list(noItems)), {}, {}},
        {"below an item with a URL is never searched",
            nodes(popup("Documents"),
                list(nodes(with(item("file:///Users/alex/Downloads/a"), "children", nodes(item(documents + "b")))))),
            {}, {}},
        {"an empty list leaves the popup's place", nodes(popup("Recents"), list(noItems)), {}, Place::recents()},
        {"no where popup", nodes(list(nodes(item(documents + "report.txt")))), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.windows().closeWindow("w");
        load(oneWindow(appId, windowNode(c.children, "AXDialog")));
        auto location = MacDetector::dialogLocation(ports(), window("w"));
        EXPECT_EQ(location.folder, c.folder);
        EXPECT_EQ(location.place, c.place);
    }
}

// Three independent bounds keep the search short in a huge window. Each is tested just inside and
// just outside, and the number of visits shows that the search really stopped there.
TEST_F(RecordedTreesTest, TheItemSearchStopsAtDepthFourteenSixtyChildrenAndEightHundredElements)
{
    const std::string documents = "file:///Users/alex/Documents/";
    const json found = item(documents + "report.txt");
    // Fourteen groups of 56 leaves take 1 + 14 × 57 = 799 visits before the item.
    auto crowd = [&](int extraLeaves) {
        auto children = json::array();
        // The extra leaf goes into the first group and moves the item from the 800th to the 801st
        // place. That group then has 57 leaves, still below sixty, so the bound on visits alone
        // decides.
        for (int i = 0; i < 14; ++i)
            children.push_back({{"role", "AXGroup"}, {"children", fillers(56 + (i == 0 ? extraLeaves : 0))}});
        children.push_back(found);
        return children;
    };
    struct Case {
        const char* what;
        json children;
        bool isFound;
        int visits;
    };
    // The window counts as a visit at depth 0. At depth 14 that makes 1 window + 13 groups + 1
    // item = 15. At depth 15 the 14 groups are visited and the item is not, again 15. For children
    // it is 1 + 59 + 1 = 61 with the item in 60th place, and 1 + 60 = 61 without it in 61st.
    const Case cases[] = {
        {"at depth 14", nodes(nest(13, found)), true, 15},
        {"at depth 15", nodes(nest(14, found)), false, 15},
        {"the 60th child", withAppended(fillers(59), found), true, 61},
        {"the 61st child", withAppended(fillers(60), found), false, 61},
        {"the 800th element", crowd(0), true, 800},
        {"the 801st element", crowd(1), false, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.windows().closeWindow("w");
        load(oneWindow(appId, windowNode(c.children, "AXDialog")));
        // Starts at zero for each case, because the search adds to the caller's counter and
        // measures its bound by it.
        int counter = 0;
        auto folder = MacDetector::folderFromItemURLs(ports(), window("w"), 0, counter, "Documents");
        EXPECT_EQ(folder, c.isFound ? std::optional<std::string>(documents) : std::nullopt);
        EXPECT_EQ(counter, c.visits);
    }
}

} // namespace
} // namespace quarrow::test
