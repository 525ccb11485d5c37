/*
 * Drives navigation in Maya's file dialog and checks which of two routes took it to the folder.
 * The path is first written into the Look-in field and confirmed with Return; if that field
 * doesn't then show the folder, the path goes through the File name field instead. Simple cases
 * use the simulator's own Maya dialog, while the others build a Qt-like one whose fields answer
 * through callbacks, so a test can make either route fail in a chosen way. Results are read from
 * the field texts and the "Maya" log lines.
 */
#include "mac/MayaNavigation.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mac/MacNavigationFixture.h"

namespace quarrow::test {
namespace {

constexpr Rect dialogFrame{200, 150, 600, 400};

/// A home with Documents/Projects; Maya dialogs open on the home folder with "scene.ma" as the file name.
class MayaNavigationTest : public MacNavigationFixture {
protected:
    MayaNavigationTest() { makeFolder(home + "/Documents/Projects"); }

    Detection::Result openDialog(const std::string& id, bool hasLookIn, bool hasFileName)
    {
        maya.openDialog({.id = id,
            .frame = dialogFrame,
            .path = home,
            .hasLookIn = hasLookIn,
            .hasFileName = hasFileName,
            .fileName = "scene.ma"});
        return windowTarget(ClickContext::appFileDialog, id);
    }

    /// What the Look-in field shows for a path: absent to leave it as it is.
    using Shows = std::function<std::optional<std::string>(const std::string& path)>;

    /** A Qt-like dialog of its own on the home folder. A path written into the Look-in field makes it show
        `lookInShows(path)`; Return in the File name field with a folder path makes the Look-in field show
        `arrivalShows(path)` and empties the File name field. */
    Detection::Result openQtDialog(Shows lookInShows, Shows arrivalShows)
    {
        // Each dialog gets a process of its own, so a test that opens several can quit one before
        // adding the next under the same id "qt".
        auto pid = world.apps().launchApp({"com.autodesk.Maya.2025", "Maya", std::nullopt});
        auto guard = world.lock();
        auto& window = world.windows().addWindow(
            {.id = "qt", .pid = pid, .frame = dialogFrame, .title = "Open", .subrole = "AXDialog"});
        auto& combo = window.addChild("AXComboBox", {280, 160, 300, 24});
        combo.setIdentifier("MayaWindow.QFileDialog.lookInCombo");
        auto& lookIn = combo.addChild("AXTextField", combo.frame());
        lookIn.setValue(home);
        auto& fileName = window.addChild("AXTextField", {290, 480, 300, 24});
        fileName.setIdentifier("MayaWindow.QFileDialog.fileNameEdit");
        fileName.setValue(std::string("scene.ma"));
        // A write reports success whatever the field then shows, even when an absent value leaves
        // it unchanged. The result code therefore says nothing about arrival, and the navigator
        // has to read the text back.
        lookIn.onSetAttribute = [lookInShows](sim::ElementNode& node, const std::string& name,
                                    const AXValue& value) -> std::optional<AXError> {
            if (name != "AXValue")
                return std::nullopt;
            if (auto shown = lookInShows(axText(value).value_or("")))
                node.set("AXValue", *shown);
            return AXError::success;
        };
        lookIn.onKey = [](sim::ElementNode&, const InputEvent& event) { return event.keyCode == keyCode::returnKey; };
        // The callback is stored in one node and needs another, so it holds a weak reference and
        // checks it on use instead of keeping the field alive.
        auto lookInNode = lookIn.weak_from_this();
        fileName.onKey = [this, lookInNode, arrivalShows](sim::ElementNode& node, const InputEvent& event) {
            if (event.keyCode != keyCode::returnKey)
                return false;
            auto typed = node.text("AXValue").value_or("");
            auto field = lookInNode.lock();
            // Acts on the key press alone, since the press empties the text and the release would
            // find no path. A name such as "scene.ma" fails the leading slash test, so Return then
            // leaves both fields as they are.
            if (event.type == EventType::keyDown && field && typed.starts_with('/')
                && std::filesystem::is_directory(world.hostPath(typed))) {
                if (auto shown = arrivalShows(typed))
                    field->setValue(*shown);
                node.setValue(std::string());
            }
            return true;
        };
        world.windows().focus(fileName);
        return target(ClickContext::appFileDialog, window.handle(), pid);
    }

