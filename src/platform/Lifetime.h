#pragma once

#include <memory>
#include <utility>

namespace quarrow {

/** Ties the tasks an object schedules to the object's life: work wrapped by `guard` runs only while the owner lives.

    Declare it as the owner's last member (or call `end` first in the destructor), so it ends before anything the
    wrapped work could touch. Checking and running happen on the queue that runs the task; an owner that may die on
    another queue than its tasks run on must end its lifetime on that queue. Copying is deleted: a copy would live on
    after its owner. */
class Lifetime final {
public:
    Lifetime() = default;
    ~Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// A callable that runs `work` with the same arguments while the owner lives, and does nothing after.
    template <class Work> auto guard(Work work) const
    {
        return [watched = std::weak_ptr<const bool>(token), work = std::move(work)](auto&&... arguments) mutable {
            if (watched.lock())
                work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    /// A token that expires when the lifetime ends; for work that must check more than once.
    std::weak_ptr<const bool> watch() const { return token; }

    /// Ends the lifetime early: nothing guarded runs from here on.
    void end() { token.reset(); }

private:
    std::shared_ptr<const bool> token = std::make_shared<const bool>(true);
};

} // namespace quarrow
