/*
 * Plays both sides of the simulated file panels and alerts: the program that asks and the user who
 * answers. The fixture puts real files behind the simulated home folder, so that a panel can check
 * a chosen path against them. Each test opens a dialog, answers it directly or from a queue, and
 * then runs the world until idle, because the program's callback comes only then.
 */
#include "sim/SimDialogs.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "sim/World.h"

namespace quarrow::sim {
namespace {

/// A world with ~/Exports (a folder) and ~/notes.json (a file), and what the program was answered.
class SimDialogsTest : public ::testing::Test {
protected:
    // The folder comes first: creating it also creates the home folder, without which the stream
    // could not write notes.json.
    SimDialogsTest()
    {
        std::filesystem::create_directories(world.hostPath(home + "/Exports"));
        std::ofstream(world.hostPath(home + "/notes.json")) << "{}";
    }

    // Counts the callbacks as well as keeping the last path, since nullopt in answer can mean
    // either a cancelled panel or no answer yet.
    void open(FilePanelRequest request)
    {
        world.dialogs().runFilePanel(std::move(request), [this](std::optional<std::string> path) {
            ++answers;
            answer = std::move(path);
        });
    }

    World world;
    // Initialized from world, so it has to stay declared after it.
    const std::string home = world.homeFolder();
    int answers = 0;
    std::optional<std::string> answer;
};

TEST_F(SimDialogsTest, APanelTakesOnlyWhatAUserCouldChooseInIt)
{
    FilePanelRequest folders;
    folders.title = "Choose";
    folders.isFoldersOnly = true;
    FilePanelRequest json;
    json.allowedContentTypes = {"public.json"};
    // Copies the type filter, so the save case named out has public.json to take its extension
    // from and comes back as out.json.
    FilePanelRequest save = json;
    save.kind = FilePanelRequest::Kind::save;
    const struct {
        const char* shows;
        FilePanelRequest request;
        std::string path;
        std::optional<std::string> taken;
    } cases[] = {
        {"a folder for a folder panel", folders, home + "/Exports", home + "/Exports"},
        {"no file for a folder panel", folders, home + "/notes.json", std::nullopt},
        {"no missing file", json, home + "/missing.json", std::nullopt},
        {"no folder for a file", json, home + "/Exports", std::nullopt},
        {"a file of its type", json, home + "/notes.json", home + "/notes.json"},
        {"a new name in a folder that exists, given its extension", save, home + "/Exports/out",
            home + "/Exports/out.json"},
        {"no name in a folder that does not exist", save, home + "/Nowhere/out.json", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        answers = 0;
        open(c.request);
        // Empty when the panel took the path; otherwise it holds the refusal and the panel stays
        // open.
        const auto refused = world.dialogs().answerFilePanel(c.path);
        world.runUntilIdle();
        if (c.taken) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(answer, c.taken);
            EXPECT_FALSE(world.dialogs().shownFilePanel());
        } else {
            EXPECT_TRUE(refused);
            EXPECT_EQ(answers, 0) << "the panel stays up";
            // Cancels the panel that is still up. Left open, it would make the next case's panel
            // the second one, which is cancelled at once.
            ASSERT_TRUE(world.dialogs().answerFilePanel(std::nullopt) == std::nullopt);
            world.runUntilIdle();
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(answer, std::nullopt);
        }
    }
}

// The press closes the window at once but only queues the handler, which then gets the button's
// index in the list given to runAlert, 0 for OK. A title that is on no button presses nothing and
// returns false.
TEST_F(SimDialogsTest, AnswersArriveOnTheMainQueueAfterTheWindowClosed)
{
    std::optional<std::size_t> pressed;
    world.dialogs().runAlert({"Couldn\u2019t export favorites", "The disk is full.", true, {"OK"}},
        [&](std::size_t button) { pressed = button; });
    // A copy, so the window id can still be looked up after the alert has closed.
    const auto shown = world.dialogs().shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(world.windows().windowSetup(shown.front().windowId)->title, "Couldn\u2019t export favorites");
    EXPECT_FALSE(world.dialogs().pressAlertButton("Cancel"));

    ASSERT_TRUE(world.dialogs().pressAlertButton("OK"));
    EXPECT_FALSE(pressed) << "not inside the press";
    EXPECT_FALSE(world.windows().windowSetup(shown.front().windowId));
    world.runUntilIdle();
    EXPECT_EQ(pressed, 0u);
}

TEST_F(SimDialogsTest, QueuedAnswersGoToTheNextPanelsInOrderAndOnePanelShowsAtATime)
{
    world.dialogs().queueFilePanelAnswer(home + "/notes.json");
    // A queued nullopt is an answer in itself, a cancel, and differs from an empty queue, which
    // leaves the panel waiting.
    world.dialogs().queueFilePanelAnswer(std::nullopt);
    open({});
    world.runUntilIdle();
    EXPECT_EQ(answer, home + "/notes.json");
    open({});
    world.runUntilIdle();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(answer, std::nullopt);

    open({});
    ASSERT_TRUE(world.dialogs().shownFilePanel()) << "with nothing queued the panel waits";
    // The third answer is the cancel of this new panel. The one opened before it stays up and
    // unanswered.
    open({});
    world.runUntilIdle();
    EXPECT_EQ(answers, 3) << "a second panel while one shows is cancelled";
    EXPECT_TRUE(world.dialogs().shownFilePanel());
}

} // namespace
} // namespace quarrow::sim
