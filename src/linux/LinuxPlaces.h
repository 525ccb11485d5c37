#pragma once

#include <optional>
#include <string>

#include "platform/Duration.h"
#include "values/Place.h"

namespace quarrow {

class Clock;
class Localizer;
class Log;
class NetworkMounts;
class Queue;

/** The places of a Linux desktop: each place that has a counterpart is a GIO location that file managers and file
    choosers take in their location entry as it is ("recent:///", "network:///", "computer:///", and "smb://NAME/"
    for a server, which is mounted first). AirDrop, Shared and tags have none.

    A value that refers to the mounts it was given; those must outlive it. */
class LinuxPlaces final {
public:
    /// How long reaching a server waits for its mount.
    static constexpr Duration mountLimit = seconds(15);

    /// Servers cannot be reached: there is nothing to mount them with.
    LinuxPlaces() = default;
    /// Servers are mounted through `mounts`, whose completions run on `completions`, a queue other than the caller's.
    LinuxPlaces(NetworkMounts& mounts, Queue& completions);

    /** The location a place stands for; nothing for a place without one. A server's name becomes the host of an SMB
        URL, percent-encoded where a host name needs it. Pure. */
    static std::optional<std::string> locationURI(const Place& place);

    /** Why `place` cannot be shown on this desktop, in the user's language: AirDrop, Shared and tags have no
        counterpart; servers have none without mounts. Nothing when it can be shown. */
    std::optional<std::string> unavailableReason(const Place& place, const Localizer& localizer) const;

    /** The location to show `place` at, once it can be shown: a server's is mounted first, without asking the user
        for anything, waiting at most `mountLimit` on `clock`. Nothing, with a line on `log`, for a place without a
        location or a server that could not be mounted. Blocks the calling queue meanwhile. */
    std::optional<std::string> reach(const Place& place, Clock& clock, const Log& log) const;

private:
    NetworkMounts* mounts = nullptr;
    Queue* completions = nullptr;
};

} // namespace quarrow
