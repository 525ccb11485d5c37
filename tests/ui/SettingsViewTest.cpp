/*
 * Exercises the settings view without a real window: tests change the simulated world or the
 * stored defaults, act on the view by key, label or menu position, and read back the content it
 * gives. The fixture owns the world and wires the view to it, with callbacks that append to
 * `pressed`, so a press can be followed from its row to its action. The helpers ask for the
 * content anew on each call, so a changed default shows without a new view. The version text and
 * the hosted window are tested apart from the fixture.
 */
#include "ui/SettingsView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel/SymbolCatalogue.h"
#include "platform/Localization.h"
#include "runtime/NotificationHub.h"
#include "runtime/SimRuntime.h"
#include "settings/AppSettings.h"
#include "sim/SimApplicationInfo.h"
#include "sim/SimLoginItems.h"
#include "sim/SimPermissions.h"
#include "sim/SimUpdateService.h"
#include "sim/World.h"
#include "storage/StoredDefaults.h"
#include "ui/HostedWindow.h"
#include "ui/SetupState.h"
#include "ui/Updater.h"

namespace quarrow::sim {
namespace {

/// A settings view on a fresh simulated Mac, with the actions it was asked to run.
class SettingsViewTest : public ::testing::Test {
protected:
    // Replaces the view of an earlier call, so references to that view or its choosers must not be
    // used afterwards. The callbacks capture the fixture, which means a `notice` set after this
    // call is still seen by the view.
    SettingsView& makeView()
    {
        SettingsView::Actions actions;
        actions.exportConfig = [this] { pressed.push_back("export"); };
        actions.restoreConfig = [this] { pressed.push_back("restore"); };
        actions.sendFeedback = [this] { pressed.push_back("feedback"); };
        actions.conflictNotice = [this] { return notice; };
        actions.mergeConflictedCopy = [this] { pressed.push_back("merge"); };
        view = std::make_unique<SettingsView>(
            SettingsView::Dependencies{world.defaults().standard(), world.notifications(), localizer, symbols, setup,
                &updater, &world.loginItems(), &world.applicationInfo(), "/Users/alex",
                "/Users/alex/Library/Application Support/Quarrow/config.json", actions, {}, DesktopWords::mac(), {}});
        return *view;
    }

    // Finds the first row with this label, left column before right, or returns null. The content
    // is a local here, so the row is copied into `found`; the pointer stays valid, but the next
    // successful call overwrites what it points to.
    const SettingsView::Row* row(const std::string& label)
    {
        const auto content = view->content();
        for (const auto* column : {&content.left, &content.right})
            for (const auto& section : *column)
                for (const auto& each : section.rows)
                    if (each.label == label) {
                        found = each;
                        return &found;
                    }
        return nullptr;
    }

    // Collects the texts of plain notes and of notices alike, in column, section and row order.
    std::vector<std::string> notes()
    {
        std::vector<std::string> texts;
        const auto content = view->content();
        for (const auto* column : {&content.left, &content.right})
            for (const auto& section : *column)
                for (const auto& each : section.rows)
                    if (each.kind == SettingsView::RowKind::note || each.kind == SettingsView::RowKind::notice)
                        texts.push_back(each.text);
        return texts;
    }

