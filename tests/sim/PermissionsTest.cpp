/*
 * Checks simulated permissions from the side of a program that queries or requests them and from
 * the side of the command-line tool that resets them. An automation question blocks its caller, so
 * such calls go to a global queue while the test body plays the user and advances virtual time. An
 * accessibility prompt returns at once and can change the grant later. In the reset tests the
 * tool's runner works on the same permissions object that the queries read, so the effect of a run
 * shows in the next query.
 */
#include <optional>

#include <gtest/gtest.h>

#include "runtime/SimRuntime.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"

namespace quarrow::sim {
namespace {

constexpr const char* finder = "com.apple.finder";

class PermissionsTest : public ::testing::Test {
protected:
    /// Asks on a global queue, as the setup window does, and keeps the answer once the call returns.
    void askInBackground(const std::string& target, std::optional<std::int32_t>& answer)
    {
        // The target is copied, but the answer is written through a reference, so the caller's
        // variable has to outlive the queued call.
        sim.globalQueue(QueuePriority::userInitiated).async([this, target, &answer] {
            answer = permissions.automationPermission(target, true);
        });
    }

    SimRuntime sim;
    SimPermissions permissions{sim};
};

TEST_F(PermissionsTest, AutomationCheckWithoutAskingAnswersTheStoredConsentOrTheFailure)
{
    struct Case {
        const char* shows;
        std::optional<AutomationConsent> stored;
        std::optional<std::int32_t> failure;
        std::string target;
        std::int32_t expected;
    };
    // A configured failure takes precedence over a stored grant, and an empty target is rejected
    // as invalid instead of counting as not yet asked.
    const Case cases[] = {
        {"never asked", std::nullopt, std::nullopt, finder, automationStatus::consentRequired},
        {"granted", AutomationConsent::granted, std::nullopt, finder, automationStatus::granted},
        {"denied", AutomationConsent::denied, std::nullopt, finder, automationStatus::notPermitted},
        {"not running wins over a grant", AutomationConsent::granted, automationStatus::targetNotRunning, finder,
            automationStatus::targetNotRunning},
        {"no target", std::nullopt, std::nullopt, "", automationStatus::invalidTarget},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps consents, failures and the prompt count from carrying
        // over.
        SimPermissions fresh(sim);
        if (c.stored)
            fresh.setAutomationConsent(finder, *c.stored);
        fresh.setAutomationFailure(finder, c.failure);
        EXPECT_EQ(fresh.automationPermission(c.target, false), c.expected) << c.shows;
        EXPECT_EQ(fresh.automationPromptCount(), 0) << c.shows;
    }
}

TEST_F(PermissionsTest, AskingBlocksUntilTheUserAnswersAndTheAnswerIsKept)
{
    std::optional<std::int32_t> answer;
    askInBackground(finder, answer);
    sim.advance(seconds(30));
    EXPECT_TRUE(permissions.isAutomationPromptShowing());
    EXPECT_FALSE(answer) << "the question waits for the user however long it takes";

    EXPECT_TRUE(permissions.answerAutomationPrompt(false));
    // Answering only releases the blocked call. Time has to move before it resumes on its queue
    // and stores the result.
    sim.advance(seconds(0.1));
    EXPECT_EQ(answer, automationStatus::notPermitted);
    EXPECT_FALSE(permissions.isAutomationPromptShowing());

    // This may run directly in the test body because the stored refusal answers it. A new question
    // would block here with nobody left to reply.
    EXPECT_EQ(permissions.automationPermission(finder, true), automationStatus::notPermitted)
        << "a refusal is not asked again";
    EXPECT_EQ(permissions.automationPromptCount(), 1);
    EXPECT_FALSE(permissions.answerAutomationPrompt(true)) << "nothing left to answer";
}

TEST_F(PermissionsTest, CallersAskingAtOnceShareOneQuestionAnsweredInVirtualTime)
{
    // The scripted reply comes 3 s after the question, so 2.9 s is too early and 3.1 s is past it.
    // Both callers get the reply although the count shows one question.
    permissions.setAutomationPromptAnswer({AutomationPromptAnswer::Kind::allow, seconds(3)});
    std::optional<std::int32_t> first, second;
    askInBackground(finder, first);
    askInBackground(finder, second);

    sim.advance(seconds(2.9));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    sim.advance(seconds(0.2));
    EXPECT_EQ(first, automationStatus::granted);
    EXPECT_EQ(second, automationStatus::granted);
    EXPECT_EQ(permissions.automationPromptCount(), 1);
    EXPECT_EQ(permissions.automationConsent(finder), AutomationConsent::granted);
}

TEST_F(PermissionsTest, AccessibilityPromptNeverWaitsAndTheUserMayGrantLater)
{
    permissions.setAccessibilityGranted(false);
    EXPECT_FALSE(permissions.isProcessTrusted(false));
    EXPECT_EQ(permissions.accessibilityPromptCount(), 0) << "no prompt unless asked for";

    // With no scripted answer the prompt is counted but changes nothing, even a minute later.
    EXPECT_FALSE(permissions.isProcessTrusted(true)) << "the user ignores the prompt";
    sim.advance(seconds(60));
    EXPECT_FALSE(permissions.isProcessTrusted(false));

    permissions.setAccessibilityPromptAnswer({AccessibilityPromptAnswer::Kind::grant, seconds(5)});
    EXPECT_FALSE(permissions.isProcessTrusted(true)) << "the answer comes after the call returns";
    // One prompt was ignored above and one has just been shown. The grant then takes effect 5 s
    // after the call, between the checks at 4.9 s and 5.0 s.
    EXPECT_EQ(permissions.accessibilityPromptCount(), 2);
    sim.advance(seconds(4.9));
    EXPECT_FALSE(permissions.isProcessTrusted(false));
    sim.advance(seconds(0.1));
    EXPECT_TRUE(permissions.isProcessTrusted(false));
    EXPECT_TRUE(permissions.isProcessTrusted(true));
    EXPECT_EQ(permissions.accessibilityPromptCount(), 2) << "a trusted process is not prompted";
}

// Starts from two grants and one refusal, so a test can see which records a reset removes and that
// refusals go as well.
class ResetToolTest : public PermissionsTest {
protected:
    ResetToolTest()
    {
        permissions.setAccessibilityGranted(true);
        permissions.setAutomationConsent(finder, AutomationConsent::granted);
        permissions.setAutomationConsent("com.apple.systemevents", AutomationConsent::denied);
    }

