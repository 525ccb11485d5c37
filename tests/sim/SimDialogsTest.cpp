/*
 * Drives the simulated dialogs as a user would and checks what the program is told. A test asks
 * `world.dialogs()` for a file panel, an alert or a list, acts on it with a direct answer, a key
 * or a click, and then runs the world until idle, because answers are queued and not delivered
 * inside the call. Input that a dialog refuses leaves its window up, so a case that ends that way
 * has to close it before the next one begins.
 */
#include "sim/SimDialogs.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

/// A world with ~/Exports (a folder) and ~/notes.json (a file), and what the program was answered.
class SimDialogsTest : public ::testing::Test {
protected:
    SimDialogsTest()
    {
        // Tests name paths inside the simulated home; `hostPath` gives the place on the real disk
        // where the file has to be made.
        std::filesystem::create_directories(world.hostPath(home + "/Exports"));
        std::ofstream(world.hostPath(home + "/notes.json")) << "{}";
    }

    // Shows a panel and records its answer. The callback runs later, from the world's queue, so
    // `answers` and `answer` are worth reading after `runUntilIdle`.
    void open(FilePanelRequest request)
    {
        world.dialogs().runFilePanel(std::move(request), [this](std::optional<std::string> path) {
            ++answers;
            answer = std::move(path);
        });
    }

    // Has to stay above `home`, which is initialised from it.
    World world;
    const std::string home = world.homeFolder();
    // Tells a cancelled panel from one not answered yet, as `answer` is empty in both cases.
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
    // Copied from `json`, so the Save panel has a content type too; that is why the name "out"
    // comes back as "out.json".
    FilePanelRequest save = json;
    save.kind = FilePanelRequest::Kind::save;
    const struct {
        const char* shows;
        FilePanelRequest request;
        std::string path;
        // The path the program receives, or nothing where the panel must refuse the choice.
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
        // The fixture lasts through all the cases, so the count starts again for each.
        answers = 0;
        open(c.request);
        // Holds a value when the panel refuses the path and is empty when it takes it.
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
            // Cancels the panel that is still up. Otherwise the next case's panel would be a
            // second one and be cancelled at once.
            ASSERT_TRUE(world.dialogs().answerFilePanel(std::nullopt) == std::nullopt);
            world.runUntilIdle();
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(answer, std::nullopt);
        }
    }
}

TEST_F(SimDialogsTest, AnswersArriveOnTheMainQueueAfterTheWindowClosed)
{
    std::optional<std::size_t> pressed;
    world.dialogs().runAlert({"Couldn\u2019t export favorites", "The disk is full.", true, {"OK"}},
        [&](std::size_t button) { pressed = button; });
    const auto shown = world.dialogs().shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(world.windows().windowSetup(shown.front().windowId)->title, "Couldn\u2019t export favorites");
    // A title the alert has no button for is refused and leaves the alert up, so OK can still be
    // pressed.
    EXPECT_FALSE(world.dialogs().pressAlertButton("Cancel"));

    ASSERT_TRUE(world.dialogs().pressAlertButton("OK"));
    EXPECT_FALSE(pressed) << "not inside the press";
    // The window is gone as soon as the button is pressed, while the callback still waits in the
    // queue.
    EXPECT_FALSE(world.windows().windowSetup(shown.front().windowId));
    world.runUntilIdle();
    EXPECT_EQ(pressed, 0u);
}

TEST_F(SimDialogsTest, QueuedAnswersGoToTheNextPanelsInOrderAndOnePanelShowsAtATime)
{
    // Answers queued before any panel exists: the first panel gets the file, the second is
    // cancelled.
    world.dialogs().queueFilePanelAnswer(home + "/notes.json");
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
    // The panel opened just before still waits, so this one is cancelled: the count goes from 2 to
    // 3 and the first of the two stays up.
    open({});
    world.runUntilIdle();
    EXPECT_EQ(answers, 3) << "a second panel while one shows is cancelled";
    EXPECT_TRUE(world.dialogs().shownFilePanel());
}

// The character must be one that `keyStrokeFor` has a key for, since the result is used unchecked.
std::uint16_t keyFor(char32_t c)
{
    return keyStrokeFor(c)->keyCode;
}

