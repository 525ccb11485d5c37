/*
 * Drives the setup view against a simulated Mac and compares what it shows and does with the
 * grants that the simulation holds. A test first sets grants in the world, then builds a view; the
 * builder refreshes the setup state so that the view starts from those grants. Presses go to the
 * view, and their effects are read back from its content, from the world's prompts, opened URLs
 * and process runs, or from the fixture's lists filled by the view's callbacks. A second fixture
 * swaps the permission source for one switch covering the session, and one test drives the setup
 * state without a view.
 */
#include "ui/SetupView.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "support/StandIns.h"
#include "ui/SetupState.h"

namespace quarrow::sim {
namespace {

using PrivacyGrants::FinderAccess;

/// A setup view on a fresh simulated Mac, with what its callbacks were asked to do.
class SetupViewTest : public ::testing::Test {
protected:
    // Replaces the view of an earlier call, so a reference returned before is dangling afterwards.
    // Tests that build several views read what they need from one before making the next.
    SetupView& makeView(bool offerStarter = false, OperatingSystemVersion system = {26, 0, 0})
    {
        // Reads the grants into the state first; a test therefore sets the world's permissions
        // before calling this, or refreshes again itself.
        setup.refresh();
        view = std::make_unique<SetupView>(SetupView::Dependencies{setup, world.workspace(), &world.processes(),
            world.runtime(), localizer, system, "app.quarrow.Quarrow", offerStarter,
            [this](std::optional<Favorites::SidebarSections> choice) { applied.push_back(choice); },
            [this] { events.push_back("close"); }, [this] { events.push_back("tour"); },
            [this] { events.push_back("quit"); }});
        return *view;
    }
    // Changes the simulated system alone. A state that has already been refreshed needs another
    // refresh() to take the new consent in.
    void setFinder(AutomationConsent consent) { world.permissions().setAutomationConsent("com.apple.finder", consent); }

