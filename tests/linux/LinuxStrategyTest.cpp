#include <filesystem>
#include <fstream>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "capture/ClickDecision.h"
#include "context/AXRead.h"
#include "folders/FolderInfoContext.h"
#include "host/RealSystemInfo.h"
#include "host/RealVolumes.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/DBusFileManager.h"
#include "host/linux/GtkWindowActions.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "linux/LinuxDetector.h"
#include "linux/LinuxNavigator.h"
#include "platform/KeyCodes.h"
#include "platform/Localization.h"
#include "platform/Utf8.h"
#include "values/FileURL.h"

namespace quarrow::test {
namespace {

/** Folder names that break anything that quotes, splits or parses them on the way to the window; the last is Latin-1,
    not UTF-8, which no text on the accessibility bus can carry. */
const std::vector<std::string> hostileNames{
    "-n it's \"quoted\" (1)",
    "two  spaces; $HOME `x` *",
    "line\nbreak",
    "back\\slash \\n ünïcødé 日本",
    "caf\xE9 Latin-1",
};

/// The name typed into a Save chooser's Name field before each move, which must still be there after it.
const std::string typedName = "notes.txt";

/// What the navigator logs when it refuses to type a path that is not UTF-8 into a window of the kind.
std::string refusal(const std::string& kind, const std::string& path)
{
    return kind + ": the folder's path is not UTF-8 and cannot be typed into the window; not moved | "
        + FileURL::fromPath(path, true);
}

/// The titles and processes of the windows listed, for a failure's message.
std::string listed(const WindowList& windows)
{
    std::string text;
    for (const auto& window : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
        text += "\"" + window.name.value_or("") + "\" of " + std::to_string(window.ownerPid.value_or(0)) + "; ";
    return text;
}

/** Detection and navigation of the Linux strategy against real applications, through the core's entry points and
    the same ports the program runs on. */
class LinuxStrategyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.logs.addSink(log);
        session.logs.setShowsPrivate(true);
        ax = AtspiAccessibility::open(*session.x11);
        ASSERT_TRUE(ax);
        taps = X11EventTaps::open(session.runtime, session.logs);
        ASSERT_TRUE(taps);
        workspace = std::make_unique<X11Workspace>(*session.x11);
        folderInfo = std::make_unique<FolderInfoContext>(*system, *volumes, localizer, session.runtime.makeLock());
        systemWide = std::make_unique<SystemWideElement>(*ax, session.runtime);
        ports = std::make_unique<Detection::Ports>(
            Detection::Ports{*ax, *workspace, nullptr, *folderInfo, session.logs, *systemWide});
        detector = std::make_unique<LinuxDetector::Reader>(*ports, &windowList);
        fileManager = DBusFileManager::open(session.logs);
        ASSERT_TRUE(fileManager);
        windowActions = GtkWindowActions::open(*session.x11, session.logs);
        ASSERT_TRUE(windowActions);
        navigator = std::make_unique<LinuxNavigator>(
            *ports, *taps, session.runtime.clock(), LinuxPlaces{}, fileManager.get(), windowActions.get());
    }

    std::optional<std::string> text(const AXElement& element, const char* name)
    {
        return AXRead::text(*ax, element, name);
    }

    /// What a click in the middle of the application's window detects, once the window answers for its kind.
    Detection::Result detectInWindowOf(std::int32_t pid, ClickContext expected)
    {
        auto result = session.detectInWindowOf(*detector, pid, expected);
        EXPECT_EQ(result.context, expected) << result.details;
        detector->resolveFolder(result);
        return result;
    }

    /// Whether the window lists a file of that name (GTK 4 puts no file names on the bus).
    bool listsFile(const AXElement& window, const std::string& name)
    {
        return LinuxDetector::findBelow(
            *ports, window, [&](const AXElement& e) { return text(e, "AXTitle") == name; }, 3000)
            .has_value();
    }

    /** Types `typedName` into the text field of process `pid` that has the focus, once one has (a Save chooser's
        Name field when the chooser has just opened), and answers that field; absent, and a failure of the test, when
        no field took the focus or the text. */
    std::optional<AXElement> typeNameInFocusedField(std::int32_t pid)
    {
        std::optional<AXElement> field;
        session.waitUntil([&] {
            field = AXRead::element(*ax, ax->application(pid), "AXFocusedUIElement");
            const auto role = field ? text(*field, "AXRole") : std::nullopt;
            return role == "AXTextField" || role == "AXTextArea";
        });
        if (!field) {
            ADD_FAILURE() << "no text field of process " << pid << " took the focus";
            return std::nullopt;
        }
        if (ax->setAttribute(*field, "AXValue", typedName) != AXError::success) {
            ADD_FAILURE() << "the focused field did not take the name";
            return std::nullopt;
        }
        return field;
    }

