/*
 * Collects the texts a user meets in the program and checks which desktop's words occur in them.
 * For Linux, `launch` assembles the program on a simulated machine and `everything` walks it
 * through setup, settings, tour, special folders and alerts. `KeepingShell` holds the views the
 * program hands over, and `Texts` flattens them into lines that start with the place they were
 * seen. The tests then search those lines for forbidden and expected words. The walk changes state
 * as it goes, so its order matters and it needs a fresh `launch`. The Mac's words are checked
 * directly on its strategy and tour, without launching a program.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/AppShell.h"
#include "app/ProgramParts.h"
#include "app/QuarrowApp.h"
#include "linux/LinuxStrategy.h"
#include "mac/MacStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/Permissions.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sim/Mac.h"
#include "sim/SimDialogs.h"
#include "sim/SimLoginItems.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "storage/StoredDefaults.h"
#include "support/StandIns.h"
#include "ui/FileActions.h"
#include "ui/SettingsView.h"
#include "ui/SetupView.h"
#include "ui/SpecialFoldersView.h"
#include "ui/TourView.h"

namespace quarrow {
namespace {

/// Keeps the views of the windows the program shows, so their texts can be read.
class KeepingShell final : public AppShell {
public:
    void showSetupWindow(SetupView& view) override { setup = &view; }
    // Keeps the pointer, so the setup view can still be read after the program closes its window;
    // `isSetupWindowShown` goes on answering true.
    void closeSetupWindow() override { }
    bool isSetupWindowShown() const override { return setup != nullptr; }
    void showSettingsWindow(SettingsView& view) override { settings = &view; }
    // Answers false even after the window was asked for; `settings` is what tells that a view
    // arrived.
    bool isSettingsWindowShown() const override { return false; }
    void showSpecialFoldersWindow(SpecialFoldersView& view) override { specialFolders = &view; }
    bool isSpecialFoldersWindowShown() const override { return false; }
    void showTourWindow(std::unique_ptr<TourView> view) override { tour = std::move(view); }
    void showAboutPanel(const std::string& name) override { aboutName = name; }
    void terminate() override { }

    // These three pointers do not own their views and stay null until the program first shows the
    // window.
    SetupView* setup = nullptr;
    SettingsView* settings = nullptr;
    SpecialFoldersView* specialFolders = nullptr;
    // Unlike the others, the tour is handed over and owned here, so the fixture has to drop it
    // before the program's parts.
    std::unique_ptr<TourView> tour;
    std::string aboutName;
};

/// Every text a user can meet, gathered from the views in the states that show different ones.
class Texts {
public:
    // Drops empty texts, so optional ones can be passed as "" and the total counts real texts
    // only. The prefix lets a search anchor at the start of a text: "settings: Alt" finds a
    // settings text that begins with "Alt", not one that has it further in.
    void add(const std::string& where, const std::string& text)
    {
        if (!text.empty())
            all.push_back(where + ": " + text);
    }
    void add(const std::string& where, const std::vector<MenuItem>& items)
    {
        for (const auto& item : items) {
            add(where, item.title);
            add(where, item.toolTip);
            // Goes down through nested menus under the same `where`, and ends at a submenu without
            // items.
            add(where, item.submenu);
        }
    }
    void add(const std::string& where, const Menu& menu) { add(where, menu.items); }
    void add(const std::string& where, const SetupView::Content& c)
    {
        for (const auto& text : {c.welcome, c.intro, c.troubleshootingText, c.helpTitle, c.quitTitle, c.startWithLabel,
                 c.sidebarOption, c.favoritesTitle, c.locationsTitle, c.allSetText, c.goTitle})
            add(where, text);
        // The title is taken only while its control shows; otherwise a text the user never sees
        // would count as seen. The same goes for the tags title below.
        if (c.showsReset)
            add(where, c.resetTitle);
        if (c.showsTags)
            add(where, c.tagsTitle);
        for (const auto* row : {&c.accessibility, &c.finder}) {
            add(where, row->title);
            add(where, row->detail);
            add(where, row->grantedText.value_or(""));
            if (row->button)
                add(where, row->button->title);
        }
    }
    // Covers both columns and, for each row, its label, tooltips, text, choices, buttons and menu
    // titles. A new kind of text in a row has to be added here, or the word checks will not see
    // it.
    void add(const std::string& where, const SettingsView& view)
    {
        const auto content = view.content();
        add(where, view.windowTitle());
        for (const auto* column : {&content.left, &content.right})
            for (const auto& section : *column) {
                add(where, section.title);
                for (const auto& row : section.rows) {
                    for (const auto& text : {row.displayLabel(), row.tooltip, row.text, row.menuTooltip})
                        add(where, text);
                    for (const auto& choice : row.choices)
                        add(where, choice.label);
                    for (const auto& button : row.buttons)
                        add(where, button.title);
                    for (const auto& item : row.menu)
                        add(where, item.title);
                }
            }
        for (const auto& link : content.links)
            add(where, link.title);
        add(where, content.version);
    }
    /// The cards' texts and buttons, and whatever their painted scenes show over each loop.
    void add(const std::string& where, TourView& tour)
    {
        // The tour must stand at its first card on entry: `content()` follows the current card
        // while the scene is picked by `i`, and `next()` at the end of each round keeps the two in
        // step. The caller's tour is moved on by this.
        add(where, tour.windowTitle());
        for (std::size_t i = 0; i < tour.cards().size(); ++i) {
            const auto content = tour.content();
            for (const auto& text : {content.title, content.text, content.defaultTitle, content.skipTitle.value_or(""),
                     content.backTitle.value_or("")})
                add(where, text);
            const auto& scene = tour.cards()[i].scene;
            // Samples the scene in steps of 0.05, so a loop of length 2 gives about 40 frames. A
            // text that stays on screen is added once for each frame, and one shown for less than
            // a step can be missed.
            for (double t = 0; t < TourScene::loopLength(scene.kind); t += 0.05) {
                const auto frame = TourScene::frameAt(scene.kind, t, scene.onMac);
                if (frame.menuBar) {
                    add(where, frame.menuBar->application);
                    for (const auto& menu : frame.menuBar->menus)
                        add(where, menu);
                }
                if (frame.window) {
                    add(where, frame.window->title);
                    add(where, frame.window->sidebarTitle);
                    // The coloured buttons are the Mac's own, and are counted as one of its words.
                    if (frame.window->macButtons)
                        add(where, "the Mac's window buttons");
                    for (const auto& name : frame.window->contents)
                        add(where, name);
                }
                if (frame.panel)
                    for (const auto& row : frame.panel->rows)
                        add(where, row.row.title);
                if (frame.menu)
                    for (const auto& item : frame.menu->items)
                        add(where, item.title);
            }
            tour.next();
        }
    }

    std::vector<std::string> all;
};

/// The program assembled as on Linux (the Linux strategy, the session's accessibility switch) over a simulated
/// machine, with the windows' views kept.
class DesktopWordsTest : public ::testing::Test {
protected:
    void launch(const std::string& fileManager)
    {
        // Starts as for a new user: accessibility is off, and the first attempt to switch it on
        // will be refused.
        grants.isOn = grants.acceptsSwitch = false;
        auto platform = world.platform();
        // Has to happen before the strategy and the parts are built from `platform`, so that both
        // work with this switch and not the simulated Mac's grants.
        platform.permissions = &grants;
        strategy = std::make_unique<LinuxStrategy>(LinuxStrategy::portsOf(platform), fileManager);
        // The parts are built on `*strategy`, so the strategy must outlive them. For a second
        // launch, the old parts have to be gone before the strategy is replaced.
        parts = std::make_unique<ProgramParts>(platform, *strategy,
            ProgramParts::FrontEnd{.measurer = HeadlessPanel::fixedWidthMeasurer(), .menus = menus, .shell = &shell});
        parts->launch();
        world.runUntilIdle();
    }

    /// Goes through the program's windows, menus and alerts as a new user does, gathering every text.
    Texts everything()
    {
        Texts texts;
        auto& delegate = parts->delegate();
        EXPECT_NE(shell.setup, nullptr) << "a new user meets the setup window";
        texts.add("setup", shell.setup->windowTitle());
        texts.add("setup", shell.setup->content());
        texts.add("menu before setup", parts->app().menu());
        // Pressed while the switch still refuses, to reach the texts of a failed attempt; the
        // second press below succeeds and makes the program ready.
        shell.setup->pressAccessibility();
        texts.add("setup, switch refused", shell.setup->content());
        grants.acceptsSwitch = true;
        shell.setup->pressAccessibility();
        world.runUntilIdle();
        EXPECT_TRUE(delegate.isReady());
        texts.add("setup, ready", shell.setup->content());
        texts.add("menu", parts->app().menu());

        delegate.showSettingsWindow();
        auto& defaults = world.defaults().standard();
        texts.add("settings", *shell.settings);
        // Hiding the icon, marking the favorites file unsaved and holding back the login item
        // bring out notes that the plain reading above does not have. The approval is set before
        // launch at login is turned on, so that turning it on meets it.
        defaults.set(AppSettings::showMenuBarIcon, PlistValue(false));
        defaults.set(AppSettings::favoritesFileUnsaved, PlistValue(true));
        world.loginItems().setRequiresApproval(true);
        shell.settings->setOn(SettingsView::launchAtLoginKey, true);
        texts.add("settings with notes", *shell.settings);

        delegate.showTourWindow();
        texts.add("tour", *shell.tour);

        delegate.showSpecialFoldersWindow();
        if (shell.specialFolders) {
            const auto content = shell.specialFolders->content();
            texts.add("special folders", shell.specialFolders->windowTitle());
            texts.add("special folders", content.intro);
            texts.add("special folders", content.note);
        }

        delegate.fileActions().addMissingFromSidebar();
        // The result of adding the missing folders is told in an alert, which is up only after the
        // queued work has run.
        world.runUntilIdle();
        for (const auto& alert : world.dialogs().shownAlerts()) {
            texts.add("alert", alert.request.message);
            texts.add("alert", alert.request.informativeText);
        }
        return texts;
    }

    // Also called by hand between two launches, besides the test framework's own call at the end;
    // resetting an empty pointer does nothing, so the repeat does no harm. The tour goes before
    // the parts it came from.
    void TearDown() override
    {
        shell.tour.reset();
        parts.reset();
    }

    // The order of these members matters, as they are destroyed from the last to the first.
    // `world` refers into `mac`, `menus` uses `world`, and the parts use the grants, the menus,
    // the shell and the strategy, so the parts come last.
    sim::Mac mac;
    sim::World& world = mac.world();
    test::SessionSwitch grants;
    sim::SimContextMenus menus{world};
    KeepingShell shell;
    std::unique_ptr<LinuxStrategy> strategy;
    std::unique_ptr<ProgramParts> parts;
};

TEST_F(DesktopWordsTest, NothingTheProgramShowsOnLinuxNamesTheMacsThings)
{
    for (const std::string fileManager : {"Thunar", ""}) {
        SCOPED_TRACE(fileManager.empty() ? "a file manager without a name" : fileManager);
        TearDown();
        launch(fileManager);
        const auto texts = everything();
        // Guards the loop below, which would pass on an empty list without having checked
        // anything.
        EXPECT_GT(texts.all.size(), 60u) << "the views were all reached";
        // The search is case-sensitive, so "Mac" does not cover "macOS" and both are listed. It
        // also covers the prefixes, so a place name passed to `add` must not hold one of these
        // words. A window drawn with the Mac's buttons adds "tour: the Mac's window buttons" and
        // fails on "Mac".
        for (const auto& text : texts.all)
            for (const char* word : {"Finder", "Mac", "menu bar", "⌘", "⌥", "System Settings", "Spotlight", "macOS"})
                EXPECT_EQ(text.find(word), std::string::npos) << "“" << word << "” in " << text;
    }
}

TEST_F(DesktopWordsTest, TheLinuxTextsNameTheFileManagerTheTrayAndTheKeys)
{
    launch("Thunar");
    const auto texts = everything();
    auto shows = [&](const std::string& expected) {
        for (const auto& text : texts.all)
            if (text.find(expected) != std::string::npos)
                return true;
        return false;
    };
    // Entries with a prefix must begin a text in that place; the one without may stand anywhere.
    for (const char* expected :
        {"settings: Thunar", "settings: Show in File Manager", "settings: Add Missing from Bookmarks",
            "settings: Show icon in tray", "settings: Super", "settings: Alt", "settings: Move File Windows",
            "in Thunar or in an Open/Save dialog", "tour: Click the Quarrow icon in the tray",
            "settings with notes: To get back here, open Quarrow again from your applications menu.",
            "settings with notes: Allow Quarrow in your desktop’s startup applications.", "alert: Added "})
        EXPECT_TRUE(shows(expected)) << expected;
    // Searched without a prefix, so a hit in any place fails, even inside a longer text.
    for (const char* absent : {"Check for Updates…", "Check Now", "Updates", "Reset Permissions", "Tags"})
        EXPECT_FALSE(shows(absent)) << absent;
    EXPECT_FALSE(shell.setup->content().showsReset);
    EXPECT_FALSE(shell.setup->content().showsTags);

    // Nothing a Mac control would do happens here: no reset tool runs, no update check starts.
    shell.setup->resetPermissions();
    // Pressing a button the view does not offer reports false.
    EXPECT_FALSE(shell.settings->press("Check Now"));
}

// Compares whole sentences, so the Mac's wording cannot drift when the Linux texts change. The
// cards are picked by position: a card added or moved shifts the indexes 0, 4 and 5.
TEST(DesktopWordsMacTest, TheMacKeepsItsOwnWords)
{
    sim::Mac mac;
    MacStrategy strategy(MacStrategy::portsOf(mac.world().platform()));
    ASSERT_TRUE(strategy.words().isMac());
    BaseLocalizer english;
    TourView tour(english, strategy.words());
    const auto& cards = tour.cards();
    EXPECT_EQ(cards[0].text,
        "Middle-click in a Finder window or an Open/Save dialog, or double-click an empty spot. On the desktop, use an "
        "empty spot: your pick opens in a new Finder window.");
    EXPECT_EQ(cards[4].text,
        "Drag favorites up or down, or drop one on a group. To lock the list, turn off Drag to Rearrange in the menu "
        "bar menu.");
    EXPECT_EQ(cards[5].text,
        "Click the Quarrow icon in the menu bar for Settings, where you choose which clicks open the panel. This tour "
        "is there too.");
    // At 2.0 the scene has its menu open, which the checks on `frame.menu` need. The last argument
    // is left to its default, and the frame shows the Mac's version.
    const auto frame = TourScene::frameAt(TourScene::Kind::menuBar, 2.0);
    // Stops the test here if either part is absent, because the lines below read through both.
    ASSERT_TRUE(frame.menuBar && frame.menu);
    EXPECT_TRUE(frame.menuBar->showsLogo);
    EXPECT_EQ(frame.menuBar->application, "Finder");
    EXPECT_EQ(frame.menuBar->menus, (std::vector<std::string>{"File", "Edit", "View", "Go"}));
    EXPECT_EQ(frame.menu->items.back().title, "Check for Updates…");
    ASSERT_TRUE(frame.window);
    EXPECT_EQ(frame.window->sidebarTitle, "Favorites");
    EXPECT_TRUE(frame.window->macButtons);
    EXPECT_EQ(AppSettings::label(AppSettings::Modifier::command, english, strategy.words()), "⌘ Command");
}

} // namespace
} // namespace quarrow
