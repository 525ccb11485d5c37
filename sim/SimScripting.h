#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Duration.h"
#include "platform/Lifetime.h"
#include "platform/Scripting.h"

namespace quarrow::sim {

class Finder;
class World;

/** Scripts on the simulated Mac, answered by the application models; the language is `ScriptSyntax`'s.

    A script compiles as a whole first: a syntax error runs nothing. Each command inside a tell to Finder is one
    Apple event: Finder must run (else -600), this program must have the user's consent to control it (anything but
    granted in the privacy database is -1743; a failing check reports its own code), and Finder answers after its
    script latency, spent with the runtime clock's `sleepFor` on the calling queue. When that latency exceeds the
    time-out in force (the innermost "with timeout", else two minutes) the script waits out the time-out and fails
    with -1712, while Finder still carries the command out when its latency has passed, as a busy Finder does.

    Finder's errors: a folder or disk that does not exist is -1728 ("Can’t get folder "x" of startup disk."); a
    window index beyond Finder's windows is -1719; a value Finder cannot show (a file, a missing POSIX file, a text)
    is -10006. `activate` outside a tell activates this program; commands to other running applications are -1708,
    to applications that do not run -600. Safe to call from any queue; never holds the world's lock while waiting. */
class SimScripting final : public Scripting {
public:
    /// Consent comes from the world's privacy database (`World::permissions`).
    SimScripting(World& world, Finder& finder);
    ~SimScripting() override;
    SimScripting(const SimScripting&) = delete;
    SimScripting& operator=(const SimScripting&) = delete;

    ScriptResult run(const std::string& source) override;

    // Control surface.
    /// How many scripts ran, and how many Apple events reached Finder (late ones included).
    std::size_t scriptCount() const;
    std::size_t finderEventCount() const;

private:
    struct Run;

    World& world;
    Finder& finder;
    std::size_t scripts = 0;
    std::size_t finderEvents = 0;
    /// Work scheduled for later watches it and does nothing once it has ended.
    Lifetime lifetime;
};

} // namespace quarrow::sim
