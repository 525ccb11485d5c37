/*
 * Keeps tasks in a heap inside a plain vector, so the one with the smallest due time, then the
 * smallest sequence number, comes out next.
 */
#include "runtime/TaskHeap.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace quarrow {
namespace {

/// Heap order: the entry that runs first sits at the front.
bool runsLater(const TaskHeap::Entry& a, const TaskHeap::Entry& b)
{
    // The standard heap functions put the greatest element in front, hence the reversed
    // comparison.
    return std::tie(a.due, a.seq) > std::tie(b.due, b.seq);
}

} // namespace

void TaskHeap::push(MonotonicTime due, std::uint64_t seq, std::function<void()> run)
{
    entries.push_back(Entry{due, seq, std::move(run)});
    std::push_heap(entries.begin(), entries.end(), runsLater);
}

std::function<void()> TaskHeap::pop()
{
    std::pop_heap(entries.begin(), entries.end(), runsLater);
    // pop_heap has just moved the earliest entry to the back.
    std::function<void()> run = std::move(entries.back().run);
    entries.pop_back();
    return run;
}

std::vector<TaskHeap::Entry> TaskHeap::takeAll()
{
    return std::exchange(entries, {});
}

} // namespace quarrow
