/*
 * Answers accessibility and automation checks from one `State` behind a mutex. An accessibility
 * check returns at once, and a grant the simulated user gives arrives later on `userQueue`; an
 * automation check may block its caller, which sleeps and looks again until a consent or failure
 * for its target is stored. The control surface writes to the same state, so its changes reach
 * blocked callers at their next look. Delayed answers hold the state weakly and do nothing once it
 * is gone.
 */
#include "sim/SimPermissions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/Runtime.h"

namespace quarrow::sim {
namespace {

/// How often a caller blocked on the consent question looks whether it was answered.
constexpr Duration questionPoll = seconds(0.02);

/// The services the reset tool knows; only the first three touch what this database keeps.
constexpr std::array<std::string_view, 16> knownServices{"All", "Accessibility", "AppleEvents", "AddressBook",
    "Calendar", "Camera", "ListenEvent", "Microphone", "Photos", "PostEvent", "Reminders", "ScreenCapture",
    "SystemPolicyAllFiles", "SystemPolicyDesktopFolder", "SystemPolicyDocumentsFolder", "SystemPolicyDownloadsFolder"};

} // namespace

// Owns the queue whose tasks refer back to it; those tasks hold weak references, since strong ones
// would keep the state alive through its own queue.
struct SimPermissions::State {
    mutable std::mutex mutex;
    bool isAccessibilityGranted = false;
    // A target without an entry reads as `notAsked`.
    std::map<std::string, AutomationConsent> consents;
    // Checked before the consents, so a failure hides a stored grant without erasing it.
    std::map<std::string, std::int32_t> failures;
    AccessibilityPromptAnswer accessibilityAnswer;
    AutomationPromptAnswer automationAnswer;
    /// The target of the consent question on screen; absent when none is showing.
    std::optional<std::string> question;
    /// Counts questions, so a scheduled answer never answers a later one.
    int questionNumber = 0;
    int accessibilityPrompts = 0;
    int automationPrompts = 0;
    /// Where the simulated user's delayed answers run.
    std::shared_ptr<Queue> userQueue;

    /// Answers the question numbered `number` if it is still showing. Caller holds the mutex.
    bool answer(int number, bool allow)
    {
        // If question 1 was answered by hand and question 2 is showing, the answer scheduled for
        // question 1 arrives with number 1, finds 2 and changes nothing.
        if (!question || number != questionNumber)
            return false;
        consents[*question] = allow ? AutomationConsent::granted : AutomationConsent::denied;
        question.reset();
        return true;
    }
};

SimPermissions::SimPermissions(Runtime& runtime, std::string clientBundleIdentifier)
    : runtime(runtime)
    , client(std::move(clientBundleIdentifier))
    , state(std::make_shared<State>())
{
    state->userQueue = runtime.makeQueue("sim.privacy-user", QueuePriority::userInteractive);
}

SimPermissions::~SimPermissions() = default;

bool SimPermissions::isProcessTrusted(bool prompt)
{
    std::lock_guard lock(state->mutex);
    if (state->isAccessibilityGranted)
        return true;
    if (!prompt)
        return false;
    // Each prompting call without a grant counts as a prompt of its own, even while an earlier
    // answer is still pending.
    ++state->accessibilityPrompts;
    if (state->accessibilityAnswer.kind == AccessibilityPromptAnswer::Kind::grant) {
        std::weak_ptr<State> weak = state;
        state->userQueue->asyncAfter(state->accessibilityAnswer.after, [weak] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->isAccessibilityGranted = true;
            }
        });
    }
    // False even when the user is about to grant: the grant is set by a later task, so the caller
    // has to check again.
    return false;
}

