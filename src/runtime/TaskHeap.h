#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Duration.h"

namespace quarrow {

/** Tasks ordered by due time, then by sequence number (earliest first). Not thread-safe: its owner guards it. */
class TaskHeap final {
public:
    struct Entry {
        MonotonicTime due;
        std::uint64_t seq = 0;
        std::function<void()> run;
    };

    void push(MonotonicTime due, std::uint64_t seq, std::function<void()> run);
    bool empty() const { return entries.empty(); }
    /// The earliest entry; the heap must not be empty.
    const Entry& top() const { return entries.front(); }
    /// Removes the earliest entry and returns its task; the heap must not be empty.
    std::function<void()> pop();
    /// Removes every entry and hands them over, so the caller can destroy them after releasing its lock.
    std::vector<Entry> takeAll();

private:
    std::vector<Entry> entries;
};

} // namespace quarrow