    /** Checks what the navigation of a window of `kind` to `target` logged: refused by name when `isRefused` (the
        window stays where it was), else moved to the folder. */
    void expectMovedOrRefused(const std::string& kind, const std::string& target, bool isRefused)
    {
        if (isRefused) {
            EXPECT_TRUE(log->contains(refusal(kind, target), "Navigate")) << testing::PrintToString(log->messages());
            EXPECT_FALSE(log->contains("moved to the folder", "Navigate"));
        } else {
            EXPECT_TRUE(log->contains(kind + ": moved to the folder", "Navigate"))
                << testing::PrintToString(log->messages());
        }
    }

    /** Navigates a chooser to each of `targets` (folders named `names`, made by `makeTargets`), and checks it shows
        each folder (lists its file, or shows its name); a folder that is not UTF-8 is refused by name and the chooser
        stays where it was. A Save chooser's Name field, given, holds `typedName` before and after each move. */
    void moveChooser(const Detection::Result& result, const std::optional<AXElement>& nameField,
        const std::vector<std::string>& names, const std::vector<std::string>& targets, bool listsFiles)
    {
        const auto kind = std::string(LinuxDetector::nameOf(*LinuxDetector::kindOf(result)));
        std::optional<std::size_t> shown;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            SCOPED_TRACE(names[i]);
            log->clear();
            navigator->navigateToFolder(FileURL::fromPath(targets[i], true), result);
            const bool isRefused = !isValidUtf8(targets[i]);
            expectMovedOrRefused(kind, targets[i], isRefused);
            if (!isRefused)
                shown = i;
            if (nameField) {
                EXPECT_EQ(text(*nameField, "AXValue"), typedName);
            }
            if (!shown)
                continue;
            // The chooser shows the folder it went to, or still the one before.
            const std::string expected = listsFiles ? "inside-" + std::to_string(*shown) + ".txt" : names[*shown];
            EXPECT_TRUE(session.waitUntil([&] { return listsFile(*result.window, expected); })) << expected;
        }
    }

    /// Sub-folders of `parent` with the names, each holding a file named after its index.
    std::vector<std::string> makeTargets(
        const std::string& parent, const std::vector<std::string>& names = hostileNames)
    {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < names.size(); ++i) {
            paths.push_back(parent + "/" + names[i]);
            std::filesystem::create_directory(paths.back());
            std::ofstream(paths.back() + "/inside-" + std::to_string(i) + ".txt") << "x";
        }
        return paths;
    }

    DesktopSession session;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::unique_ptr<SystemInfo> system = makeRealSystemInfo();
    std::unique_ptr<Volumes> volumes = makeRealVolumes();
    BaseLocalizer localizer;
    std::unique_ptr<AtspiAccessibility> ax;
    std::unique_ptr<X11EventTaps> taps;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<FolderInfoContext> folderInfo;
    std::unique_ptr<SystemWideElement> systemWide;
    X11WindowList windowList{*session.x11};
    std::unique_ptr<DBusFileManager> fileManager;
    std::unique_ptr<GtkWindowActions> windowActions;
    std::unique_ptr<Detection::Ports> ports;
    std::unique_ptr<LinuxDetector::Reader> detector;
    std::unique_ptr<LinuxNavigator> navigator;
};

/// A file manager the tests drive, and how its windows tell the folder they show.
struct FileManagerCase {
    const char* what;
    /// The command that opens a window, the start folder appended.
    std::vector<std::string> command;
    LinuxDetector::WindowKind kind;
    /// Whether its location bar holds the folder's path (else the window is seen to list the folder's file).
    bool reportsPath;
    /// Whether the window's title is the name of the folder it shows.
    bool isTitledByFolder;
    /// Whether the navigator may ask the window through the actions it offers on the bus.
    bool asksWindows = true;
    /// What the navigator's log says of the way it went, when that is part of the row.
    const char* way = nullptr;
    /// Whether that way takes the folder as a URI, which carries any name; a path typed into a field must be UTF-8.
    bool takesURIs = false;
    /// Whether the folder is read from the window whatever its name (path buttons show a newline as a space).
    bool readsNewlines = true;
    /// Whether its location bar takes a path with a line break (a one-line entry drops it: such a pick is refused).
    bool takesLineBreaks = true;

    friend void PrintTo(const FileManagerCase& row, std::ostream* out) { *out << row.what; }
};

