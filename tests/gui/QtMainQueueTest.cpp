/*
 * Checks that a queue on the Qt event loop keeps the order of submission, honours a delay, brings
 * work from another queue to the main thread and drops what is pending when it is destroyed. Each
 * test builds its own queue on one shared application object and then pumps the event loop, since
 * a submitted task waits for it.
 */
#include "gui/QtMainQueue.h"

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/RealRuntime.h"

namespace quarrow::gui {
namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

TEST(QtMainQueue, RunsTasksOnTheEventLoopInOrder)
{
    QtMainQueue queue(&app());
    std::vector<std::string> trace;
    queue.asyncAfter(seconds(0.03), [&] { trace.push_back("late"); });
    queue.async([&] { trace.push_back("first"); });
    queue.async([&] { trace.push_back("second"); });
    EXPECT_TRUE(trace.empty()) << "async never runs inline";
    QTRY_COMPARE_WITH_TIMEOUT(trace.size(), std::size_t(3), 5000);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "late"}));
}

TEST(QtMainQueue, TasksSubmittedFromAnotherQueueRunOnTheMainThread)
{
    QtMainQueue queue(&app());
    RealRuntime runtime;
    auto worker = runtime.makeQueue("worker", QueuePriority::userInitiated);
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool done = false;
    worker->async([&] {
        queue.async([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    });
    // The wait pumps the event loop on this thread, where the inner task sets both variables, so
    // they need no lock.
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    EXPECT_EQ(ranOn, mainThread);
}

TEST(QtMainQueue, PendingTasksDieWithTheQueue)
{
    bool ran = false;
    {
        QtMainQueue queue(&app());
        queue.async([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace quarrow::gui
