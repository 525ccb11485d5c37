/*
 * Converts a place to its favorites URL and back, and gives the title and symbol shown for it.
 * `pathOf` and `fromURL` spell the same words and must change together, or stored favorites stop
 * being recognised. Names are percent-encoded on the way out and decoded before the text is split,
 * so a name such as "a/b" comes back whole. The computer's name is asked for when needed and not
 * stored in the place.
 */
#include "values/Place.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "platform/Localization.h"
#include "platform/SystemInfo.h"

namespace quarrow {
namespace {

constexpr std::string_view scheme = "quarrow";
constexpr std::string_view fallbackURL = "quarrow:network";

bool hasName(Place::Kind kind)
{
    return kind == Place::Kind::server || kind == Place::Kind::tag;
}

std::string pathOf(const Place& place)
{
    switch (place.kind) {
    case Place::Kind::server:
        return "server/" + place.name;
    case Place::Kind::tag:
        return "tag/" + place.name;
    case Place::Kind::network:
        return "network";
    case Place::Kind::recents:
        return "recents";
    case Place::Kind::shared:
        return "shared";
    case Place::Kind::airDrop:
        return "airdrop";
    case Place::Kind::computer:
        return "computer";
    }
    // Reached just for a `kind` outside the enum, as each enumerator returns above.
    return "network";
}

/// Splits at "/" into at most two non-empty parts: leading separators are skipped, and the second part is the
/// rest of the text after the first separator that follows the first part, taken as it is.
std::optional<std::pair<std::string_view, std::string_view>> splitInTwo(std::string_view path)
{
    auto start = path.find_first_not_of('/');
    if (start == std::string_view::npos)
        return std::nullopt;
    path.remove_prefix(start);
    auto slash = path.find('/');
    // A slash with nothing after it counts as no second part: "server/" is turned down, while
    // "tag/a/b" gives "tag" and "a/b".
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return std::nullopt;
    return std::pair(path.substr(0, slash), path.substr(slash + 1));
}

} // namespace

std::string Place::url() const
{
    try {
        boost::urls::url u;
        u.set_scheme(scheme);
        // `set_path` takes plain text and escapes it, so a tag "50% off" becomes
        // "quarrow:tag/50%25%20off".
        u.set_path(pathOf(*this));
        return std::string(u.buffer());
    } catch (const std::exception&) {
        // The setters can throw, and callers get a valid place URL even then.
        return std::string(fallbackURL);
    }
}

std::optional<Place> Place::fromURL(std::string_view url)
{
    auto parsed = boost::urls::parse_uri(url);
    // Compared without folding case, so "Quarrow:network" is no place.
    if (!parsed || parsed->scheme() != scheme)
        return std::nullopt;
    const std::string path = parsed->path();
    if (path == "network")
        return network();
    if (path == "recents")
        return recents();
    if (path == "shared")
        return shared();
    if (path == "airdrop")
        return airDrop();
    if (path == "computer")
        return computer();
    auto parts = splitInTwo(path);
    if (!parts)
        return std::nullopt;
    if (parts->first == "server")
        return server(std::string(parts->second));
    if (parts->first == "tag")
        return tag(std::string(parts->second));
    return std::nullopt;
}

std::string Place::title(const SystemInfo& system, const Localizer& localizer) const
{
    switch (kind) {
    case Kind::server:
    case Kind::tag:
        return name;
    case Kind::network:
        return localizer.text("Network");
    case Kind::recents:
        return localizer.text("Recents");
    case Kind::shared:
        return localizer.text("Shared");
    case Kind::airDrop:
        return localizer.text("AirDrop");
    case Kind::computer:
        return system.computerName().value_or(localizer.text("Computer"));
    }
    return name;
}

std::string Place::symbol(const SystemInfo& system) const
{
    switch (kind) {
    case Kind::server:
        return "server.rack";
    case Kind::tag:
        return "tag";
    case Kind::network:
        return "network";
    case Kind::recents:
        return "clock";
    case Kind::shared:
        return "person.2";
    case Kind::airDrop:
        return "dot.radiowaves.left.and.right";
    case Kind::computer: {
        auto name = system.computerName();
        // The name is the one clue to the model: "MacBook Pro" gives the laptop, while a laptop
        // renamed without that word, or a missing name, gives the desktop.
        return name && name->find("MacBook") != std::string::npos ? "laptopcomputer" : "desktopcomputer";
    }
    }
    return "folder";
}

std::optional<Place> Place::fromTitle(std::string_view title, const SystemInfo& system)
{
    if (title == "Network")
        return network();
    if (title == "Recents")
        return recents();
    if (title == "Shared")
        return shared();
    if (title == "AirDrop")
        return airDrop();
    // Compared last, so a computer that is itself named "Recents" is read as the recents place.
    auto name = system.computerName();
    if (name && title == *name)
        return computer();
    return std::nullopt;
}

bool operator==(const Place& a, const Place& b)
{
    // A `name` set on a kind that has none is ignored, so it can't make two network places differ.
    return a.kind == b.kind && (!hasName(a.kind) || a.name == b.name);
}

} // namespace quarrow