std::vector<FileManagerCase> fileManagerCases()
{
    using Kind = LinuxDetector::WindowKind;
    return {
        {"Thunar", {"thunar"}, Kind::thunar, true, false},
        {"Nemo", {"nemo"}, Kind::nemo, false, false},
        {"NautilusThroughItsOpenLocationAction", {"nautilus"}, Kind::nautilus, true, true, true,
            "Nautilus: asked the window through its open-location action", true},
        {"NautilusThroughItsLocationBar", {"nautilus"}, Kind::nautilus, true, true, false,
            "Nautilus: the window cannot be asked on the bus"},
        // A GTK 2 application joins the accessibility bus through GTK's accessibility modules only.
        {"PCManFM", {"env", "GTK_MODULES=gail:atk-bridge", "pcmanfm"}, Kind::pcmanfm, true, true},
        // Caja draws no desktop window of its own here: the test's windows are its only ones.
        {"Caja", {"caja", "--no-desktop"}, Kind::caja, true, true},
        {"PCManFMQt", {"pcmanfm-qt"}, Kind::pcmanfmQt, true, true, true, nullptr, false, false},
        // Its breadcrumb names the folders from the root folder down; its entry, hidden, keeps the last text typed.
        {"Dolphin", {"dolphin"}, Kind::dolphin, true, false, true, nullptr, false, true, false},
    };
}

class LinuxFileManagerTest : public LinuxStrategyTest, public testing::WithParamInterface<FileManagerCase> { };

TEST_P(LinuxFileManagerTest, TheWindowIsDetectedAndMovedToFoldersWithHostileNames)
{
    const auto& row = GetParam();
    ScratchFolder start(std::string(row.what) + " start");
    const auto targets = makeTargets(start.path());
    auto command = row.command;
    command.push_back(start.path());
    LaunchedApp app(command);
    auto result = detectInWindowOf(app.pid(), ClickContext::fileManagerWindow);
    ASSERT_EQ(LinuxDetector::kindOf(result), row.kind) << result.details;
    ASSERT_TRUE(result.window);
    EXPECT_EQ(result.pid, app.pid());
    if (row.reportsPath) {
        ASSERT_TRUE(result.folder) << result.details;
        EXPECT_TRUE(Navigation::isSameFolder(*result.folder, FileURL::fromPath(start.path(), true))) << *result.folder;
    }
    LinuxNavigator byLocationBar(*ports, *taps, session.runtime.clock(), LinuxPlaces{}, fileManager.get());
    auto& mover = row.asksWindows ? *navigator : byLocationBar;

    const auto kind = std::string(LinuxDetector::nameOf(row.kind));
    // The folder the window shows: a folder of `targets`, or none of them yet.
    std::optional<std::size_t> shown;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(hostileNames[i]);
        log->clear();
        mover.navigateToFolder(FileURL::fromPath(targets[i], true), result);
        const bool isRefused = !isValidUtf8(targets[i]) && !row.takesURIs;
        if (!row.takesLineBreaks && isValidUtf8(targets[i]) && targets[i].find('\n') != std::string::npos) {
            EXPECT_TRUE(log->contains(kind + ": a path with a line break cannot go", "Navigate"))
                << testing::PrintToString(log->messages());
            continue;
        }
        expectMovedOrRefused(kind, targets[i], isRefused);
        if (!isRefused) {
            if (row.way) {
                EXPECT_TRUE(log->contains(row.way, "Navigate")) << testing::PrintToString(log->messages());
            }
            shown = i;
        }
        if (!shown)
            continue;
        // A name that is not UTF-8 shows in a title in some readable form of the application's own.
        if (row.isTitledByFolder && isValidUtf8(hostileNames[*shown])) {
            // The window's title, which the application sets once it shows the folder.
            EXPECT_TRUE(session.waitUntil([&] {
                for (const auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{}))
                    if (window.ownerPid == app.pid() && window.name == hostileNames[*shown])
                        return true;
                return false;
            }));
        }
        if (row.reportsPath && !row.readsNewlines && hostileNames[*shown].find('\n') != std::string::npos) {
            // The folder read is none rather than another one, once the window shows the folder.
            EXPECT_TRUE(session.waitUntil(
                [&] { return listsFile(*result.window, "inside-" + std::to_string(*shown) + ".txt"); }));
            auto read = result;
            read.folder.reset();
            detector->resolveFolder(read);
            EXPECT_FALSE(read.folder) << *read.folder;
            continue;
        }
        if (row.reportsPath) {
            // The folder the window reports comes to be exactly the folder (Nautilus writes one whose name has a
            // newline, or is not UTF-8, as its URI; it may rebuild its bar after its title changed).
            std::optional<std::string> shownPath;
            EXPECT_TRUE(session.waitUntil([&] {
                auto read = result;
                read.folder.reset();
                detector->resolveFolder(read);
                shownPath = read.folder ? FileURL::path(*read.folder) : std::nullopt;
                return shownPath && FileURL::withoutTrailingSlash(*shownPath) == targets[*shown];
            })) << shownPath.value_or("no folder read");
            continue;
        }
        // The window lists the folder's one file.
        const std::string inside = "inside-" + std::to_string(*shown) + ".txt";
        EXPECT_TRUE(session.waitUntil([&] { return listsFile(*result.window, inside); }));
    }
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxFileManagerTest, testing::ValuesIn(fileManagerCases()),
    [](const testing::TestParamInfo<FileManagerCase>& info) { return std::string(info.param.what); });