    // Comes first because the members below are built from it. They are destroyed in reverse
    // order, so `view` goes before the updater, setup state and world it was given.
    World world;
    BaseLocalizer localizer;
    SymbolCatalogue symbols{world.files()};
    SetupState setup{PrivacyGrants::Ports{&world.permissions(), world.accessibility()}};
    Updater updater{&world.updates(), world.runtime().mainQueue()};
    std::unique_ptr<SettingsView> view;
    std::vector<std::string> pressed;
    // What the conflict callback answers; empty means that there is no conflicted copy to tell of.
    std::optional<std::string> notice;
    SettingsView::Row found;
};

TEST_F(SettingsViewTest, LaunchAtLoginFollowsWhatTheSystemAnswers)
{
    const std::string approval = "Allow Quarrow in System Settings → General → Login Items.";
    const std::string refused = "Couldn’t change this: nope";
    // `before`, `needsApproval` and `fails` set up the login items and `turnOn` is the request.
    // The remaining fields are what must hold afterwards, with `changes` counting the requests
    // that reached the login items, refused ones included.
    struct Case {
        const char* name;
        LoginItemStatus before;
        bool needsApproval;
        bool fails;
        bool turnOn;
        LoginItemStatus after;
        bool switchOn;
        std::optional<std::string> error;
        int changes;
    };
    const Case cases[] = {
        {"on", LoginItemStatus::notRegistered, false, false, true, LoginItemStatus::enabled, true, {}, 1},
        {"off", LoginItemStatus::enabled, false, false, false, LoginItemStatus::notRegistered, false, {}, 1},
        {"waits for approval", LoginItemStatus::notRegistered, true, false, true, LoginItemStatus::requiresApproval,
            true, approval, 1},
        {"off while waiting takes the registration back", LoginItemStatus::requiresApproval, false, false, false,
            LoginItemStatus::notRegistered, false, {}, 1},
        {"refused springs back", LoginItemStatus::notRegistered, false, true, true, LoginItemStatus::notRegistered,
            false, refused, 1},
        {"refused to turn off stays on", LoginItemStatus::enabled, false, true, false, LoginItemStatus::enabled, true,
            refused, 1},
        {"already on asks nothing", LoginItemStatus::enabled, false, false, true, LoginItemStatus::enabled, true, {},
            0},
        {"broken install", LoginItemStatus::notFound, false, false, true, LoginItemStatus::notFound, false,
            std::string("Couldn’t change this: ") + SimLoginItems::notFoundMessage, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& items = world.loginItems();
        // The world is shared by all cases, so a failure left by the previous one must be cleared
        // first.
        items.setFailure(std::nullopt);
        items.setStatus(c.before);
        items.setRequiresApproval(c.needsApproval);
        auto& shown = makeView();
        // A fresh view shows the switch on for `enabled` alone. While approval is pending it
        // starts off, yet the third case expects it on once the user has asked for it.
        EXPECT_EQ(shown.launchAtLogin(), c.before == LoginItemStatus::enabled);
        const int changesBefore = items.changeCount();
        // Set after the view is made and its first state checked, so the failure meets just the
        // change that follows.
        if (c.fails)
            items.setFailure("nope");
        ASSERT_TRUE(shown.setOn(SettingsView::launchAtLoginKey, c.turnOn));
        EXPECT_EQ(items.status(), c.after);
        EXPECT_EQ(shown.launchAtLogin(), c.switchOn);
        EXPECT_EQ(shown.loginError(), c.error);
        // The counter runs on across cases, hence the difference. Turning on what is already on
        // gives 0, a refused change gives 1.
        EXPECT_EQ(items.changeCount() - changesBefore, c.changes);
        EXPECT_EQ(row("Launch at login")->isOn, c.switchOn);
        const auto texts = notes();
        // Without an expected error the search is for "-", which is no note's text, so both sides
        // are false. With one, the same message must also stand among the notes.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), c.error.value_or("-")) != texts.end(), c.error.has_value());
    }
}

TEST_F(SettingsViewTest, RowsShowWhatTheirStateAllows)
{
    world.permissions().setAccessibilityGranted(false);
    world.applicationInfo().setOperatingSystemVersion({27, 3, 0});
    // The setup state was built with the fixture, before the grant was withdrawn, so it has to
    // look again.
    setup.refresh();
    world.updates().setCanCheck(false);
    world.simRuntime()->runUntilIdle();
    makeView();
    EXPECT_FALSE(row("Updates")->buttons.at(0).isEnabled);
    const auto* grant = row("System & App Protection Override");
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(grant->buttons.at(0).title, "Finish Setup…");
    EXPECT_TRUE(notes().empty());
    // Hiding the menu bar icon brings up the note on how to get back; the list was empty just
    // before, and the view is the same one.
    world.defaults().standard().set(AppSettings::showMenuBarIcon, PlistValue(false));
    EXPECT_EQ(
        notes(), std::vector<std::string>{"To get back here, open Quarrow again from Applications or Spotlight."});
    notice = "A conflicted copy of config.json was left by your sync service.";
    // Checked with `back` because the note about the menu bar icon is still there, ahead of the
    // notice.
    EXPECT_EQ(notes().back(), *notice);
    EXPECT_TRUE(view->press("Merge"));
    // Checking for updates was switched off above, so this press is refused and adds nothing to
    // `pressed`.
    EXPECT_FALSE(view->press("Check Now"));
    EXPECT_TRUE(view->press("Restore a Previous Version…"));
    EXPECT_TRUE(view->press("Send Feedback"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"merge", "restore", "feedback"}));
    // The label and its hint are joined by an em space, not by an ordinary one.
    EXPECT_EQ(row("Middle-click")->displayLabel(), "Middle-click\u2003(anywhere)");
}

TEST_F(SettingsViewTest, TheConfigTooltipWritesTheHomeFolderAsTilde)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // An empty stored path shows the default location handed to the view. "/Users/alexandra"
    // begins with the same letters as the home folder "/Users/alex" but is another folder, so a
    // bare prefix comparison would wrongly shorten it.
    const Case cases[] = {
        {"", "~/Library/Application Support/Quarrow/config.json"},
        {"/Users/alex/Dropbox/config.json", "~/Dropbox/config.json"},
        {"/Users/alexandra/config.json", "/Users/alexandra/config.json"},
        {"/Volumes/Share/config.json", "/Volumes/Share/config.json"},
    };
    makeView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        world.defaults().standard().set(AppSettings::favoritesFile, PlistValue(std::string(c.stored)));
        EXPECT_EQ(row("Config file")->tooltip,
            std::string("Your favorites and settings, in ") + c.shown
                + ". Move it to Dropbox or a shared drive to use the same setup on several Macs.");
    }
}

