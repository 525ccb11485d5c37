#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

class Localizer;
class SystemInfo;

/** A special place that Finder shows without a folder path. Favorites store a place as its URL with the scheme
    "quarrow" (`url`), and `fromURL` recognises such a URL again.

    `name` is used by `server` (the server's name as its sidebar row shows it) and `tag` (the tag's name) only; two
    places are equal when they are the same kind and, for servers and tags, have exactly the same name. Every
    function is pure in its arguments and the computer's name, and runs on any queue. */
struct Place {
    enum class Kind { server, tag, network, recents, shared, airDrop, computer };

    Kind kind = Kind::network;
    std::string name;

    static Place server(std::string name) { return {Kind::server, std::move(name)}; }
    static Place tag(std::string name) { return {Kind::tag, std::move(name)}; }
    static Place network() { return {Kind::network, {}}; }
    static Place recents() { return {Kind::recents, {}}; }
    static Place shared() { return {Kind::shared, {}}; }
    static Place airDrop() { return {Kind::airDrop, {}}; }
    static Place computer() { return {Kind::computer, {}}; }

    /** The favorites URL: "quarrow:" followed by "server/" or "tag/" and the percent-encoded name, or by
        "network", "recents", "shared", "airdrop" or "computer". "quarrow:network" when no URL can be formed. */
    std::string url() const;

    /** The place a URL text stands for. The scheme must be exactly "quarrow"; the decoded path must be one of the
        fixed words, or "server" or "tag" followed by "/" and a non-empty name (which keeps any further "/").
        Anything else, including text that is not a URL, is no place. */
    static std::optional<Place> fromURL(std::string_view url);
    /// Whether a text has the place scheme "quarrow:", whether or not it names a known place.
    static bool isPlaceURL(std::string_view url) { return url.starts_with(urlScheme); }
    static constexpr std::string_view urlScheme = "quarrow:";

    /** What the user sees: the name of a server or tag, "Network", "Recents", "Shared", "AirDrop", and for the
        computer its name, or "Computer" when the system gives none. Fixed texts go through `localizer`. */
    std::string title(const SystemInfo& system, const Localizer& localizer) const;

    /// The system symbol name of the place's icon.
    std::string symbol(const SystemInfo& system) const;

    /** The place a window title names: exactly "Network", "Recents", "Shared", "AirDrop" or the computer's name.
        Servers and tags are never recognised from a title. */
    static std::optional<Place> fromTitle(std::string_view title, const SystemInfo& system);

    friend bool operator==(const Place& a, const Place& b);
};

} // namespace quarrow
