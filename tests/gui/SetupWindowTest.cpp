#include "gui/SetupWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "sim/SimPermissions.h"
#include "sim/World.h"
#include "ui/SetupState.h"
#include "ui/SetupView.h"

namespace quarrow::gui {
namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "setup_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

/// The setup window on a simulated Mac whose Finder consent is not asked yet.
class SetupWindowTest : public ::testing::Test {
protected:
    SetupWindowTest()
    {
        app();
        world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::notAsked);
        setup.refresh();
        view = std::make_unique<SetupView>(SetupView::Dependencies{setup, world.workspace(), &world.processes(),
            world.runtime(), localizer, {26, 0, 0}, "app.quarrow.Quarrow", true,
            [this](std::optional<Favorites::SidebarSections> choice) { applied.push_back(choice); }, [] {}, [] {},
            [] {}});
        window = std::make_unique<SetupWindow>(*view);
        window->show();
    }

    sim::World world;
    BaseLocalizer localizer;
    SetupState setup{Permissions::Ports{&world.permissions(), world.accessibility()}};
    std::unique_ptr<SetupView> view;
    std::unique_ptr<SetupWindow> window;
    std::vector<std::optional<Favorites::SidebarSections>> applied;
};

TEST_F(SetupWindowTest, TheFinderButtonWaitsForTheAnswerAndTheWindowTurnsReady)
{
    EXPECT_FALSE(window->accessibilityButton()->isVisible()) << "accessibility is granted";
    ASSERT_TRUE(window->finderButton()->isVisible());
    EXPECT_EQ(window->finderButton()->text(), "Allow…");
    EXPECT_TRUE(window->troubleshootingRow()->isVisible());
    EXPECT_FALSE(window->goButton()->isVisible());

    QTest::mouseClick(window->finderButton(), Qt::LeftButton);
    world.runUntilIdle();
    EXPECT_FALSE(window->finderButton()->isEnabled()) << "while the system's question is open";

    world.permissions().answerAutomationPrompt(true);
    world.advance(seconds(0.5));
    EXPECT_FALSE(window->finderButton()->isVisible());
    EXPECT_FALSE(window->troubleshootingRow()->isVisible());
    EXPECT_TRUE(window->goButton()->isVisible());
    EXPECT_TRUE(window->goButton()->isDefault());
    EXPECT_TRUE(window->starterChoice()->isVisible());
}

TEST_F(SetupWindowTest, TheStarterChoiceReachesTheViewAndGoAppliesIt)
{
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::granted);
    setup.refresh();
    auto* basic = window->starterChoice()->findChildren<QRadioButton*>().value(0);
    ASSERT_TRUE(basic);
    QTest::mouseClick(basic, Qt::LeftButton, {}, QPoint(6, basic->height() / 2));
    for (auto* box : window->starterChoice()->findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isEnabled()) << "the sections wait for the sidebar to be chosen";

    QTest::mouseClick(window->goButton(), Qt::LeftButton);
    EXPECT_EQ(applied, std::vector<std::optional<Favorites::SidebarSections>>{std::nullopt});
}

} // namespace
} // namespace quarrow::gui