TEST(SettingsVersionText, ReadsTheBundlesVersions)
{
    World world;
    auto& info = world.applicationInfo();
    info.setInfoValue("CFBundleShortVersionString", PlistValue("2.1"));
    info.setInfoValue("CFBundleVersion", PlistValue("40"));
    EXPECT_EQ(versionText(&info), "2.1 (40)");
    // As a number instead of a string, the build version is left out, and the parentheses go with
    // it.
    info.setInfoValue("CFBundleVersion", PlistValue(40));
    EXPECT_EQ(versionText(&info), "2.1");
    // Without the short version there is nothing to show but "?", the same answer as for no
    // application information at all.
    info.setInfoValue("CFBundleShortVersionString", std::nullopt);
    EXPECT_EQ(versionText(&info), "?");
    EXPECT_EQ(versionText(nullptr), "?");
}

TEST_F(SettingsViewTest, IconChoicesStoreAndTellThePanel)
{
    int looksChanged = 0;
    auto token = world.notifications().observe(
        AppSettings::panelLooksChanged, nullptr, [&](const Notification&) { ++looksChanged; });
    auto& chooser = makeView().groupIcon();
    auto& defaults = world.defaults().standard();
    EXPECT_EQ(chooser.symbol(), "arrow.forward.folder");
    chooser.choose("star");
    chooser.chooseTint(std::string("green"));
    EXPECT_EQ(chooser.symbol(), "star");
    EXPECT_EQ(chooser.swatches().at(4).name, "green");
    // The current swatch follows the stored tint: "green" marks index 4, and the empty tint after
    // `chooseStandard` marks index 0.
    EXPECT_TRUE(chooser.swatches().at(4).isCurrent);
    EXPECT_TRUE(chooser.faceColor().has_value());
    chooser.chooseStandard();
    EXPECT_EQ(defaults.string(AppSettings::defaultGroupIcon), "arrow.forward.folder");
    EXPECT_EQ(defaults.string(AppSettings::defaultGroupIconTint), "");
    EXPECT_TRUE(chooser.swatches().at(0).isCurrent);
    // One notification each for the symbol, the tint and the return to standard, although that
    // last step resets both values at once.
    EXPECT_EQ(looksChanged, 3);
    // Written straight to the defaults, past the chooser: a tint name that it doesn't know must
    // give no color.
    defaults.set(AppSettings::defaultGroupIconTint, PlistValue("plaid"));
    EXPECT_FALSE(chooser.faceColor().has_value());
}

