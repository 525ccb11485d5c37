#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quarrow::sim {

/** A location Finder shows in a window that is no folder on disk: the computer, Network, Recents, Shared, AirDrop,
    a connected server or a tag. `name` is the server's or the tag's name as its sidebar row reads, and empty for the
    other kinds; build locations with the named constructors so that equal locations compare equal. */
struct Location {
    enum class Kind { computer, network, recents, shared, airDrop, server, tag };

    Kind kind = Kind::network;
    std::string name;

    static Location computer() { return {Kind::computer, {}}; }
    static Location network() { return {Kind::network, {}}; }
    static Location recents() { return {Kind::recents, {}}; }
    static Location shared() { return {Kind::shared, {}}; }
    static Location airDrop() { return {Kind::airDrop, {}}; }
    static Location server(std::string name) { return {Kind::server, std::move(name)}; }
    static Location tag(std::string name) { return {Kind::tag, std::move(name)}; }

    friend bool operator==(const Location&, const Location&) = default;
};

/// What a Finder window or a file dialog shows: a folder (an absolute path of the simulated Mac) or a location.
using FinderTarget = std::variant<std::string, Location>;

} // namespace quarrow::sim