    World world;
    BaseLocalizer localizer;
    // Declared ahead of view, so it is destroyed after it and outlives the view built on it.
    SetupState setup{PrivacyGrants::Ports{&world.permissions(), world.accessibility()}};
    std::unique_ptr<SetupView> view;
    // One entry for each call of the apply callback. An entry holding nullopt is a call made
    // without sidebar sections, which differs from an empty list, meaning no call at all.
    std::vector<std::optional<Favorites::SidebarSections>> applied;
    // The close, tour and quit callbacks share this list, so a comparison checks their order as
    // well as their number.
    std::vector<std::string> events;
};

TEST_F(SetupViewTest, RowsShowEachGrantAndWhatToDoAboutIt)
{
    struct Case {
        const char* name;
        bool accessibility;
        AutomationConsent finder;
        const char* accessibilityEnd;
        const char* finderEnd;
        const char* finderDetail;
        bool isReady;
    };
    const char* usual = "Lets Quarrow move a Finder window to the folder you pick.";
    const char* turnedOff = "Was turned off. Switch on Finder under Quarrow in System Settings.";
    // The rows walk through setup in order. A refusal differs from a question not yet asked: the
    // button leads to System Settings instead of asking, and the detail says where to switch
    // Finder on.
    const Case cases[] = {
        {"nothing granted", false, AutomationConsent::notAsked, "Allow…", "Allow…", usual, false},
        {"accessibility only", true, AutomationConsent::notAsked, "Allowed", "Allow…", usual, false},
        {"Finder refused", true, AutomationConsent::denied, "Allowed", "Open Settings…", turnedOff, false},
        {"both", true, AutomationConsent::granted, "Allowed", "Allowed", usual, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.permissions().setAccessibilityGranted(c.accessibility);
        setFinder(c.finder);
        const auto content = makeView(true).content();
        // A row shows either a button or a granted text. The text is dereferenced when there is no
        // button, so a row with neither would break this helper rather than fail an expectation.
        auto end = [](const SetupView::GrantRow& row) { return row.button ? row.button->title : *row.grantedText; };
        EXPECT_EQ(end(content.accessibility), c.accessibilityEnd);
        EXPECT_EQ(end(content.finder), c.finderEnd);
        EXPECT_EQ(content.finder.detail, c.finderDetail);
        EXPECT_EQ(content.accessibility.symbol, c.accessibility ? "checkmark.circle.fill" : "1.circle");
        EXPECT_EQ(content.finder.symbol, c.finder == AutomationConsent::granted ? "checkmark.circle.fill" : "2.circle");
        EXPECT_EQ(content.showsTroubleshooting, !c.isReady);
        EXPECT_EQ(content.showsGo, c.isReady);
        // The choice is on offer in every case here, so readiness alone decides whether it shows.
        EXPECT_EQ(content.showsStarterChoice, c.isReady);
    }
}

TEST_F(SetupViewTest, TheAccessibilityGrantHasItsNewNameFromVersion27Point3)
{
    world.permissions().setAccessibilityGranted(false);
    // 27.2.9 sits just below the limit: its high patch number must not outweigh the minor version,
    // so 27.2.9 keeps the old name and 27.3.0 gets the new one.
    EXPECT_EQ(makeView(false, {27, 2, 9}).content().accessibility.title, "Accessibility");
    const auto row = makeView(false, {27, 3, 0}).content().accessibility;
    EXPECT_EQ(row.title, "System & App Protection Override");
    EXPECT_NE(row.detail.find("click OK on each item, then Allow."), std::string::npos);
}

TEST_F(SetupViewTest, AccessibilityAllowPromptsOnceThenOpensThePrivacySettings)
{
    world.permissions().setAccessibilityGranted(false);
    auto& view = makeView();
    view.pressAccessibility();
    EXPECT_EQ(world.permissions().accessibilityPromptCount(), 1);
    // The grant is still missing after the prompt, yet the button has changed: having asked once
    // is enough to switch it to the settings.
    EXPECT_EQ(view.content().accessibility.button->title, "Open Settings…");
    view.pressAccessibility();
    EXPECT_EQ(world.permissions().accessibilityPromptCount(), 1);
    // Comparing the whole list also proves that the first press, which prompted, opened no
    // settings page.
    EXPECT_EQ(world.workspace().openedURLs(),
        std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
}

TEST_F(SetupViewTest, TheFinderQuestionRunsOffTheMainQueueAndDisablesItsButtonUntilAnswered)
{
    setFinder(AutomationConsent::notAsked);
    auto& view = makeView();
    view.pressFinder();
    world.runUntilIdle();
    // An assertion that stops the test, since the steps below need a prompt to answer.
    ASSERT_TRUE(world.permissions().isAutomationPromptShowing()) << "the main queue is free while the user decides";
    EXPECT_FALSE(view.content().finder.button->isEnabled);
    // A press while the question is open must be ignored, not queued: the count stays at one.
    view.pressFinder();
    EXPECT_EQ(world.permissions().automationPromptCount(), 1);

    world.permissions().answerAutomationPrompt(false);
    // The answer arrives off the main queue, so simulated time has to pass before the view can
    // take it in. The test calls no refresh() of its own here; the view brings the state up to
    // date.
    world.advance(seconds(0.5));
    EXPECT_EQ(setup.finder(), FinderAccess::denied) << "the grants are read again once it is answered";
    EXPECT_EQ(view.content().finder.button->title, "Open Settings…");
    view.pressFinder();
    EXPECT_EQ(world.workspace().openedURLs().back(),
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
}

TEST_F(SetupViewTest, ResetRunsThePrivacyToolForBothServicesAndForgetsThePrompts)
{
    auto& view = makeView();
    world.permissions().setAccessibilityGranted(false);
    // makeView() read the grants before accessibility was withdrawn, so the state has to be read
    // again for the press below to find it missing.
    setup.refresh();
    // Makes the view remember that it prompted; otherwise the check that the reset forgets this
    // would pass without proving anything.
    view.pressAccessibility();
    view.resetPermissions();

    const std::vector<SimProcessRunner::Run> expected{
        {"/usr/bin/tccutil", {"reset", "Accessibility", "app.quarrow.Quarrow"}},
        {"/usr/bin/tccutil", {"reset", "AppleEvents", "app.quarrow.Quarrow"}}};
    EXPECT_EQ(world.processes().runs(), expected);
    EXPECT_FALSE(view.askedAccessibility());
    EXPECT_FALSE(setup.accessibility());
    // Finder starts out granted in a fresh world, so this shows both that the reset withdrew the
    // consent and that the state was read again afterwards.
    EXPECT_EQ(setup.finder(), FinderAccess::notAsked);
    EXPECT_EQ(view.content().accessibility.button->title, "Allow…");
}

TEST_F(SetupViewTest, GoAppliesTheStarterChoiceClosesAndShowsTheTour)
{
    struct Case {
        const char* name;
        bool useSidebar;
        Favorites::SidebarSections sections;
        std::optional<Favorites::SidebarSections> applied;
    };
    // Sections reach the callback only when the sidebar is used and at least one is on. The last
    // case has two on, but with the sidebar off they are ignored and nullopt is applied.
    const Case cases[] = {
        {"the sidebar's sections", true, {true, false, true}, Favorites::SidebarSections{true, false, true}},
        {"the sidebar without a section", true, {false, false, false}, std::nullopt},
        {"the basic set", false, {true, true, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applied.clear();
        events.clear();
        auto& view = makeView(true);
        view.setUseSidebar(c.useSidebar);
        view.setSections(c.sections);
        EXPECT_EQ(view.content().sectionsEnabled, c.useSidebar);
        view.go();
        // A list of exactly one element: go() must call back once even when the choice is nullopt.
        EXPECT_EQ(applied, std::vector{c.applied});
        EXPECT_EQ(events, (std::vector<std::string>{"close", "tour"}));
    }

    applied.clear();
    events.clear();
    makeView(false).go();
    EXPECT_TRUE(applied.empty()) << "without the choice on offer nothing is applied";
    EXPECT_EQ(events, std::vector<std::string>{"close"});
}

TEST_F(SetupViewTest, HelpAndQuit)
{
    world.permissions().setAccessibilityGranted(false);
    auto& view = makeView();
    view.openHelp();
    EXPECT_EQ(world.workspace().openedURLs(), std::vector<std::string>{SetupView::helpURL()});
    view.quit();
    EXPECT_EQ(events, std::vector<std::string>{"quit"});
}

TEST(SetupStateTest, ReportsReadinessOnlyWhenItChanges)
{
    World world;
    SetupState setup{PrivacyGrants::Ports{&world.permissions(), world.accessibility()}};
    std::vector<bool> reported;
    // Set before the first refresh(), because that one already reports: a fresh world is ready,
    // and this counts as a change.
    setup.onReadyChange = [&](bool ready) { reported.push_back(ready); };
    setup.refresh();
    setup.refresh();
    world.permissions().setAutomationFailure("com.apple.finder", -600);
    setup.refresh();
    EXPECT_EQ(setup.finder(), FinderAccess::unknown) << "Finder not running";
    world.permissions().setAutomationFailure("com.apple.finder", std::nullopt);
    setup.refresh();
    // Four refreshes give three reports: the first says true, the second repeats it and is silent,
    // the failure makes it false, and clearing the failure makes it true again.
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));
}

class SessionSwitchSetupTest : public SetupViewTest {
protected:
    /// The view goes before the state it watches.
    ~SessionSwitchSetupTest() override { view.reset(); }

    // The callbacks are left empty, so a test using this view must not call go() or quit() without
    // supplying them.
    SetupView& makeSessionView()
    {
        sessionSetup.refresh();
        view = std::make_unique<SetupView>(SetupView::Dependencies{sessionSetup, world.workspace(), &world.processes(),
            world.runtime(), localizer, {}, "app.quarrow.Quarrow", false, {}, {}, {}, {}});
        return *view;
    }

    test::SessionSwitch grants;
    // Belongs to the derived class, so it would be destroyed before the base's view; the
    // destructor resets the view for that reason. It follows grants because it is built on its
    // address.
    SetupState sessionSetup{PrivacyGrants::Ports{&grants, world.accessibility()}};
};

TEST_F(SessionSwitchSetupTest, SwitchOnTurnsTheSessionsAssistiveTechnologiesOnWithoutNamingFinder)
{
    auto& view = makeSessionView();
    auto content = view.content();
    EXPECT_EQ(content.accessibility.title, "Assistive Technologies");
    EXPECT_EQ(content.accessibility.button->title, "Switch On");
    for (const auto& text : {content.accessibility.detail, content.finder.title, content.finder.detail})
        EXPECT_EQ(text.find("Finder"), std::string::npos) << text;
    EXPECT_TRUE(content.finder.isGranted);

    view.pressAccessibility();
    EXPECT_EQ(grants.switchCount, 1);
    // content is a copy taken before the press, so it has to be fetched again to show the result.
    content = view.content();
    EXPECT_TRUE(content.accessibility.isGranted);
    EXPECT_TRUE(content.showsGo);
    EXPECT_EQ(content.allSetText.find("Finder"), std::string::npos);
    // The world's own permissions and workspace stay untouched: the switch replaces both the
    // prompt and the trip to the settings.
    EXPECT_EQ(world.permissions().accessibilityPromptCount(), 0);
    EXPECT_TRUE(world.workspace().openedURLs().empty());
}

TEST_F(SessionSwitchSetupTest, ARefusedSwitchSaysHowToTurnItOnAndOffersToTryAgain)
{
    grants.acceptsSwitch = false;
    auto& view = makeSessionView();
    view.pressAccessibility();
    auto row = view.content().accessibility;
    EXPECT_FALSE(row.isGranted);
    EXPECT_EQ(row.button->title, "Try Again");
    EXPECT_NE(row.detail.find("accessibility settings"), std::string::npos) << row.detail;

    grants.acceptsSwitch = true;
    view.pressAccessibility();
    // The refused attempt counts too, so two presses make two switches. Unlike the Mac prompt,
    // which is shown once, a refusal here does not stop the next press from trying again.
    EXPECT_EQ(grants.switchCount, 2);
    EXPECT_TRUE(view.content().accessibility.isGranted);
}

} // namespace
} // namespace quarrow::sim
