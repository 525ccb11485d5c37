/*
 * Drives the file actions of a whole launched program on a simulated Mac: exporting, restoring an
 * earlier version and noticing conflicted copies. The fixture leaves another application in front;
 * a test then starts an action, runs the world until idle, and reads or answers the dialog that
 * came up. Dialogs and changes of the front application are checked after that idle run, so it has
 * to stand between a request and its checks.
 */
#include "ui/FileActions.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/Runtime.h"
#include "sim/AppRegistry.h"
#include "sim/SimDialogs.h"
#include "storage/HostFiles.h"
#include "support/SimulatedProgram.h"
#include "ui/SettingsView.h"

namespace quarrow {
namespace {

/// The program running on a simulated Mac, with another application in front of it.
class FileActionsTest : public ::testing::Test {
protected:
    // The editor is activated after the program's launch, so a test starts with a foreign
    // application in front and can tell whether the front was given back.
    FileActionsTest()
    {
        mac.launch();
        editor = mac.world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
        mac.world.apps().requestActivation(editor);
        mac.world.runUntilIdle();
    }

    FileActions& actions() { return mac.program().app().fileActions(); }
    sim::SimDialogs& dialogs() { return mac.world.dialogs(); }
    std::int32_t frontmost() { return mac.world.apps().frontmostPid(); }

    // Takes a path of the simulated Mac and writes to its place on the host. The parent folders
    // are made first because `std::ofstream` doesn't create them.
    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(mac.world.hostPath(path).parent_path());
        std::ofstream(mac.world.hostPath(path)) << text;
    }

    // Declared first because `home` and `folder` below are initialized from it, in declaration
    // order.
    test::SimulatedProgram mac;
    std::int32_t editor = 0;
    const std::string home = mac.world.homeFolder();
    const std::string folder = home + "/Library/Application Support/Quarrow";
};

TEST_F(FileActionsTest, OneActionRunsAtATimeAndTheFrontGoesBackWhenItEnds)
{
    actions().exportConfig();
    mac.world.runUntilIdle();
    ASSERT_TRUE(dialogs().shownFilePanel());
    EXPECT_EQ(frontmost(), mac.world.apps().ownPid());
    EXPECT_TRUE(actions().isRunning());

    // Asked for while the export panel is still open; the title checked below would change if the
    // import had replaced it.
    actions().importConfig();
    mac.world.runUntilIdle();
    EXPECT_EQ(dialogs().shownFilePanel()->request.title, "Export Settings") << "the second action is ignored";

    (void)dialogs().answerFilePanel(std::nullopt);
    mac.world.runUntilIdle();
    EXPECT_FALSE(actions().isRunning());
    EXPECT_EQ(frontmost(), editor);
}

TEST_F(FileActionsTest, TheListOfVersionsCountsEachVersionsFavorites)
{
    write(folder + "/Backups/config 2026-12-01 at 10.00.00.json",
        R"({"favorites": [{"type": "folder", "id": "a", "path": "/Users/alex/Music"}]})");
    write(folder + "/Backups/config 2026-12-02 at 10.00.00.json",
        R"({"favorites": [{"type": "group", "id": "g", "name": "G", "children": [
            {"type": "folder", "id": "a", "path": "/Users/alex/Music"},
            {"type": "folder", "id": "b", "path": "/Users/alex/Movies"}]}]})");
    // Not valid JSON: the version must still be listed, with a label that says so instead of a
    // count.
    write(folder + "/Backups/config 2026-12-03 at 10.00.00.json", "{ broken");
    std::vector<std::string> labels;
    for (const auto& version : actions().previousVersions())
        labels.push_back(version.label);
    // Newest first. The version of 2 December holds one group with two folders and counts 2, so
    // the group itself isn't counted.
    EXPECT_EQ(labels,
        (std::vector<std::string>{"2026-12-03 10:00:00 \u2014 can\u2019t be read",
            "2026-12-02 10:00:00 \u2014 2 favorites", "2026-12-01 10:00:00 \u2014 1 favorite"}));

    // Choosing the one that can't be read changes nothing and says why.
    actions().restorePreviousVersion();
    mac.world.runUntilIdle();
    // Index 0 is the newest version, the broken one written above.
    ASSERT_TRUE(dialogs().answerListChoice(0));
    mac.world.runUntilIdle();
    ASSERT_EQ(dialogs().shownAlerts().size(), 1u);
    EXPECT_EQ(dialogs().shownAlerts().front().request.message, "Couldn\u2019t restore that version");
}

TEST_F(FileActionsTest, ConflictedCopiesAreReadOffTheMainQueueOncePerChangeOfTheFolder)
{
    const auto copy = folder + "/config 2.json";
    std::vector<bool> readsOnMain;
    // Returning no fault lets every file step go ahead; the hook just notes, for each opening of
    // the copy, whether it happened on the main thread.
    mac.world.files().setFaultHook([&](FileStep step, const std::string& path) -> std::optional<HostFiles::Fault> {
        if (step == FileStep::open && path == copy)
            readsOnMain.push_back(mac.world.runtime().isMainThread());
        return std::nullopt;
    });
    auto& app = mac.program().app();
    app.showSettingsWindow();
    mac.world.runUntilIdle();
    // The notice the settings window shows when it draws its content, on the main queue.
    auto notice = [&] {
        std::optional<std::string> shown;
        // Queued so that the content is drawn on the main queue, as in the program. The idle run
        // below finishes the task while `shown`, captured by reference, still exists.
        mac.world.runtime().mainQueue().async([&] {
            for (const auto& section : app.settingsView()->content().left)
                for (const auto& row : section.rows)
                    if (row.kind == SettingsView::RowKind::notice)
                        shown = row.text;
        });
        mac.world.runUntilIdle();
        return shown;
    };
    const std::string left = "A sync service left a conflicted copy beside your config file: config 2.json";

    write(copy, R"({"favorites": [{"type": "folder", "id": "m", "path": "/Users/alex/Music"}]})");
    // This draw's answer is not checked, as the copy is read off the main queue and the notice may
    // come with a later draw.
    notice();
    for (int redraw = 0; redraw < 3; ++redraw)
        EXPECT_EQ(notice(), left);
    // Four draws so far, one opening of the file.
    EXPECT_EQ(readsOnMain, std::vector<bool>{false}) << "read once, and never on the main queue";

    write(copy, R"({"favorites": [{"type": "folder", "id": "v", "path": "/Users/alex/Movies/Clips"}]})");
    notice();
    EXPECT_EQ(notice(), left);
    EXPECT_EQ(readsOnMain, (std::vector<bool>{false, false})) << "a changed copy is read again";
    EXPECT_EQ(actions().conflictedCopy()->favoriteCount, 1u);

    // Removing the copy must also clear the notice, again checked on the second draw.
    std::filesystem::remove(mac.world.hostPath(copy));
    notice();
    EXPECT_EQ(notice(), std::nullopt);
}

} // namespace
} // namespace quarrow
