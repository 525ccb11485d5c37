/*
 * Collects text events under one mutex, so threads can record while others read, and hands a
 * reader its own copy of the list rather than a reference into it.
 */
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace quarrow::test {

/// Events recorded from any thread, in the order they were recorded.
class TraceLog final {
public:
    void add(std::string event)
    {
        std::lock_guard guard(mutex);
        recorded.push_back(std::move(event));
    }
    std::vector<std::string> events() const
    {
        std::lock_guard guard(mutex);
        return recorded;
    }
    std::size_t size() const
    {
        std::lock_guard guard(mutex);
        return recorded.size();
    }
    void clear()
    {
        std::lock_guard guard(mutex);
        recorded.clear();
    }

private:
    // Mutable so that the const readers can lock it as well.
    mutable std::mutex mutex;
    std::vector<std::string> recorded;
};

} // namespace quarrow::test
