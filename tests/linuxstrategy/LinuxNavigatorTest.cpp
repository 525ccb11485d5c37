// The Linux navigator's rules that need no desktop, against a scripted window on the accessibility bus: which paths
// may be typed, what a GTK chooser's location entry keeps and when a chooser counts as arrived. The real applications
// are driven in tests/linux.

#include "linux/LinuxNavigator.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/LinuxDetector.h"
#include "platform/Events.h"
#include "platform/FileManagerService.h"
#include "platform/KeyCodes.h"
#include "support/NavigationFixture.h"

namespace quarrow::test {
namespace {

/** One window of one application (pid 7) on the accessibility bus, whose location entry has the focus and takes
    the keys posted: a GTK file chooser as the navigator meets it, or a file manager whose location bar shows as
    buttons until Control-L. It is frontmost once raised. Return in the entry (or its "activate" action) with a
    folder's path (ending in "/") empties it, as a Save chooser that moved does; an Open chooser removes the entry
    (it stops answering) and shows the folder in its path bar, a button named after it. The entry may also stop
    answering with no path bar, and the first Returns may pass unheeded. Every text written, action performed and
    key pressed is kept. */
class ScriptedWindow final : public Accessibility, public EventTaps {
public:
    enum class Part { systemWide, application, window, entry, pathButton };
    static constexpr std::int32_t processId = 7;

    static AXElement element(Part part) { return AXElement(std::make_shared<Ref>(part)); }

    std::string entryText;
    bool stopsAnsweringOnceActivated = false;
    bool isOpenChooser = false;
    int returnsUnheeded = 0;
    std::vector<std::string> written;
    std::vector<std::string> performed;
    std::vector<std::uint16_t> keysPressed;

    std::shared_ptr<EventTap> createTap(
        EventTapLocation, EventTapPlacement, EventTapOptions, EventMask, Callback) override
    {
        return nullptr;
    }
    void post(EventTapLocation, const InputEvent& event) override
    {
        if (event.type != EventType::keyDown)
            return;
        keysPressed.push_back(event.keyCode);
        if (event.keyCode == keyCode::returnKey && returnsUnheeded-- <= 0)
            accept();
    }
    InputEvent keyboardEvent(EventSourceState, std::uint16_t code, bool isKeyDown) override
    {
        InputEvent event;
        event.type = isKeyDown ? EventType::keyDown : EventType::keyUp;
        event.keyCode = code;
        return event;
    }

    AXElement systemWide() override { return element(Part::systemWide); }
    AXElement application(std::int32_t) override { return element(Part::application); }
    AXError setMessagingTimeout(const AXElement&, double) override { return AXError::success; }
    AXResult<AXElement> elementAtPosition(const AXElement&, float, float) override
    {
        return AXResult<AXElement>::failed(AXError::failure);
    }
    AXResult<std::int32_t> pid(const AXElement&) override { return AXResult<std::int32_t>::of(processId); }
    AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) override
    {
        const auto part = partOf(element);
        if (part == Part::window && name == "AXParent")
            return value(ScriptedWindow::element(Part::application));
        if (part == Part::application && name == "AXFrontmost")
            return value(true);
        if (part == Part::systemWide && name == "AXFocusedUIElement")
            return value(ScriptedWindow::element(Part::entry));
        if (part == Part::entry && name == "AXRole")
            return value(std::string("AXTextField"));
        if (part == Part::entry && name == "AXValue")
            return isAnswering ? value(entryText) : AXResult<AXValue>::failed(AXError::failure);
        if (part == Part::pathButton && name == "AXRole")
            return value(std::string("AXButton"));
        if (part == Part::pathButton && name == "AXTitle")
            return value(pathButtonTitle);
        return AXResult<AXValue>::failed(AXError::attributeUnsupported);
    }
    AXResult<std::vector<AXResult<AXValue>>> copyMultipleAttributes(
        const AXElement&, const std::vector<std::string>&) override
    {
        return AXResult<std::vector<AXResult<AXValue>>>::failed(AXError::notImplemented);
    }
    AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t, std::size_t) override
    {
        AXElementList children;
        if (partOf(element) == Part::window && name == "AXChildren" && !pathButtonTitle.empty())
            children.push_back(ScriptedWindow::element(Part::pathButton));
        return AXResult<AXElementList>::of(children);
    }
    AXResult<std::size_t> attributeCount(const AXElement&, const std::string&) override
    {
        return AXResult<std::size_t>::failed(AXError::attributeUnsupported);
    }
    AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) override
    {
        if (partOf(element) != Part::entry || name != "AXValue" || !axText(value))
            return AXError::attributeUnsupported;
        written.push_back(*axText(value));
        entryText = *axText(value);
        return AXError::success;
    }
    AXError performAction(const AXElement& element, const std::string& action) override
    {
        performed.push_back(action);
        if (partOf(element) == Part::entry && action == "activate")
            accept();
        return AXError::success;
    }
    bool isProcessTrusted(bool) override { return true; }

