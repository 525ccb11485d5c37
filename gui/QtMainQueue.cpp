/*
 * Posts each task as a queued call to a private receiver object living on the context's thread. Qt
 * drops queued calls and timers whose receiver is gone, which is how destroying the queue cancels
 * pending tasks.
 */
#include "gui/QtMainQueue.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace quarrow::gui {

QtMainQueue::QtMainQueue(QObject* context)
    : receiver(std::make_unique<QObject>())
{
    receiver->moveToThread(context->thread());
}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::async(std::function<void()> task)
{
    QMetaObject::invokeMethod(receiver.get(), std::move(task), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(Duration delay, std::function<void()> task)
{
    if (delay <= Duration::zero()) {
        async(std::move(task));
        return;
    }
    // Timers must start on the receiver's thread; hop there first.
    QObject* target = receiver.get();
    // Rounding up keeps a task from being asked for early: 1.2 ms becomes 2 ms, where truncation
    // would give 1 ms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay);
    QMetaObject::invokeMethod(
        target,
        [target, ms, task = std::move(task)]() mutable {
            // Passing `target` as the timer's context ties the waiting task to the receiver's
            // lifetime too. The delay counts from this hop, not from the call to `asyncAfter`.
            QTimer::singleShot(ms, Qt::PreciseTimer, target, std::move(task));
        },
        Qt::QueuedConnection);
}

} // namespace quarrow::gui
