/*
 * Checks who receives a posted notification, when and on which queue. An observer registered with
 * a null queue runs inside post(), while one with a queue is run later as a task there. Each
 * observation lasts as long as the token returned by observe(), so the tests end it by resetting
 * the token, including from within a handler and after the hub is gone.
 */
#include "runtime/NotificationHub.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/SimRuntime.h"

namespace quarrow {
namespace {

using Events = std::vector<std::string>;

// Reads the notification's "path" entry. It answers "(none)" both when the key is absent and when
// the value is not a string.
std::string pathOf(const Notification& notification)
{
    const auto found = notification.userInfo.find("path");
    const std::string* path = found == notification.userInfo.end() ? nullptr : found->second.asString();
    return path ? *path : "(none)";
}

TEST(NotificationHub, DeliversSynchronouslyToObserversOfTheNameInTheOrderAdded)
{
    Events trace;
    NotificationHub hub;
    auto first = hub.observe("changed", nullptr, [&](const Notification& n) { trace.push_back("first " + pathOf(n)); });
    auto other = hub.observe("other", nullptr, [&](const Notification&) { trace.push_back("other"); });
    auto second
        = hub.observe("changed", nullptr, [&](const Notification& n) { trace.push_back("second " + pathOf(n)); });

    hub.post(Notification{"changed", PlistDict{{"path", "/Users/ann"}}});
    EXPECT_EQ(trace, (Events{"first /Users/ann", "second /Users/ann"}));
}

TEST(NotificationHub, QueuedDeliveryRunsOnTheQueueOnlyWhileItsTokenLives)
{
    Events trace;
    SimRuntime sim;
    NotificationHub hub;
    auto queue = sim.makeQueue("observer", QueuePriority::utility);
    auto token = hub.observe("changed", queue.get(), [&](const Notification&) { trace.push_back("delivered"); });

    // Queued ahead of the post, this shows that the delivery takes its turn behind tasks already
    // on the queue.
    queue->async([&] { trace.push_back("earlier task"); });
    hub.post("changed");
    EXPECT_TRUE(trace.empty()) << "never delivered on the posting thread";
    sim.runUntilIdle();
    EXPECT_EQ(trace, (Events{"earlier task", "delivered"}));

    // The token is dropped between the post and the run, so the queued task must check that its
    // observation still exists before calling the handler.
    hub.post("changed");
    token.reset();
    sim.runUntilIdle();
    EXPECT_EQ(trace.size(), 2u) << "a queued delivery whose token is gone does nothing";
}

TEST(NotificationHub, HandlersMayPostObserveAndRemoveObservers)
{
    Events trace;
    NotificationHub hub;
    std::unique_ptr<ObservationToken> selfRemoving, later, echo, newcomer;
    selfRemoving = hub.observe("ping", nullptr, [&](const Notification&) {
        trace.push_back("self-removing");
        // The handler goes on using its captures after this line, so the hub must keep a running
        // handler alive even once its token is gone.
        selfRemoving.reset();
        // `later` is registered but not yet reached by this post, and dropping it now must still
        // keep it from being called.
        later.reset();
        // This nested post delivers before it returns, which is why "pong" is in the trace before
        // the outer post ends.
        hub.post("pong");
        newcomer = hub.observe("ping", nullptr, [&](const Notification&) { trace.push_back("newcomer"); });
    });
    later = hub.observe("ping", nullptr, [&](const Notification&) { trace.push_back("later"); });
    echo = hub.observe("pong", nullptr, [&](const Notification&) { trace.push_back("pong"); });

    hub.post("ping");
    EXPECT_EQ(trace, (Events{"self-removing", "pong"})) << "removed observers get nothing, new ones wait";
    // Both original "ping" observers are gone by now, so only the newcomer registered during the
    // first post answers.
    hub.post("ping");
    EXPECT_EQ(trace, (Events{"self-removing", "pong", "newcomer"}));
}

TEST(NotificationHub, TokensMayOutliveTheHub)
{
    std::unique_ptr<ObservationToken> token;
    {
        NotificationHub hub;
        token = hub.observe("changed", nullptr, [](const Notification&) {});
    }
    // The hub was destroyed at the end of the block, so releasing the token must not reach back
    // into it.
    token.reset();
}

} // namespace
} // namespace quarrow