private:
    struct Ref final : AXElementRef {
        explicit Ref(Part part)
            : part(part)
        {
        }
        bool isSame(const AXElementRef& other) const override
        {
            auto* ref = dynamic_cast<const Ref*>(&other);
            return ref && ref->part == part;
        }
        std::size_t hashValue() const override { return static_cast<std::size_t>(part); }
        Part part;
    };

    void accept()
    {
        if (!entryText.ends_with('/'))
            return;
        if (isOpenChooser) {
            std::string_view path(entryText);
            path.remove_suffix(1);
            pathButtonTitle = path.substr(path.rfind('/') + 1);
        }
        entryText.clear();
        isAnswering = !stopsAnsweringOnceActivated && !isOpenChooser;
    }

    static Part partOf(const AXElement& element) { return static_cast<const Ref*>(element.ref())->part; }
    static AXResult<AXValue> value(AXValue value) { return AXResult<AXValue>::of(std::move(value)); }

    bool isAnswering = true;
    std::string pathButtonTitle;
};

/// A file manager service that keeps the URLs it was asked to show.
class RecordingFileManager final : public FileManagerService {
public:
    bool showFolders(const std::vector<std::string>& folderURLs) override
    {
        shown.insert(shown.end(), folderURLs.begin(), folderURLs.end());
        return true;
    }
    bool showItems(const std::vector<std::string>&) override { return false; }

    std::vector<std::string> shown;
};

class LinuxNavigatorTest : public NavigationFixture {
protected:
    /// Navigates to the folder at `path` in the scripted window, taken for a window of `kind`.
    void goToIn(LinuxDetector::WindowKind kind, const std::string& path)
    {
        Detection::Result target;
        target.context
            = LinuxDetector::isFileManager(kind) ? ClickContext::fileManagerWindow : ClickContext::fileDialog;
        target.details = std::string(LinuxDetector::nameOf(kind)) + " | test";
        target.window = ScriptedWindow::element(ScriptedWindow::Part::window);
        target.pid = ScriptedWindow::processId;
        onQueue([&] { linuxNavigator.navigateToFolder(FileURL::fromPath(path, true), target); });
    }

    ScriptedWindow window;
    SystemWideElement systemWide{window, world.runtime()};
    Detection::Ports detector{
        window, detectorPorts().workspace, nullptr, detectorPorts().folderInfo, world.logs(), systemWide};
    RecordingFileManager fileManager;
    LinuxNavigator linuxNavigator{detector, window, world.runtime().clock(), LinuxPlaces{}, &fileManager};
};

