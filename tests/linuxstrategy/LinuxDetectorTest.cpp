// The Linux detector's reading of windows against hand-written element trees: the applications and dialogs a test
// session has no real copy of, and the cases that decide between kinds.

#include "linux/LinuxDetector.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/DetectorFixture.h"

namespace quarrow::test {
namespace {

using nlohmann::json;

const json whole = {0, 100, 600, 400};

json label(const std::string& text, json frame)
{
    return {{"role", "AXStaticText"}, {"title", text}, {"frame", std::move(frame)}};
}

/// The hit element, the whole window's size, inside one group.
json content(json extra = json::array())
{
    extra.push_back(
        {{"role", "AXGroup"}, {"frame", whole}, {"children", json::array({{{"role", "AXList"}, {"frame", whole}}})}});
    return extra;
}

json topLevel(json children, const std::string& subrole, const std::string& title = "Window")
{
    return {{"id", "w"}, {"subrole", subrole}, {"title", title}, {"frame", whole}, {"children", std::move(children)}};
}

json application(const std::string& name, json window)
{
    return {{"applications",
        json::array({{{"bundleIdentifier", "org.example." + name}, {"name", name}, {"frontmost", true},
            {"windows", json::array({std::move(window)})}}})}};
}

/** A Qt file dialog's fields as Qt lays them out: labels left, fields right on the same rows. The combo box names
    the folder; the text field carries its label's name only when `namesFileField`. */
json qtFields(bool namesFileField, const std::string& folder = "/home/alex/Projects")
{
    json fileName = {{"role", "AXTextField"}, {"value", ""}, {"frame", {90, 460, 400, 22}}};
    if (namesFileField)
        fileName["title"] = "File name:";
    return json::array({
        label("Look in:", {10, 110, 70, 24}),
        {{"role", "AXComboBox"}, {"title", folder}, {"frame", {90, 110, 350, 24}}},
        // A second combo box on another row ("Files of type:") must not be taken for "Look in:".
        label("Files of type:", {10, 490, 70, 24}),
        {{"role", "AXComboBox"}, {"title", "All Files (*)"}, {"frame", {90, 490, 400, 22}}},
        label("File name:", {10, 460, 70, 24}),
        std::move(fileName),
    });
}

class LinuxDetectorTest : public DetectorFixture {
protected:
    Detection::Result detectAt(Point point)
    {
        Detection::Result result;
        onQueue([&] {
            result = detector.detect(point);
            detector.resolveFolder(result);
        });
        return result;
    }