std::int32_t SimPermissions::automationPermission(const std::string& bundleIdentifier, bool askUserIfNeeded)
{
    // Refused before anything is looked up, so an empty target never opens a question.
    if (bundleIdentifier.empty())
        return automationStatus::invalidTarget;
    // A `unique_lock` because the loop has to let go of the mutex while it sleeps.
    std::unique_lock lock(state->mutex);
    for (;;) {
        // Looked up in every round, so a failure set while the caller waits ends the wait with its
        // code.
        if (auto failure = state->failures.find(bundleIdentifier); failure != state->failures.end())
            return failure->second;
        const auto stored = state->consents.find(bundleIdentifier);
        const auto consent = stored == state->consents.end() ? AutomationConsent::notAsked : stored->second;
        if (consent == AutomationConsent::granted)
            return automationStatus::granted;
        if (consent == AutomationConsent::denied)
            return automationStatus::notPermitted;
        // Callers that do not want the user asked leave here and never block.
        if (!askUserIfNeeded)
            return automationStatus::consentRequired;
        // One question at a time: a caller finding another on screen waits for it, then looks again.
        if (!state->question) {
            // Claimed under the same lock that found no question showing. A second caller for this
            // target then just waits and the prompt count stays at 1; a caller for another target
            // waits too and opens its own question afterwards.
            state->question = bundleIdentifier;
            ++state->automationPrompts;
            const int number = ++state->questionNumber;
            // Copied as the question appears; changing the setting later does not alter an answer
            // already scheduled. With `waitForUser` nothing is scheduled, and the loop runs on
            // until the control surface settles the matter.
            const auto answer = state->automationAnswer;
            if (answer.kind != AutomationPromptAnswer::Kind::waitForUser) {
                const bool allow = answer.kind == AutomationPromptAnswer::Kind::allow;
                std::weak_ptr<State> weak = state;
                state->userQueue->asyncAfter(answer.after, [weak, number, allow] {
                    if (auto s = weak.lock()) {
                        std::lock_guard lock(s->mutex);
                        s->answer(number, allow);
                    }
                });
            }
        }
        // The answering task and the setters need the mutex, so sleeping with it held would keep
        // the awaited answer out. Everything is looked up afresh after relocking, as the maps may
        // have changed.
        lock.unlock();
        runtime.clock().sleepFor(questionPoll);
        lock.lock();
    }
}

void SimPermissions::setAccessibilityGranted(bool granted)
{
    std::lock_guard lock(state->mutex);
    state->isAccessibilityGranted = granted;
}

bool SimPermissions::isAccessibilityGranted() const
{
    std::lock_guard lock(state->mutex);
    return state->isAccessibilityGranted;
}

void SimPermissions::setAutomationConsent(const std::string& target, AutomationConsent consent)
{
    std::lock_guard lock(state->mutex);
    // Ends the wait of a blocked caller for this target as well, if the consent is granted or
    // denied.
    state->consents[target] = consent;
}

AutomationConsent SimPermissions::automationConsent(const std::string& target) const
{
    std::lock_guard lock(state->mutex);
    const auto found = state->consents.find(target);
    return found == state->consents.end() ? AutomationConsent::notAsked : found->second;
}

void SimPermissions::setAutomationFailure(const std::string& target, std::optional<std::int32_t> code)
{
    std::lock_guard lock(state->mutex);
    if (code)
        state->failures[target] = *code;
    else
        state->failures.erase(target);
}

void SimPermissions::setAccessibilityPromptAnswer(AccessibilityPromptAnswer answer)
{
    std::lock_guard lock(state->mutex);
    // Applies to prompts from now on; a grant already scheduled still arrives.
    state->accessibilityAnswer = answer;
}

void SimPermissions::setAutomationPromptAnswer(AutomationPromptAnswer answer)
{
    std::lock_guard lock(state->mutex);
    state->automationAnswer = answer;
}

bool SimPermissions::isAutomationPromptShowing() const
{
    std::lock_guard lock(state->mutex);
    return state->question.has_value();
}

bool SimPermissions::answerAutomationPrompt(bool allow)
{
    std::lock_guard lock(state->mutex);
    // Passing the current number makes the number test succeed, so the result depends only on
    // whether a question is showing.
    return state->answer(state->questionNumber, allow);
}

int SimPermissions::accessibilityPromptCount() const
{
    std::lock_guard lock(state->mutex);
    return state->accessibilityPrompts;
}

int SimPermissions::automationPromptCount() const
{
    std::lock_guard lock(state->mutex);
    return state->automationPrompts;
}

bool SimPermissions::reset(const std::string& service, const std::string& bundleIdentifier)
{
    // Tested before the client, so an unknown service fails even when it is reset for another
    // program.
    if (std::find(knownServices.begin(), knownServices.end(), service) == knownServices.end())
        return false;
    if (!bundleIdentifier.empty() && bundleIdentifier != client)
        return true;
    std::lock_guard lock(state->mutex);
    // A known service such as "Camera" matches neither branch and still succeeds, as nothing is
    // stored for it.
    if (service == "All" || service == "Accessibility")
        state->isAccessibilityGranted = false;
    // Clears the consents for all targets; failures, prompt counts and a question on screen stay
    // as they are.
    if (service == "All" || service == "AppleEvents")
        state->consents.clear();
    return true;
}

} // namespace quarrow::sim