TEST_F(LinuxNavigatorTest, APathThatIsNotUtf8IsNeverTypedAndGoesToTheDesktopAsAURL)
{
    using Kind = LinuxDetector::WindowKind;
    const std::string latin1 = "/home/alex/caf\xE9";
    for (auto kind : {Kind::thunar, Kind::nautilus, Kind::pcmanfm, Kind::gtkFileChooser, Kind::gtk4FileChooser,
             Kind::qtFileDialog}) {
        SCOPED_TRACE(LinuxDetector::nameOf(kind));
        log->clear();
        window.performed.clear();
        goToIn(kind, latin1);
        // Refused before the window is raised or sent a key, with the folder named.
        EXPECT_TRUE(hasLine(std::string(LinuxDetector::nameOf(kind))
            + ": the folder's path is not UTF-8 and cannot be typed into the window; not moved | "
              "file:///home/alex/caf%E9"))
            << testing::PrintToString(lines());
        EXPECT_EQ(window.written, std::vector<std::string>{});
        EXPECT_EQ(window.performed, std::vector<std::string>{});
        EXPECT_EQ(window.keysPressed, std::vector<std::uint16_t>{});
    }

    // The file manager service takes URLs: every byte of the name reaches it, encoded.
    onQueue([&] {
        linuxNavigator.navigateToFolder(
            FileURL::fromPath(latin1, true), target(ClickContext::desktop, std::nullopt, 0));
    });
    EXPECT_EQ(fileManager.shown, std::vector<std::string>{"file:///home/alex/caf%E9/"});
}

TEST_F(LinuxNavigatorTest, AGtkSaveChooserKeepsTheNameTypedAndAnOpenOneArrivesWithoutItsEntry)
{
    struct Row {
        const char* shows;
        bool isOpenChooser;
        std::string before;
        /// The entry's last text written: the path, or what was put back.
        std::string lastWritten;
    };
    const std::vector<Row> rows{
        {"a Save chooser's Name field", false, "notes.txt", "notes.txt"},
        {"a name with spaces and a dot first", false, " .hidden draft", " .hidden draft"},
        {"an empty Name field", false, "", "/home/alex/Downloads/"},
        {"an Open chooser, which removes its entry as it moves", true, "inside-0.txt", "/home/alex/Downloads/"},
    };
    for (auto kind : {LinuxDetector::WindowKind::gtkFileChooser, LinuxDetector::WindowKind::gtk4FileChooser})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(LinuxDetector::nameOf(kind)) + ": " + row.shows);
            log->clear();
            window = ScriptedWindow();
            window.isOpenChooser = row.isOpenChooser;
            window.entryText = row.before;
            goToIn(kind, "/home/alex/Downloads");
            EXPECT_TRUE(hasLine(std::string(LinuxDetector::nameOf(kind)) + ": moved to the folder"))
                << testing::PrintToString(lines());
            ASSERT_FALSE(window.written.empty());
            EXPECT_EQ(window.written.back(), row.lastWritten);
            EXPECT_FALSE(log->contains("could not be put back")) << testing::PrintToString(lines());
        }
}

TEST_F(LinuxNavigatorTest, AGtkChooserThatLetsTheFirstReturnsPassIsToldAgain)
{
    window.entryText = "notes.txt";
    window.returnsUnheeded = 2;
    goToIn(LinuxDetector::WindowKind::gtkFileChooser, "/home/alex/Downloads");
    EXPECT_TRUE(hasLine("GTK file chooser: moved to the folder")) << testing::PrintToString(lines());
    EXPECT_EQ(window.entryText, "notes.txt");
}

TEST_F(LinuxNavigatorTest, AGtkChooserWhoseEntryCannotBeReadAndWhosePathBarShowsNoFolderHasNotArrived)
{
    window.entryText = "notes.txt";
    window.stopsAnsweringOnceActivated = true;
    goToIn(LinuxDetector::WindowKind::gtkFileChooser, "/home/alex/Downloads");
    EXPECT_TRUE(hasLine("GTK file chooser: the dialog did not take the folder in time"))
        << testing::PrintToString(lines());
    EXPECT_FALSE(log->contains("moved to the folder", "Navigate")) << testing::PrintToString(lines());
}

} // namespace
} // namespace quarrow::test