    std::string lookInText()
    {
        auto guard = world.lock();
        // Children are found by the order in which openQtDialog adds them: the combo box is 0,
        // with the text field inside it, and the File name field is 1.
        auto* combo = world.windows().window("qt")->childAt(0);
        return combo->childAt(0)->text("AXValue").value_or("?");
    }
    std::string fileNameText()
    {
        auto guard = world.lock();
        return world.windows().window("qt")->childAt(1)->text("AXValue").value_or("?");
    }
};

TEST_F(MayaNavigationTest, TheLookInFieldTakesTheDialogThere)
{
    auto dialog = openDialog("m", true, true);
    // Finder goes to the front first, so the later check on the frontmost process shows that the
    // navigation activated Maya.
    world.apps().activate(world.apps().finderPid());
    goTo(home + "/Documents/Projects", dialog);
    EXPECT_EQ(maya.target("m"), home + "/Documents/Projects");
    EXPECT_EQ(maya.fileNameText("m"), "scene.ma");
    EXPECT_EQ(world.apps().frontmostPid(), dialog.pid);
    EXPECT_EQ(lines("Maya"), std::vector<std::string>{"Maya dialog → folder via Look in"});
}

TEST_F(MayaNavigationTest, ADialogWithNeitherFieldIsLogged)
{
    auto dialog = openDialog("m", false, false);
    goTo(home + "/Documents/Projects", dialog);
    EXPECT_EQ(maya.target("m"), home);
    EXPECT_EQ(lines("Maya"), std::vector<std::string>{"Maya dialog: no Look in or File name field"});
}

// A trailing "/" or "/./" still matches the folder, so the form of an absolute path doesn't
// matter. "Documents/Projects" and "~/Documents/Projects" don't count even though they could mean
// the same place, because neither is absolute.
TEST_F(MayaNavigationTest, ArrivalCountsOnlyForTheAbsolutePathTheLookInFieldShows)
{
    auto same = [](const std::string& path) -> std::optional<std::string> { return path; };
    auto unchanged = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    auto relative = [](const std::string&) -> std::optional<std::string> { return "Documents/Projects"; };
    auto homeRelative = [](const std::string&) -> std::optional<std::string> { return "~/Documents/Projects"; };
    struct Case {
        const char* name;
        Shows lookInShows;
        Shows arrivalShows;
        std::vector<std::string> lines;
        std::string fileName;
    };
    // In the two relative rows Return has emptied the File name field and its text isn't put back
    // without an arrival, hence the "" expected there. Rows that succeed through Look in leave
    // that field alone.
    const Case cases[] = {
        {"trailing slash", [](const std::string& path) -> std::optional<std::string> { return path + "/"; }, same,
            {"Maya dialog → folder via Look in"}, "scene.ma"},
        {"dotted path", [](const std::string& path) -> std::optional<std::string> { return path + "/./"; }, same,
            {"Maya dialog → folder via Look in"}, "scene.ma"},
        // The File name field's earlier text is put back once the dialog arrived.
        {"Look in not editable", unchanged, same, {"Maya dialog → folder via File name"}, "scene.ma"},
        {"relative path", relative, relative, {"Maya dialog didn't go to the folder"}, ""},
        {"home-relative path", homeRelative, homeRelative, {"Maya dialog didn't go to the folder"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        auto dialog = openQtDialog(c.lookInShows, c.arrivalShows);
        auto took = goTo(home + "/Documents/Projects", dialog);
        EXPECT_EQ(lines("Maya"), c.lines);
        EXPECT_EQ(fileNameText(), c.fileName);
        EXPECT_LT(took, seconds(2.5));
        world.apps().quitApp(dialog.pid);
    }
}

TEST_F(MayaNavigationTest, ALookInFieldThatShowsTheTypedPathOnlyUntilReturnIsNoArrival)
{
    // The field echoes what is typed, but the dialog refuses the folder on Return and shows its own folder again.
    auto same = [](const std::string& path) -> std::optional<std::string> { return path; };
    auto dialog = openQtDialog(same, same);
    {
        auto guard = world.lock();
        // Replaces the Look-in field's Return handling and nothing else. The write shows the full
        // path and the key press turns it back to the home folder, so a check made before Return
        // would report a false arrival. The File name route still works because its handler sets
        // this field directly.
        world.windows().window("qt")->childAt(0)->childAt(0)->onKey
            = [this](sim::ElementNode& node, const InputEvent& event) {
                  if (event.keyCode != keyCode::returnKey)
                      return false;
                  if (event.type == EventType::keyDown)
                      node.setValue(home);
                  return true;
              };
    }
    goTo(home + "/Documents/Projects", dialog);
    EXPECT_EQ(lines("Maya"), std::vector<std::string>{"Maya dialog → folder via File name"});
    EXPECT_EQ(lookInText(), home + "/Documents/Projects");
    EXPECT_EQ(fileNameText(), "scene.ma");
}

TEST_F(MayaNavigationTest, AFieldThatCannotBeSetEndsTheAttempt)
{
    auto dialog = openQtDialog([](const std::string& path) -> std::optional<std::string> { return path; },
        [](const std::string& path) -> std::optional<std::string> { return path; });
    {
        auto guard = world.lock();
        world.windows().window("qt")->childAt(1)->onSetAttribute
            = [](sim::ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
            return name == "AXValue" ? std::optional(AXError::attributeUnsupported) : std::nullopt;
        };
        world.windows().window("qt")->childAt(0)->childAt(0)->onSetAttribute
            = world.windows().window("qt")->childAt(1)->onSetAttribute;
    }
    goTo(home + "/Documents/Projects", dialog);
    // One line per field: the refused Look-in write leads on to the File name field, whose refusal
    // ends the navigation with the dialog still on the home folder. -25205 is the macOS code for
    // the attributeUnsupported error returned above.
    EXPECT_EQ(lines("Maya"),
        (std::vector<std::string>{
            "Maya dialog: couldn't set field (AXError -25205)", "Maya dialog: couldn't set field (AXError -25205)"}));
    EXPECT_EQ(lookInText(), home);
}

} // namespace
} // namespace quarrow::test