TEST_F(SimDialogsTest, AnAlertTakesReturnEscapeAndClicksOnItsButtons)
{
    using Part = SimDialogs::Spot::Part;
    const std::vector<std::string> three = {"Replace", "Add", "Cancel"};
    const struct {
        const char* shows;
        std::vector<std::string> buttons;
        /// A key pressed, else a click on `button`.
        std::optional<std::uint16_t> key;
        std::size_t button = 0;
        // Which half of a click is sent: true for the press, false for the release.
        bool isDown = false;
        // The index of the button the program is told of, or nothing if the alert must stay up.
        std::optional<std::size_t> pressed;
    } cases[] = {
        {"Return presses the first button", three, keyCode::returnKey, 0, false, 0},
        {"Enter does too", three, keyCode::keypadEnter, 0, false, 0},
        {"Escape presses Cancel", three, keyCode::escape, 0, false, 2},
        {"Escape does nothing without a Cancel", {"OK"}, keyCode::escape, 0, false, std::nullopt},
        {"a letter does nothing", three, keyFor(U'a'), 0, false, std::nullopt},
        {"a button answers when released on", three, std::nullopt, 1, false, 1},
        {"a press alone answers nothing", three, std::nullopt, 1, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        std::optional<std::size_t> pressed;
        world.dialogs().runAlert(
            {"Replace your favorites?", "", true, c.buttons}, [&](std::size_t button) { pressed = button; });
        const auto id = world.dialogs().shownAlerts().back().windowId;
        // True means that the alert took the event, not that it was answered: a letter key and
        // Escape without a Cancel button are taken too.
        EXPECT_TRUE(c.key ? world.dialogs().keyDown(id, *c.key, 0)
                          : world.dialogs().click(id, {Part::button, c.button}, c.isDown));
        world.runUntilIdle();
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(world.dialogs().shownAlerts().empty(), c.pressed.has_value());
        // Closes an alert that got no answer, so that the next case's alert is the one in front.
        // The last button exists in each row, whatever its title.
        if (!c.pressed) {
            world.dialogs().pressAlertButton(c.buttons.back());
            world.runUntilIdle();
        }
    }

    // Only the alert in front takes input.
    world.dialogs().runAlert({"First", "", true, {"OK"}}, [](std::size_t) {});
    world.dialogs().runAlert({"Second", "", true, {"OK"}}, [](std::size_t) {});
    // The list runs from oldest to newest, so `shown.front()` is "First", the alert that lies
    // behind "Second" and has to ignore the key.
    const auto shown = world.dialogs().shownAlerts();
    EXPECT_FALSE(world.dialogs().keyDown(shown.front().windowId, keyCode::returnKey, 0));
    EXPECT_EQ(world.dialogs().shownAlerts().size(), 2u);
    // An id that belongs to no dialog is refused as well.
    EXPECT_FALSE(world.dialogs().keyDown("finder-1", keyCode::returnKey, 0));
}

TEST_F(SimDialogsTest, APanelsFieldTakesTypingAndTheEntriesChosenInItsList)
{
    using Part = SimDialogs::Spot::Part;
    const auto exports = home + "/Exports";
    std::filesystem::create_directories(world.hostPath(exports + "/Banana"));
    for (const char* name : {"apple.json", "cherry.json", ".hidden"})
        std::ofstream(world.hostPath(exports + "/" + name)) << "{}";
    auto& dialogs = world.dialogs();
    // Lists the entries in the order shown, with a slash after folders so that one comparison
    // checks both name and kind.
    auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& entry : dialogs.shownPanelEntries())
            listed.push_back(entry.name + (entry.isFolder ? "/" : ""));
        return listed;
    };

    FilePanelRequest save;
    save.kind = FilePanelRequest::Kind::save;
    save.suggestedName = "Favorites.json";
    save.startingFolder = exports;
    save.allowedContentTypes = {"public.json"};
    open(save);
    const auto id = dialogs.shownFilePanel()->windowId;
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports + "/Favorites.json");
    EXPECT_EQ(names(), (std::vector<std::string>{"apple.json", "Banana/", "cherry.json"}))
        << "hidden names left out, sorted without regard to case";

    // A folder chosen in a Save panel keeps the name; the panel then lists that folder.
    EXPECT_TRUE(dialogs.click(id, {Part::row, 1}, true));
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports + "/Banana/Favorites.json");
    EXPECT_TRUE(names().empty());
    // Five deletions take ".json" off "Favorites.json"; typing 2 then makes "Favorites2".
    for (int i = 0; i < 5; ++i)
        dialogs.keyDown(id, keyCode::deleteKey, 0);
    dialogs.keyDown(id, keyFor(U'2'), 0);
    // With Command held the letter is not typed, so the field must not end in "a".
    dialogs.keyDown(id, keyFor(U'a'), eventFlag::command);
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports + "/Banana/Favorites2");
    dialogs.keyDown(id, keyCode::returnKey, 0);
    world.runUntilIdle();
    EXPECT_EQ(answer, exports + "/Banana/Favorites2.json") << "the panel adds the extension of its type";

    // An Open panel takes a file as it is; a row past the last entry chooses nothing; a refused field stays.
    FilePanelRequest json;
    json.startingFolder = exports;
    json.allowedContentTypes = {"public.json"};
    open(json);
    const auto openId = dialogs.shownFilePanel()->windowId;
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports);
    // The folder shows three entries, rows 0 to 2, so row 3 is the first one past the end.
    dialogs.click(openId, {Part::row, 3}, true);
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports);
    // The field still names the folder itself. The one answer counted so far came from the Save
    // panel above.
    dialogs.click(openId, {Part::confirm}, false);
    world.runUntilIdle();
    EXPECT_EQ(answers, 1) << "a folder is no file to open";
    dialogs.click(openId, {Part::row, 2}, true);
    EXPECT_EQ(dialogs.shownFilePanel()->field, exports + "/cherry.json");
    dialogs.click(openId, {Part::confirm}, true);
    EXPECT_TRUE(dialogs.shownFilePanel()) << "buttons act on the release";
    dialogs.click(openId, {Part::confirm}, false);
    world.runUntilIdle();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(answer, exports + "/cherry.json");

    open({});
    EXPECT_EQ(dialogs.shownFilePanel()->field, home) << "a panel without a starting folder starts at home";
    dialogs.keyDown(dialogs.shownFilePanel()->windowId, keyCode::escape, 0);
    world.runUntilIdle();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(SimDialogsTest, AListsSelectionFollowsTheArrowsAndClicksAndConfirmingChoosesIt)
{
    using Part = SimDialogs::Spot::Part;
    auto& dialogs = world.dialogs();
    // The outer optional says whether the callback ran, the inner one which item it was given. A
    // cancelled list is thus an outer value that holds none.
    std::optional<std::optional<std::size_t>> chosen;
    auto show = [&](std::vector<std::string> items) {
        // Clears the last list's answer, which could otherwise pass for this one's.
        chosen.reset();
        dialogs.runListChoice(
            {"Restore", "", std::move(items), "Restore"}, [&](std::optional<std::size_t> item) { chosen = item; });
        return dialogs.shownListChoice()->windowId;
    };
    auto selected = [&] { return dialogs.shownListChoice()->selected; };

    auto id = show({"Monday", "Tuesday", "Wednesday"});
    EXPECT_EQ(selected(), 0u);
    // The selection stops at both ends instead of wrapping: up from 0 stays at 0, and three steps
    // down from 0 end at 2.
    dialogs.keyDown(id, keyCode::upArrow, 0);
    EXPECT_EQ(selected(), 0u);
    for (int i = 0; i < 3; ++i)
        dialogs.keyDown(id, keyCode::downArrow, 0);
    EXPECT_EQ(selected(), 2u);
    dialogs.click(id, {Part::row, 0}, true);
    EXPECT_EQ(selected(), 0u);
    dialogs.click(id, {Part::row, 9}, true);
    EXPECT_EQ(selected(), 2u) << "a row past the last selects the last";
    // Moves from row 2 to row 1, so Return must choose neither the first nor the last item.
    dialogs.keyDown(id, keyCode::upArrow, 0);
    dialogs.keyDown(id, keyCode::returnKey, 0);
    world.runUntilIdle();
    EXPECT_EQ(chosen, std::optional<std::size_t>(1));

    id = show({"Monday"});
    dialogs.click(id, {Part::cancel}, false);
    world.runUntilIdle();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::nullopt);

    id = show({});
    // With no item to choose, confirming gives the same empty answer as cancelling.
    dialogs.click(id, {Part::confirm}, false);
    world.runUntilIdle();
    ASSERT_TRUE(chosen) << "an empty list confirms nothing";
    EXPECT_EQ(*chosen, std::nullopt);
}

} // namespace
} // namespace quarrow::sim
