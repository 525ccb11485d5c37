#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>

#include "platform/Runtime.h"

// Pieces both runtimes share.
namespace quarrow {

inline constexpr std::array<QueuePriority, 4> allQueuePriorities{
    QueuePriority::background, QueuePriority::utility, QueuePriority::userInitiated, QueuePriority::userInteractive};

/// The label of the shared concurrent queue of a priority.
inline const char* globalQueueLabel(QueuePriority priority)
{
    switch (priority) {
    case QueuePriority::background:
        return "global.background";
    case QueuePriority::utility:
        return "global.utility";
    case QueuePriority::userInitiated:
        return "global.userInitiated";
    case QueuePriority::userInteractive:
        break;
    }
    return "global.userInteractive";
}

/// The slot of a priority in an array indexed like `allQueuePriorities`.
inline std::size_t globalQueueIndex(QueuePriority priority)
{
    return std::min(static_cast<std::size_t>(priority), allQueuePriorities.size() - 1);
}

/// A plain mutex behind the Lock port, for code that runs on real threads.
class MutexLock final : public Lock {
public:
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }

private:
    std::mutex mutex;
};

} // namespace quarrow