    ProcessResult tccutil(std::vector<std::string> arguments)
    {
        return runner.run(SimProcessRunner::tccutilPath, arguments);
    }

    // The runner is given the simulated clock, which is how running a tool uses up virtual time.
    SimProcessRunner runner{sim.clock(), permissions};
};

TEST_F(ResetToolTest, ResettingBothServicesForTheProgramWithdrawsBothGrants)
{
    const auto before = sim.now();
    const auto accessibility = tccutil({"reset", "Accessibility", permissions.clientBundleIdentifier()});
    EXPECT_TRUE(accessibility.didLaunch());
    EXPECT_EQ(accessibility.exitStatus, 0);
    EXPECT_GT(sim.now(), before) << "the tool takes virtual time";
    EXPECT_FALSE(permissions.isProcessTrusted(false));
    EXPECT_EQ(permissions.automationPermission(finder, false), automationStatus::granted) << "one service at a time";

    // This service covers every target of the client: Finder's grant and the refusal for the other
    // application both return to the state of never having been asked.
    EXPECT_EQ(tccutil({"reset", "AppleEvents", permissions.clientBundleIdentifier()}).exitStatus, 0);
    EXPECT_EQ(permissions.automationPermission(finder, false), automationStatus::consentRequired);
    EXPECT_EQ(permissions.automationConsent("com.apple.systemevents"), AutomationConsent::notAsked);
}

TEST_F(ResetToolTest, ResetsOfOtherClientsChangeNothingAndBadCallsFail)
{
    struct Case {
        const char* shows;
        std::vector<std::string> arguments;
        int status;
    };
    // A well-formed reset that finds nothing to change still exits with 0. An unknown service
    // gives 1, and a call with no service or with another verb gives 64.
    const Case cases[] = {
        {"another application's grants", {"reset", "All", "com.example.Other"}, 0},
        {"a service this database keeps nothing of", {"reset", "Camera", permissions.clientBundleIdentifier()}, 0},
        {"an unknown service", {"reset", "Teleport", permissions.clientBundleIdentifier()}, 1},
        {"no service", {"reset"}, 64},
        {"another verb", {"grant", "Accessibility"}, 64},
    };
    for (const auto& c : cases) {
        const auto result = tccutil(c.arguments);
        EXPECT_TRUE(result.didLaunch()) << c.shows;
        EXPECT_EQ(result.exitStatus, c.status) << c.shows;
        // Error text is expected exactly when the exit status is not zero.
        EXPECT_EQ(result.errorOutput.empty(), c.status == 0) << c.shows;
    }
    EXPECT_TRUE(permissions.isProcessTrusted(false));
    EXPECT_EQ(permissions.automationPermission(finder, false), automationStatus::granted);
    // Failed calls are recorded too, so the five cases leave five runs.
    EXPECT_EQ(runner.runs().size(), std::size(cases));
}

TEST_F(ResetToolTest, ResetWithoutBundleResetsEveryClientAndAMissingToolFailsToLaunch)
{
    // Without a bundle identifier the reset is not limited to one client, so this program's grants
    // go too.
    EXPECT_EQ(tccutil({"reset", "All"}).exitStatus, 0);
    EXPECT_FALSE(permissions.isProcessTrusted(false));
    EXPECT_EQ(permissions.automationPermission(finder, false), automationStatus::consentRequired);

    // A tool that cannot be started is reported through didLaunch(), apart from the exit status
    // that a launched tool returns.
    runner.removeExecutable(SimProcessRunner::tccutilPath);
    const auto missing = tccutil({"reset", "All"});
    EXPECT_FALSE(missing.didLaunch());
    EXPECT_FALSE(runner.run("/usr/bin/nosuchtool", {}).didLaunch());
}

} // namespace
} // namespace quarrow::sim