    LinuxDetector::Reader detector{ports(), &world.platform().windowList};
};

struct KindCase {
    const char* what;
    json recording;
    ClickContext context;
    std::optional<LinuxDetector::WindowKind> kind;
};

std::vector<KindCase> kindCases()
{
    using Kind = LinuxDetector::WindowKind;
    const json chooser = {{"role", "AXGroup"}, {"frame", whole},
        {"attributes", {{"AXRoleDescription", "file chooser"}}}, {"children", content()}};
    const json gtk4Chooser
        = {{"role", "AXGroup"}, {"title", "GtkFileChooserWidget"}, {"frame", whole}, {"children", content()}};
    const json labelsOnly = json::array({label("Look in:", {10, 110, 70, 24}), label("File name:", {10, 460, 70, 24})});
    return {
        {"NautilusByItsName", application("nautilus", topLevel(content(), "AXStandardWindow")),
            ClickContext::fileManagerWindow, Kind::nautilus},
        {"NautilusByItsApplicationId", application("org.gnome.Nautilus", topLevel(content(), "AXStandardWindow")),
            ClickContext::fileManagerWindow, Kind::nautilus},
        {"Nemo", application("Nemo", topLevel(content(), "AXStandardWindow")), ClickContext::fileManagerWindow,
            Kind::nemo},
        {"PCManFM", application("pcmanfm", topLevel(content(), "AXStandardWindow")), ClickContext::fileManagerWindow,
            Kind::pcmanfm},
        {"Caja", application("caja", topLevel(content(), "AXStandardWindow")), ClickContext::fileManagerWindow,
            Kind::caja},
        // Named like PCManFM and more: told apart whole.
        {"PCManFMQt", application("pcmanfm-qt", topLevel(content(), "AXStandardWindow")),
            ClickContext::fileManagerWindow, Kind::pcmanfmQt},
        {"AChooserThePortalsBackEndShows",
            application("xdg-desktop-portal-gtk", topLevel(json::array({chooser}), "AXDialog")),
            ClickContext::fileDialog, Kind::gtkFileChooser},
        {"AFileManagersDialogIsNotAFolderWindow", application("nemo", topLevel(content(), "AXDialog")),
            ClickContext::other, {}},
        {"AGtk3Chooser", application("gedit", topLevel(json::array({chooser}), "AXDialog")), ClickContext::fileDialog,
            Kind::gtkFileChooser},
        {"AGtk4Chooser", application("python3", topLevel(json::array({gtk4Chooser}), "AXDialog")),
            ClickContext::fileDialog, Kind::gtk4FileChooser},
        {"AQtDialogWithANamedFileNameField", application("krita", topLevel(content(qtFields(true)), "AXDialog")),
            ClickContext::fileDialog, Kind::qtFileDialog},
        {"AQtDialogWhoseFileNameFieldIsOnItsLabelsRow",
            application("krita", topLevel(content(qtFields(false)), "AXStandardWindow")), ClickContext::fileDialog,
            Kind::qtFileDialog},
        {"AQtDialogWithTheLabelsButNoFields", application("krita", topLevel(content(labelsOnly), "AXDialog")),
            ClickContext::other, {}},
        {"AnotherApplicationsWindow", application("firefox", topLevel(content(), "AXStandardWindow")),
            ClickContext::other, {}},
    };
}

class LinuxDetectorKindsTest : public LinuxDetectorTest, public testing::WithParamInterface<KindCase> { };

TEST_P(LinuxDetectorKindsTest, TellsTheWindowApartByItsApplicationAndTree)
{
    load(GetParam().recording);
    auto result = detectAt({300, 300});
    EXPECT_EQ(result.context, GetParam().context) << result.details;
    EXPECT_EQ(LinuxDetector::kindOf(result), GetParam().kind) << result.details;
    if (GetParam().context == ClickContext::other) {
        EXPECT_FALSE(result.window);
        // The log line says which application it was.
        EXPECT_NE(
            result.details.find(GetParam().recording["applications"][0]["name"].get<std::string>()), std::string::npos)
            << result.details;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LinuxDetectorKindsTest, testing::ValuesIn(kindCases()),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.what); });

struct LocationCase {
    const char* what;
    std::string shown;
    std::optional<std::string> folder;
};

class LinuxDetectorLocationTest : public LinuxDetectorTest, public testing::WithParamInterface<LocationCase> { };

// Nautilus (GTK 4) keeps its location entry, a text area to AT-SPI, hidden behind the path bar's buttons.
TEST_P(LinuxDetectorLocationTest, AFileManagersFolderIsWhatItsLocationEntryHolds)
{
    const json entry = {{"role", "AXTextArea"}, {"value", GetParam().shown}, {"frame", {0, 0, 0, 0}}};
    load(application("org.gnome.Nautilus", topLevel(content(json::array({entry})), "AXStandardWindow")));
    auto result = detectAt({300, 300});
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::nautilus) << result.details;
    EXPECT_EQ(result.folder, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Entries, LinuxDetectorLocationTest,
    testing::Values(LocationCase{"APath", "/home/alex/It's (1)/", "file:///home/alex/It's%20(1)/"},
        // What Nautilus shows for a path it cannot show as text.
        LocationCase{"AFileURI", "file:///home/alex/line%0Abreak", "file:///home/alex/line%0Abreak/"},
        LocationCase{"APlacesLocation", "recent:///", std::nullopt}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.what); });