/** A click on a file in Caja's and PCManFM-Qt's windows is on the file, not on empty space: the double-click and
    modifier-click decisions let it reach the window unchanged. A click beside the files is on empty space. */
TEST_F(LinuxStrategyTest, AClickOnAFileInCajaOrPCManFMQtIsNotOnEmptySpace)
{
    const std::vector<std::vector<std::string>> commands{{"caja", "--no-desktop"}, {"pcmanfm-qt"}};
    for (auto command : commands) {
        SCOPED_TRACE(command.front());
        ScratchFolder start("Files");
        std::ofstream(start.path() + "/a file.txt") << "x";
        command.push_back(start.path());
        LaunchedApp app(command);
        auto result = detectInWindowOf(app.pid(), ClickContext::fileManagerWindow);
        ASSERT_TRUE(result.window) << result.details;
        auto isEmptySpace = [](const Detection::Result& hit) {
            const auto& roles = ClickDecision::emptySpaceRoles;
            return hit.hitRole && std::find(roles.begin(), roles.end(), *hit.hitRole) != roles.end();
        };
        EXPECT_TRUE(isEmptySpace(result)) << result.hitRole.value_or("no role") << " | " << result.details;
        std::optional<Rect> fileFrame;
        ASSERT_TRUE(session.waitUntil([&] {
            auto file = LinuxDetector::findBelow(
                *ports, *result.window, [&](const AXElement& e) { return text(e, "AXTitle") == "a file.txt"; }, 3000);
            auto frame = file ? ax->copyAttribute(*file, "AXFrame") : AXResult<AXValue>{};
            if (frame)
                if (auto* rect = std::get_if<Rect>(&*frame.value); rect && rect->size.width > 0)
                    fileFrame = *rect;
            return fileFrame.has_value();
        })) << "the window lists no file";
        auto onFile = detector->detect({fileFrame->midX(), fileFrame->midY()});
        EXPECT_EQ(onFile.context, ClickContext::fileManagerWindow) << onFile.details;
        EXPECT_FALSE(isEmptySpace(onFile)) << onFile.hitRole.value_or("no role") << " | " << onFile.details;
    }
}

TEST_F(LinuxStrategyTest, DolphinUnderTheHomeFolderShowsNoPathAndIsMovedAllTheSame)
{
    // Under the home folder the breadcrumb starts at its place, "Home", whose path the bar does not show.
    const auto home = std::filesystem::path(std::getenv("HOME"));
    const auto start = home / "Start here";
    const auto target = home / "Moved here";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(target);
    LaunchedApp dolphin({"dolphin", start.string()});
    auto result = detectInWindowOf(dolphin.pid(), ClickContext::fileManagerWindow);
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::dolphin) << result.details;
    EXPECT_FALSE(result.folder) << *result.folder;

    navigator->navigateToFolder(FileURL::fromPath(target.string(), true), result);
    EXPECT_TRUE(log->contains("Dolphin: moved to the folder", "Navigate")) << testing::PrintToString(log->messages());
    EXPECT_EQ(text(*result.window, "AXTitle"), "Moved here");
}

