/*
 * Takes a simulated login item through registering, approval and unregistering, and checks that a
 * refused change returns an error and leaves the status alone. Each case starts from a new object,
 * so no state carries over.
 */
#include <gtest/gtest.h>

#include "sim/SimLoginItems.h"

namespace quarrow::sim {
namespace {

TEST(SimLoginItems, RegisteringEnablesOrWaitsForApprovalAndUnregisteringUndoesEither)
{
    for (const bool needsApproval : {false, true}) {
        SimLoginItems items;
        items.setRequiresApproval(needsApproval);
        EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

        // Both calls return an error or nothing, so false means success, even when approval is
        // still pending.
        EXPECT_FALSE(items.registerApp());
        EXPECT_EQ(items.status(), needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled);
        // True only if the item was waiting; an item already enabled gives false and stays
        // enabled.
        EXPECT_EQ(items.approve(), needsApproval);
        EXPECT_EQ(items.status(), LoginItemStatus::enabled);

        EXPECT_FALSE(items.unregisterApp());
        EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    }
}

TEST(SimLoginItems, RefusedChangesCarryAMessageAndLeaveTheStatus)
{
    struct Case {
        const char* shows;
        LoginItemStatus start;
        // With nullopt the refusal comes from the starting status alone, with a built-in message.
        std::optional<std::string> failure;
        bool registers;
        std::string message;
    };
    const Case cases[] = {
        {"a failing registration", LoginItemStatus::notRegistered, "The app is damaged.", true, "The app is damaged."},
        {"a failing unregistration", LoginItemStatus::enabled, "Try again later.", false, "Try again later."},
        {"an item the system cannot find", LoginItemStatus::notFound, std::nullopt, true,
            SimLoginItems::notFoundMessage},
        {"unregistering what is not registered", LoginItemStatus::notRegistered, std::nullopt, false,
            SimLoginItems::notRegisteredMessage},
    };
    for (const auto& c : cases) {
        SimLoginItems items;
        // Sets the status directly, so a case can start at notFound without a call that leads
        // there.
        items.setStatus(c.start);
        items.setFailure(c.failure);
        const auto error = c.registers ? items.registerApp() : items.unregisterApp();
        ASSERT_TRUE(error) << c.shows;
        EXPECT_EQ(error->message, c.message) << c.shows;
        EXPECT_EQ(items.status(), c.start) << c.shows;
    }
}

} // namespace
} // namespace quarrow::sim