TEST_F(SettingsViewTest, OneMenuOrPopoverShowsAtATime)
{
    auto& shown = makeView();
    // Reduces the open menu to its row's id, or "none", so that one comparison tells both whether
    // a menu shows and whose it is.
    auto menuRow = [&] { return shown.shownMenu() ? shown.shownMenu()->row : std::string("none"); };
    auto& folder = shown.folderIcon();
    auto& group = shown.groupIcon();

    ASSERT_TRUE(shown.openMenu(AppSettings::modifierClick));
    const auto menu = shown.shownMenu();
    ASSERT_TRUE(menu);
    ASSERT_GT(menu->items.size(), 2u);
    EXPECT_EQ(menu->items.front().title, "Off");
    EXPECT_TRUE(menu->items.front().isChecked) << "the pop-up's menu checks its selected choice";
    EXPECT_FALSE(menu->items[1].isChecked);

    EXPECT_TRUE(shown.pressIconFace(AppSettings::defaultFolderIcon));
    EXPECT_EQ(shown.shownChooser(), &folder);
    EXPECT_EQ(menuRow(), "none") << "a popover closes the menu";
    EXPECT_TRUE(shown.pressIconFace(AppSettings::defaultGroupIcon));
    EXPECT_EQ(shown.shownChooser(), &group);
    EXPECT_FALSE(folder.isShowing());
    // Opened through the chooser itself and not through the view's `pressIconFace`; the view must
    // still close the other popover.
    folder.toggle();
    EXPECT_FALSE(group.isShowing()) << "however a popover opens, the other closes";
    EXPECT_EQ(shown.shownChooser(), &folder);

    ASSERT_TRUE(shown.openMenu("Config file"));
    EXPECT_EQ(shown.shownChooser(), nullptr) << "a menu closes the popover";
    EXPECT_EQ(menuRow(), "Config file");
    ASSERT_TRUE(shown.openMenu(AppSettings::modifierClick));
    EXPECT_EQ(menuRow(), AppSettings::modifierClick) << "a menu closes the other menu";

    // The same call closes whichever overlay is open: a menu here, a popover just below.
    shown.dismissOverlay();
    EXPECT_EQ(menuRow(), "none");
    EXPECT_TRUE(shown.pressIconFace(AppSettings::defaultGroupIcon));
    shown.dismissOverlay();
    EXPECT_EQ(shown.shownChooser(), nullptr);

    // Refused requests return false and leave nothing open: a switch has neither a menu nor an
    // icon face, and an unknown id matches no row.
    EXPECT_FALSE(shown.openMenu(AppSettings::middleClick)) << "a switch has no menu";
    EXPECT_FALSE(shown.openMenu("No such row"));
    EXPECT_FALSE(shown.pressIconFace(AppSettings::middleClick));
    EXPECT_EQ(menuRow(), "none");
}