TEST_F(LinuxStrategyTest, NautilusMovesTheWindowClickedThroughItsActionAndNoOther)
{
    ScratchFolder first("First window");
    ScratchFolder second("Second window");
    const auto target = makeTargets(second.path(), {"-n it's \"quoted\" (2)"}).front();
    LaunchedApp nautilus({"nautilus", first.path()});
    auto windowTitled = [&](const std::string& title) -> std::optional<WindowInfo> {
        for (auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == nautilus.pid() && window.name == title)
                return window;
        return std::nullopt;
    };
    // A freshly started Nautilus may take 20 s to show its first folder.
    ASSERT_TRUE(session.waitUntil([&] { return windowTitled("First window").has_value(); }, seconds(60)))
        << listed(windowList);
    const auto clicked = windowTitled("First window")->number;
    // A second window of the same process, opened through the application's Open request (a second `nautilus`
    // process handing its command line over may leave the new window loading for minutes). It need not finish
    // loading its folder: it only has to be there, and be the active window.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", FileURL::fromPath(second.path(), true).c_str());
    GVariant* opened = g_dbus_connection_call_sync(bus, "org.gnome.Nautilus", "/org/gnome/Nautilus",
        "org.freedesktop.Application", "Open", g_variant_new("(asa{sv})", &uris, nullptr), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    ASSERT_TRUE(opened);
    g_variant_unref(opened);
    auto windowsOfNautilus = [&] {
        std::vector<XWindowId> numbers;
        for (const auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == nautilus.pid())
                numbers.push_back(window.number);
        return numbers;
    };
    XWindowId other = 0;
    ASSERT_TRUE(session.waitUntil(
        [&] {
            for (const auto number : windowsOfNautilus())
                if (number != clicked)
                    other = number;
            return other != 0;
        },
        seconds(60)))
        << listed(windowList);
    // The click comes while its window is in front: the new one opens over it, and the window manager may hand it the
    // focus after the new window is listed.
    Detection::Result result;
    ASSERT_TRUE(session.waitUntil(
        [&] {
            if (workspace->activeWindow() != clicked) {
                workspace->activateWindow(clicked);
                return false;
            }
            result = session.detectInWindow(*detector, clicked, ClickContext::fileManagerWindow);
            return result.windowNumber == clicked;
        },
        seconds(30)))
        << result.details;
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::nautilus) << result.details;
    // The other window is the active one: a request to the application rather than to the window would reach it.
    workspace->activateWindow(other);
    ASSERT_TRUE(session.waitUntil([&] { return workspace->activeWindow() == other; }));

    navigator->navigateToFolder(FileURL::fromPath(target, true), result);
    EXPECT_TRUE(log->contains("Nautilus: asked the window through its open-location action", "Navigate"))
        << testing::PrintToString(log->messages());
    EXPECT_TRUE(log->contains("Nautilus: moved to the folder", "Navigate")) << testing::PrintToString(log->messages());
    // Still two windows: the one clicked shows the folder, the other does not.
    auto movedWindow = windowTitled("-n it's \"quoted\" (2)");
    ASSERT_TRUE(movedWindow) << listed(windowList);
    EXPECT_EQ(movedWindow->number, clicked);
    EXPECT_NE(session.x11->text(other, "_NET_WM_NAME").value_or(""), "-n it's \"quoted\" (2)");
    EXPECT_EQ(windowsOfNautilus().size(), 2u) << listed(windowList);
}

/// A file chooser's mode, for the tests that run in both.
struct ChooserMode {
    const char* what;
    bool saves;
};
const ChooserMode chooserModes[]{{"Save, with a name typed", true}, {"Open", false}};

TEST_F(LinuxStrategyTest, AGtkChooserIsDetectedAndMovedToFoldersWithHostileNamesKeepingTheNameTyped)
{
    for (const auto& mode : chooserModes) {
        SCOPED_TRACE(mode.what);
        ScratchFolder start("Chooser start");
        const auto targets = makeTargets(start.path());
        std::vector<std::string> command{"zenity", "--file-selection", "--filename=" + start.path() + "/"};
        if (mode.saves)
            command.push_back("--save");
        LaunchedApp zenity(command);
        auto result = detectInWindowOf(zenity.pid(), ClickContext::fileDialog);
        ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::gtkFileChooser) << result.details;
        ASSERT_TRUE(result.window);
        // A Save chooser opens with its Name field focused.
        const auto nameField = mode.saves ? typeNameInFocusedField(zenity.pid()) : std::nullopt;
        if (mode.saves) {
            ASSERT_TRUE(nameField);
        }

        moveChooser(result, nameField, hostileNames, targets, true);
    }
}

