#include "app/AppDelegate.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "favorites/ConfigStore.h"
#include "platform/UserDefaults.h"
#include "sim/Finder.h"
#include "sim/SimDefaults.h"
#include "sim/SimEvents.h"
#include "sim/SimPermissions.h"
#include "sim/SimScripting.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "support/SimulatedProgram.h"

namespace quarrow::sim {
namespace {

class AppDelegateTest : public ::testing::Test, protected test::SimulatedProgram {
protected:
    std::size_t linesSaying(const std::string& text)
    {
        auto lines = log->messages("App");
        return std::size_t(std::count(lines.begin(), lines.end(), text));
    }
};

TEST_F(AppDelegateTest, LaunchRegistersToolTipDefaultsAndStartsTheTapsWithBothGrants)
{
    auto& program = launch();

    auto& defaults = world.defaults().standard();
    EXPECT_EQ(defaults.object("NSInitialToolTipDelay"), PlistValue(400));
    EXPECT_EQ(defaults.object("NSToolTipsFontSize"), PlistValue(13));
    EXPECT_TRUE(program.app().hasTap());
    EXPECT_EQ(world.events().taps().size(), 2u);
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 1u);
    EXPECT_FALSE(program.favorites().tree().empty()) << "a fresh account gets its starter favorites";
}

TEST_F(AppDelegateTest, WithoutEitherGrantNoTapIsInstalled)
{
    struct Case {
        const char* name;
        bool accessibility;
        AutomationConsent finder;
    };
    const Case cases[] = {
        {"no accessibility", false, AutomationConsent::granted},
        {"Finder refused", true, AutomationConsent::denied},
        {"Finder not asked yet", true, AutomationConsent::notAsked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.accessibility().setAccessibilityGranted(c.accessibility);
        world.permissions().setAutomationConsent("com.apple.finder", c.finder);
        auto& program = launch();
        EXPECT_FALSE(program.app().isReady());
        EXPECT_FALSE(program.app().hasTap());
        EXPECT_TRUE(world.events().taps().empty());
        EXPECT_EQ(linesSaying("Middle-click event tap started"), 0u);
    }
}

} // namespace
} // namespace quarrow::sim