TEST_F(SettingsViewTest, AMenuItemSelectsItsChoiceOrPressesItsOption)
{
    auto& shown = makeView();
    EXPECT_FALSE(shown.chooseMenuItem(0)) << "no menu is open";

    ASSERT_TRUE(shown.openMenu(AppSettings::modifierClick));
    std::size_t command = 0;
    const auto choices = shown.row(AppSettings::modifierClick)->choices;
    // Looks up the position by value, so the test doesn't depend on the order of the choices. If
    // the value is missing, the loop stops at the size and the assertion below fails before the
    // index is used.
    while (command < choices.size() && choices[command].value != "command")
        ++command;
    ASSERT_LT(command, choices.size());
    // A position in the menu is also the position in the row's `choices`, so the index found there
    // can be passed on.
    EXPECT_TRUE(shown.chooseMenuItem(command));
    EXPECT_EQ(world.defaults().standard().string(AppSettings::modifierClick), "command");
    EXPECT_FALSE(shown.shownMenu());
    EXPECT_EQ(shown.row(AppSettings::modifierClick)->selected, "command");

    ASSERT_TRUE(shown.openMenu("Config file"));
    // A copy, because choosing an item closes the menu while the items are still needed for the
    // checks.
    const auto items = shown.shownMenu()->items;
    EXPECT_EQ(items.at(1).title, "") << "a separator";
    EXPECT_FALSE(shown.chooseMenuItem(1));
    // One past the last item: out of range is refused like the separator, without closing the
    // menu.
    EXPECT_FALSE(shown.chooseMenuItem(items.size()));
    EXPECT_TRUE(shown.shownMenu()) << "nothing chosen, the menu stays";
    EXPECT_EQ(items.at(2).title, "Export…");
    EXPECT_TRUE(shown.chooseMenuItem(2));
    EXPECT_EQ(pressed, (std::vector<std::string>{"export"}));
    EXPECT_FALSE(shown.shownMenu());
}

// A row's id is its key if it has one, otherwise its label. "Middle-click" is therefore not found
// by its label here, though the fixture's own `row` helper, which compares labels, does find it.
TEST_F(SettingsViewTest, ARowIsFoundByItsKeyElseItsLabel)
{
    auto& shown = makeView();
    EXPECT_EQ(shown.row(AppSettings::showFilterField)->label, "Text filter");
    EXPECT_EQ(shown.row("Config file")->kind, SettingsView::RowKind::configFile);
    EXPECT_FALSE(shown.row("Middle-click")) << "a row with a key is known by its key";
    EXPECT_FALSE(shown.row("")) << "notes have no id";
}

/// A window host that tells whether it shows and which view it was last given.
struct FakeHost {
    // Set to true by the show callback and back to false by the test, which is how it plays the
    // user closing the window.
    bool isShown = false;
    int* shownView = nullptr;
    int shows = 0;
};

// The first `show` makes view 1 and the second, with the host still open, keeps it. After the host
// closes, the third makes view 2 and hands that one over. The host is asked to show all three
// times, also when the view is reused.
TEST(HostedWindow, ReusesAnOpenWindowsViewAndGivesAClosedOneAFreshView)
{
    FakeHost host;
    int made = 0;
    // The factory numbers its views, so the value behind `view()` tells a reused view from a fresh
    // one.
    HostedWindow<int> window("Title", [&] { return std::make_unique<int>(++made); },
        {[&] { return host.isShown; },
            [&](int& view) {
                host.isShown = true;
                host.shownView = &view;
                ++host.shows;
            }});
    // The view is made by the first `show`, not by the constructor.
    EXPECT_EQ(window.view(), nullptr);
    window.show();
    ASSERT_NE(window.view(), nullptr);
    EXPECT_EQ(*window.view(), 1);
    window.show();
    EXPECT_EQ(*window.view(), 1);
    host.isShown = false;
    window.show();
    EXPECT_EQ(*window.view(), 2);
    EXPECT_EQ(host.shownView, window.view());
    EXPECT_EQ(host.shows, 3);
}

} // namespace
} // namespace quarrow::sim