TEST_F(LinuxStrategyTest, AChooserTheDesktopPortalShowsIsDetectedAndMovedAndAnswersWithTheFolder)
{
    for (const auto& mode : chooserModes) {
        SCOPED_TRACE(mode.what);
        ScratchFolder start("Portal start");
        const auto targets = makeTargets(start.path());
        std::vector<std::string> command{PORTAL_FILE_CHOOSER, start.path()};
        if (mode.saves)
            command.insert(command.begin() + 1, "--save");
        // The application asks the portal over the session bus; the bus starts the portal and its back end, whose
        // process shows the chooser.
        LaunchedApp asker(command, true);
        const std::string title = mode.saves ? "Save a file" : "Open a file";
        std::optional<WindowInfo> dialog;
        ASSERT_TRUE(session.waitUntil(
            [&] {
                for (const auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{}))
                    if (window.name == title)
                        dialog = window;
                return dialog.has_value();
            },
            seconds(30)))
            << listed(windowList) << asker.output();
        ASSERT_NE(dialog->ownerPid, asker.pid());
        auto result = session.detectInWindow(*detector, dialog->number, ClickContext::fileDialog);
        ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::gtkFileChooser) << result.details;
        EXPECT_EQ(result.pid, dialog->ownerPid);
        EXPECT_NE(result.details.find("in xdg-desktop-portal-gtk"), std::string::npos) << result.details;
        const auto nameField = mode.saves ? typeNameInFocusedField(result.pid) : std::nullopt;
        if (mode.saves) {
            ASSERT_TRUE(nameField);
        }

        moveChooser(result, nameField, hostileNames, targets, true);

        if (!mode.saves)
            continue;
        // The user's Save answers the application through the portal with the name in the folder moved to (the last
        // one a field can carry).
        ASSERT_EQ(ax->setAttribute(*nameField, "AXFocused", true), AXError::success);
        for (bool isDown : {true, false})
            taps->post(
                EventTapLocation::hid, taps->keyboardEvent(EventSourceState::hidSystem, keyCode::returnKey, isDown));
        const auto expected = targets[targets.size() - 2] + "/" + typedName + "\n";
        EXPECT_TRUE(session.waitUntil([&] { return asker.output() == expected; })) << asker.output();
    }
}

TEST_F(LinuxStrategyTest, OtherWindowsAreNotDrivenAndTheClickIsLeftAlone)
{
    // Plain dialogs of a GTK and a KDE application, with a text field and buttons, are neither file managers nor
    // file dialogs.
    const std::vector<std::vector<std::string>> commands{{"zenity", "--entry", "--text=Name"},
        {"env", "QT_QPA_PLATFORMTHEME=kde", "kdialog", "--combobox", "Name:", "/tmp", "/home"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[command.front() == "env" ? 2 : 0]);
        log->clear();
        LaunchedApp app(command);
        auto window = session.waitForWindow(app.pid());
        ASSERT_TRUE(window);
        auto client = session.x11->rootRect(*window);
        ASSERT_TRUE(client);
        const Point middle = session.x11->toGlobal(client->midX(), client->midY());
        Detection::Result result;
        ASSERT_TRUE(session.waitUntil([&] {
            result = detector->detect(middle);
            return result.pid == app.pid() && result.details.find("AXWindow") != std::string::npos;
        })) << result.details;
        EXPECT_EQ(result.context, ClickContext::other) << result.details;
        EXPECT_FALSE(LinuxDetector::kindOf(result));
        navigator->navigateToFolder(FileURL::fromPath("/tmp", true), result);
        EXPECT_TRUE(log->contains("left alone", "Navigate")) << testing::PrintToString(log->messages());
    }
}

// Qt's own file dialog is a program of the tests, built where Qt is.
#ifdef QT_FILE_DIALOG
TEST_F(LinuxStrategyTest, AQtFileDialogIsDetectedWithItsFolderAndMovedToFoldersWithHostileNames)
{
    ScratchFolder start("Qt start");
    // A double quote is left out: the dialog's File name field cannot carry one (see below).
    const auto targets = makeTargets(start.path(), {"-n it's (1) [x]", "two  spaces; $HOME `x` *", "line\nbreak"});
    LaunchedApp dialog({QT_FILE_DIALOG, start.path()}, true);
    auto result = detectInWindowOf(dialog.pid(), ClickContext::fileDialog);
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::qtFileDialog) << result.details;
    ASSERT_TRUE(result.folder) << result.details;
    EXPECT_TRUE(Navigation::isSameFolder(*result.folder, FileURL::fromPath(start.path(), true))) << *result.folder;
    auto fields = LinuxDetector::qtDialogFields(*ports, *result.window);
    ASSERT_TRUE(fields);
    // A name the user typed is back in the field once the dialog moved.
    ASSERT_EQ(ax->setAttribute(fields->fileName, "AXValue", std::string("draft.txt")), AXError::success);

    for (const auto& target : targets) {
        log->clear();
        navigator->navigateToFolder(FileURL::fromPath(target, true), result);
        EXPECT_TRUE(log->contains("Qt file dialog: moved to the folder", "Navigate"))
            << testing::PrintToString(log->messages());
        EXPECT_EQ(LinuxDetector::qtLookInPath(*ports, *fields), target);
        EXPECT_EQ(text(fields->fileName, "AXValue"), "draft.txt");
    }

    // A path with a double quote is refused and the dialog stays where it is.
    log->clear();
    const auto quoted = makeTargets(start.path(), {"say \"hi\""}).front();
    navigator->navigateToFolder(FileURL::fromPath(quoted, true), result);
    EXPECT_TRUE(log->contains("double quote", "Navigate")) << testing::PrintToString(log->messages());
    EXPECT_EQ(LinuxDetector::qtLookInPath(*ports, *fields), targets.back());

    // The dialog accepts a file in the folder it went to: its own answer names that folder.
    ASSERT_EQ(ax->setAttribute(fields->fileName, "AXValue", std::string("picked.txt")), AXError::success);
    ASSERT_EQ(ax->setAttribute(fields->fileName, "AXFocused", true), AXError::success);
    ASSERT_TRUE(session.waitUntil([&] { return AXRead::boolean(*ax, fields->fileName, "AXFocused") == true; }));
    for (bool isDown : {true, false})
        taps->post(EventTapLocation::hid, taps->keyboardEvent(EventSourceState::hidSystem, keyCode::returnKey, isDown));
    EXPECT_TRUE(session.waitUntil([&] { return dialog.output() == targets.back() + "/picked.txt\n"; }))
        << dialog.output();
}
#endif