/** A path button as PCManFM-Qt shows one: a check box named after its folder, checked for the folder shown. While
    the bar is laid out anew every button is still where it was made, at the bar's left. */
json pathButton(const std::string& name, bool isChecked = false)
{
    return {{"role", "AXCheckBox"}, {"title", name}, {"value", isChecked ? 1 : 0}, {"frame", {0, 110, 40, 24}}};
}

struct PathButtonsCase {
    const char* what;
    json buttons;
    std::string title;
    std::optional<std::string> folder;
};

class LinuxDetectorPathButtonsTest : public LinuxDetectorTest, public testing::WithParamInterface<PathButtonsCase> { };

TEST_P(LinuxDetectorPathButtonsTest, PCManFMQtsFolderIsReadFromItsPathButtons)
{
    const json bar = {{"role", "AXGroup"}, {"frame", {0, 110, 600, 24}}, {"children", GetParam().buttons}};
    load(application("pcmanfm-qt", topLevel(content(json::array({bar})), "AXStandardWindow", GetParam().title)));
    auto result = detectAt({300, 300});
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::pcmanfmQt) << result.details;
    EXPECT_EQ(result.folder, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Bars, LinuxDetectorPathButtonsTest,
    testing::Values(
        // The bar lists its buttons from the folder shown back to the root, and those gone up from after it.
        PathButtonsCase{"FromTheRootToTheCheckedOne",
            json::array({pathButton("deeper"), pathButton("It's (1)", true), pathButton("home"), pathButton("/")}),
            "It's (1)", "file:///home/It's%20(1)/"},
        PathButtonsCase{"TheRoot", json::array({pathButton("home"), pathButton("/", true)}), "/", "file:///"},
        // A name with a newline shows as a space in its button, and the title holds it as it is.
        PathButtonsCase{"ACheckedButtonNotNamedAsTheTitle",
            json::array({pathButton("line break", true), pathButton("/")}), "line\nbreak", std::nullopt},
        PathButtonsCase{"NoneChecked", json::array({pathButton("home"), pathButton("/")}), "home", std::nullopt}),
    [](const testing::TestParamInfo<PathButtonsCase>& info) { return std::string(info.param.what); });

TEST_F(LinuxDetectorTest, AQtDialogsFolderIsWhatItsLookInComboShows)
{
    load(application("krita", topLevel(content(qtFields(false, "/home/alex/It's (1)")), "AXDialog")));
    auto result = detectAt({300, 300});
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::qtFileDialog) << result.details;
    EXPECT_EQ(result.folder, "file:///home/alex/It's%20(1)/");
}

TEST_F(LinuxDetectorTest, APointOverNoWindowOrTheDesktopIsTheDesktopAndAnythingElseUnreadIsOther)
{
    load(application("nautilus", topLevel(content(), "AXStandardWindow")));
    auto onWindow = detectAt({300, 300});
    EXPECT_EQ(onWindow.context, ClickContext::fileManagerWindow) << onWindow.details;
    // Below the window only the desktop remains.
    auto below = detectAt({300, 700});
    EXPECT_EQ(below.context, ClickContext::desktop) << below.details;
    EXPECT_FALSE(below.window);
    // Without a window list the detector cannot tell the desktop from an application that is not on the bus.
    LinuxDetector::Reader blind{ports()};
    Detection::Result unread;
    onQueue([&] { unread = blind.detect({300, 700}); });
    EXPECT_EQ(unread.context, ClickContext::other) << unread.details;
}

TEST_F(LinuxDetectorTest, LogLinesNameEveryContextInTheDesktopsOwnWords)
{
    const std::pair<ClickContext, std::string_view> words[] = {
        {ClickContext::fileManagerWindow, "file manager window"},
        {ClickContext::fileDialog, "Open/Save dialog"},
        {ClickContext::appFileDialog, "application file dialog"},
        {ClickContext::desktop, "desktop"},
        {ClickContext::other, "other"},
    };
    for (const auto& [context, text] : words)
        EXPECT_EQ(detector.description(context), text);
}

} // namespace
} // namespace quarrow::test
