/*
 * Turns a place into the location text a Linux file manager accepts and, for a server, mounts it
 * before handing that text out. `reach` starts from `locationURI`; for servers it then starts an
 * asynchronous mount and makes it a blocking wait by polling a shared status. The two pointers are
 * null together or set together, and the null pair stops servers only.
 */
#include "linux/LinuxPlaces.h"

#include <atomic>
#include <memory>
#include <vector>

#include <boost/url/url.hpp>

#include "navigation/NavigationPorts.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NetworkMounts.h"

namespace quarrow {
namespace {

/// A mount status no request ends with: the request is still under way.
constexpr int pending = -1;

std::optional<std::string> serverURI(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    try {
        boost::urls::url u;
        u.set_scheme("smb");
        u.set_host(name);
        // The root path goes on as text: the URL type would write a bare "/" after an authority as "/./".
        return std::string(u.buffer()) + "/";
    } catch (const std::exception&) {
        // A name the URL type throws on becomes a place without a location, so callers have one
        // failure to handle.
        return std::nullopt;
    }
}

} // namespace

LinuxPlaces::LinuxPlaces(NetworkMounts& mounts, Queue& completions)
    : mounts(&mounts)
    , completions(&completions)
{
}

std::optional<std::string> LinuxPlaces::locationURI(const Place& place)
{
    switch (place.kind) {
    case Place::Kind::recents:
        return "recent:///";
    case Place::Kind::network:
        return "network:///";
    case Place::Kind::computer:
        return "computer:///";
    case Place::Kind::server:
        return serverURI(place.name);
    case Place::Kind::tag:
    case Place::Kind::shared:
    case Place::Kind::airDrop:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> LinuxPlaces::unavailableReason(const Place& place, const Localizer& localizer) const
{
    switch (place.kind) {
    case Place::Kind::airDrop:
        return localizer.text("AirDrop isn’t available on Linux");
    case Place::Kind::shared:
        return localizer.text("Shared isn’t available on Linux");
    case Place::Kind::tag:
        return localizer.text("Tags aren’t available on Linux");
    case Place::Kind::server:
        if (!mounts)
            return localizer.text("Servers can’t be connected to on this desktop");
        return std::nullopt;
    case Place::Kind::recents:
    case Place::Kind::network:
    case Place::Kind::computer:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> LinuxPlaces::reach(const Place& place, Clock& clock, const Log& log) const
{
    auto location = locationURI(place);
    if (!location) {
        log.notice("That place has no location on this desktop; left alone | %{private}s", place.url());
        return std::nullopt;
    }
    if (place.kind != Place::Kind::server)
        return location;
    // Tested only after the other kinds have returned, so recents, network and computer work
    // without mounts.
    if (!mounts || !completions) {
        log.error("Servers cannot be connected to on this desktop; left alone");
        return std::nullopt;
    }
    // The completion may come after the wait gave up: it writes to a status it shares, never to the stack.
    auto status = std::make_shared<std::atomic<int>>(pending);
    const PlistDict options{{mountOption::ui, PlistValue(std::string(mountOption::noUI))}};
    const int started = mounts->mountURLAsync(
        *location, options, *completions, [status](int result, std::vector<std::string>) { status->store(result); });
    // A mount that did not start is reported at once instead of waiting out the limit.
    if (started != mountStatus::success) {
        log.error("Connecting to the server could not start (%{public}d); left alone", started);
        return std::nullopt;
    }
    if (!Navigation::pollUntil(clock, mountLimit, [&] { return status->load() != pending; })) {
        log.error("The server did not connect in time; left alone");
        return std::nullopt;
    }
    // Read once, so the test and the log line below see the same value.
    const int result = status->load();
    // A server mounted earlier is as reachable as one mounted now, so both results hand out the
    // location.
    if (result != mountStatus::success && result != mountStatus::alreadyMounted) {
        log.error("The server could not be connected to (%{public}d); left alone", result);
        return std::nullopt;
    }
    log.info("Connected to the server");
    return location;
}

} // namespace quarrow