TEST_F(LinuxStrategyTest, KdesFileDialogIsDetectedWithItsFolderAndMovedToFoldersWithHostileNamesKeepingTheNameTyped)
{
    for (const auto& mode : chooserModes) {
        SCOPED_TRACE(mode.what);
        ScratchFolder start("KDE start");
        const auto targets = makeTargets(start.path());
        // KDE's platform theme for Qt shows KDE's own dialog, as in a Plasma session.
        std::vector<std::string> command{"env", "QT_QPA_PLATFORMTHEME=kde", "kdialog"};
        if (mode.saves)
            command.insert(command.end(), {"--getsavefilename", start.path() + "/draft.txt"});
        else
            command.insert(command.end(), {"--getopenfilename", start.path()});
        LaunchedApp dialog(command, true);
        auto result = detectInWindowOf(dialog.pid(), ClickContext::fileDialog);
        ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::kdeFileDialog) << result.details;
        // The bar shows its breadcrumb a moment after the dialog answers.
        ASSERT_TRUE(session.waitUntil([&] {
            detector->resolveFolder(result);
            return result.folder.has_value();
        })) << result.details;
        EXPECT_TRUE(Navigation::isSameFolder(*result.folder, FileURL::fromPath(start.path(), true))) << *result.folder;
        const auto nameField = LinuxDetector::kdeNameField(*ports, *result.window);
        ASSERT_TRUE(nameField);
        if (mode.saves) {
            ASSERT_EQ(ax->setAttribute(*nameField, "AXValue", typedName), AXError::success);
        }
        const auto nameBefore = text(*nameField, "AXValue");

        // The folder the dialog shows.
        std::string shown = start.path();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            SCOPED_TRACE(hostileNames[i]);
            log->clear();
            navigator->navigateToFolder(FileURL::fromPath(targets[i], true), result);
            if (!isValidUtf8(targets[i])) {
                expectMovedOrRefused("KDE file dialog", targets[i], true);
            } else if (targets[i].find('\n') != std::string::npos) {
                EXPECT_TRUE(log->contains("KDE file dialog: a path with a line break cannot go", "Navigate"))
                    << testing::PrintToString(log->messages());
            } else {
                expectMovedOrRefused("KDE file dialog", targets[i], false);
                shown = targets[i];
            }
            auto again = result;
            again.folder.reset();
            detector->resolveFolder(again);
            ASSERT_TRUE(again.folder) << again.details;
            EXPECT_EQ(FileURL::withoutTrailingSlash(FileURL::path(*again.folder).value_or("")), shown);
            EXPECT_EQ(text(*nameField, "AXValue"), nameBefore);
        }

        if (!mode.saves)
            continue;
        // The dialog saves in the folder it went to, under the name typed.
        ASSERT_EQ(ax->setAttribute(*nameField, "AXFocused", true), AXError::success);
        ASSERT_TRUE(session.waitUntil([&] { return AXRead::boolean(*ax, *nameField, "AXFocused") == true; }));
        for (bool isDown : {true, false})
            taps->post(
                EventTapLocation::hid, taps->keyboardEvent(EventSourceState::hidSystem, keyCode::returnKey, isDown));
        EXPECT_TRUE(session.waitUntil([&] { return dialog.output() == shown + "/" + typedName + "\n"; }))
            << dialog.output();
    }
}

TEST_F(LinuxStrategyTest, AGtk4ChooserIsToldApartAndMovedToFoldersKeepingTheNameTyped)
{
    for (const auto& mode : chooserModes) {
        SCOPED_TRACE(mode.what);
        ScratchFolder start("GTK 4 start");
        const std::vector<std::string> names{hostileNames.front(), hostileNames.back()};
        const auto targets = makeTargets(start.path(), names);
        std::vector<std::string> command{GTK4_FILE_CHOOSER, start.path()};
        if (mode.saves)
            command.insert(command.begin() + 1, "--save");
        LaunchedApp chooser(command);
        auto result = detectInWindowOf(chooser.pid(), ClickContext::fileDialog);
        ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::gtk4FileChooser) << result.details;
        const auto nameField = mode.saves ? typeNameInFocusedField(chooser.pid()) : std::nullopt;
        if (mode.saves) {
            ASSERT_TRUE(nameField);
        }

        // The chooser's path bar ends with a button for the folder (GTK 4 puts no file names on the bus).
        moveChooser(result, nameField, names, targets, false);
    }
}

TEST_F(LinuxStrategyTest, AnEditorsSaveAsDialogMovesAndKeepsTheNameTyped)
{
    ScratchFolder start("Editor start");
    const auto target = makeTargets(start.path(), {"Downloads"}).front();
    LaunchedApp mousepad({"mousepad"});
    auto editor = session.waitForWindow(mousepad.pid());
    ASSERT_TRUE(editor);
    // Shift-Control-S opens its Save As dialog, as a person would.
    ASSERT_TRUE(session.waitUntil([&] {
        if (workspace->activeWindow() != editor) {
            workspace->activateWindow(*editor);
            return false;
        }
        return true;
    }));
    auto saveAs = keyCodeNamed("s");
    ASSERT_TRUE(saveAs);
    for (bool isDown : {true, false}) {
        auto event = taps->keyboardEvent(EventSourceState::hidSystem, *saveAs, isDown);
        event.flags = eventFlag::control | eventFlag::shift;
        taps->post(EventTapLocation::hid, event);
    }
    std::optional<XWindowId> dialog;
    ASSERT_TRUE(session.waitUntil([&] {
        for (const auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == mousepad.pid() && window.name == "Save As")
                dialog = window.number;
        return dialog.has_value();
    })) << listed(windowList);
    auto result = session.detectInWindow(*detector, *dialog, ClickContext::fileDialog);
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::gtkFileChooser) << result.details;
    const auto nameField = typeNameInFocusedField(mousepad.pid());
    ASSERT_TRUE(nameField);

    navigator->navigateToFolder(FileURL::fromPath(target, true), result);
    EXPECT_TRUE(log->contains("GTK file chooser: moved to the folder", "Navigate"))
        << testing::PrintToString(log->messages());
    EXPECT_TRUE(session.waitUntil([&] { return listsFile(*result.window, "inside-0.txt"); }));
    EXPECT_EQ(text(*nameField, "AXValue"), typedName);
}

TEST_F(LinuxStrategyTest, APickOnTheRootWindowOpensANewThunarWindowAtTheFolder)
{
    ScratchFolder start("Desktop pick");
    const auto target = makeTargets(start.path(), {"-n it's \"quoted\" (1) 100%20 #x"}).front();
    auto thunar = session.startThunarService();
    auto result = detector->detect({1279, 799});
    ASSERT_EQ(result.context, ClickContext::desktop) << result.details;

    navigator->navigateToFolder(FileURL::fromPath(target, true), result);
    EXPECT_TRUE(log->contains("Desktop: asked the file manager to open the folder", "Navigate"))
        << testing::PrintToString(log->messages());
    // Thunar shows a new window whose location bar holds exactly the folder.
    EXPECT_TRUE(session.waitUntil(
        [&] {
            for (const auto& window : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{})) {
                if (window.ownerPid != thunar->pid())
                    continue;
                auto application = ax->application(*window.ownerPid);
                auto front = AXRead::element(*ax, application, "AXFocusedWindow");
                auto bar = front ? LinuxDetector::locationBar(*ports, *front) : std::nullopt;
                if (bar && FileURL::withoutTrailingSlash(text(*bar, "AXValue").value_or("")) == target)
                    return true;
            }
            return false;
        },
        seconds(30)))
        << testing::PrintToString(log->messages());
}

} // namespace
} // namespace quarrow::test
