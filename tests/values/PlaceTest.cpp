/*
 * Checks how a Place turns into a quarrow: URL and back, when two places are equal, and how titles
 * and symbols are found. Servers and tags carry a name of their own, while the other kinds are
 * fixed words in the URL. The last test adds a simulated system and a small German catalogue,
 * since the computer's title and symbol depend on the system's name and the titles on the
 * translation.
 */
#include "values/Place.h"

#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "sim/SimSystemInfo.h"

namespace quarrow {
namespace {

// Flattens an optional place into text, so that present and absent results can be compared in one
// expectation and read in a failure. The kind's number comes first, which keeps a server "A" apart
// from a tag "A".
std::string describe(const std::optional<Place>& place)
{
    if (!place)
        return "no place";
    return std::to_string(int(place->kind)) + ":" + place->name;
}

TEST(Place, UrlEncodesNamesAndNamesTheFixedPlacesInLowerCase)
{
    struct Case {
        const char* name;
        Place place;
        const char* url;
    };
    // A percent sign in a name has to be encoded itself, or "100%" would look like the start of an
    // escape when read back. Slashes stay as they are, so "nas/backup" remains readable in the
    // URL.
    const Case cases[] = {
        {"plain server", Place::server("Office"), "quarrow:server/Office"},
        {"plain tag", Place::tag("Red"), "quarrow:tag/Red"},
        {"space", Place::server("My Mac"), "quarrow:server/My%20Mac"},
        {"slash stays a separator", Place::server("nas/backup"), "quarrow:server/nas/backup"},
        {"percent", Place::tag("100%"), "quarrow:tag/100%25"},
        {"question mark", Place::tag("why?"), "quarrow:tag/why%3F"},
        {"hash", Place::tag("#1"), "quarrow:tag/%231"},
        {"non-ASCII", Place::tag("Caf\u00e9"), "quarrow:tag/Caf%C3%A9"},
        {"network", Place::network(), "quarrow:network"},
        {"recents", Place::recents(), "quarrow:recents"},
        {"shared", Place::shared(), "quarrow:shared"},
        {"AirDrop is lower case", Place::airDrop(), "quarrow:airdrop"},
        {"computer", Place::computer(), "quarrow:computer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.place.url(), c.url) << c.name;
}

TEST(Place, EveryPlaceSurvivesTheTripThroughItsUrl)
{
    // These names are the ones most likely to be damaged on the way. "%2F not a slash" must be
    // decoded exactly once, or it would come back with a real slash, and "a//b/" must keep its
    // empty segments.
    const Place places[] = {
        Place::server("Office"),
        Place::server("My Mac"),
        Place::server("nas/backup/2024"),
        Place::server("a//b/"),
        Place::tag("50% off"),
        Place::tag("what? #later"),
        Place::tag("%2F not a slash"),
        Place::tag("\u00c4rger & Co."),
        Place::tag("\U0001F525 hot"),
        Place::server("\u65e5\u672c\u8a9e"),
        Place::tag("a:b;c=d@e"),
        Place::network(),
        Place::recents(),
        Place::shared(),
        Place::airDrop(),
        Place::computer(),
    };
    for (const auto& place : places) {
        auto url = place.url();
        auto back = Place::fromURL(url);
        // Stops the test here on a failure, since the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << url;
        EXPECT_EQ(*back, place) << url << " came back as " << describe(back);
    }
}

TEST(Place, FromUrlAcceptsOnlyTheQuarrowSchemeAndKnownShapes)
{
    struct Case {
        const char* name;
        const char* url;
        std::optional<Place> expected;
    };
    // The first word picks the kind, and everything after the slash that follows it is the name:
    // "server//Office" gives "/Office", and "server/nas/backup/" keeps its last slash. With two
    // slashes after the scheme, "server" is read as the host, which leaves "Office" as an unknown
    // first word. The raw space in "My Mac" makes that text no valid URL at all.
    const Case cases[] = {
        {"server", "quarrow:server/Office", Place::server("Office")},
        {"tag", "quarrow:tag/Red", Place::tag("Red")},
        {"airdrop", "quarrow:airdrop", Place::airDrop()},
        {"tag without a name", "quarrow:tag/", std::nullopt},
        {"server without a name", "quarrow:server", std::nullopt},
        {"server name keeps later slashes", "quarrow:server/nas/backup/", Place::server("nas/backup/")},
        {"leading slashes are skipped", "quarrow:/server/Office", Place::server("Office")},
        {"a doubled slash is part of the name", "quarrow:server//Office", Place::server("/Office")},
        {"encoded slash decodes", "quarrow:server/a%2Fb", Place::server("a/b")},
        {"query is not part of the path", "quarrow:network?x=1", Place::network()},
        {"unknown first part", "quarrow:disk/Office", std::nullopt},
        {"fixed words are case-sensitive", "quarrow:AirDrop", std::nullopt},
        {"scheme is case-sensitive", "QUARROW:network", std::nullopt},
        {"other scheme", "file:///network", std::nullopt},
        {"a host is not part of the path", "quarrow://server/Office", std::nullopt},
        {"not a URL", "quarrow:server/My Mac", std::nullopt},
        {"plain path", "/Users/ann", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(Place::fromURL(c.url)), describe(c.expected)) << c.name;
}

TEST(Place, EqualityComparesNamesOfServersAndTagsOnly)
{
    EXPECT_NE(Place::server("A"), Place::tag("A"));
    EXPECT_NE(Place::server("A"), Place::server("a"));
    // A fixed kind ignores whatever its name field holds, so a stray value cannot make two network
    // places differ. describe() does print that field and is therefore stricter than this
    // equality.
    EXPECT_EQ((Place{Place::Kind::network, "stray"}), Place::network());
}

TEST(Place, TitlesSymbolsAndTitleRecognitionFollowTheComputerName)
{
    // Only two words are translated here. "Network", "Shared" and "AirDrop" are absent from the
    // catalogue, so their titles below come out in English.
    const CatalogueLocalizer german({{"Computer", "Rechner"}, {"Recents", "Zuletzt benutzt"}});
    sim::SimSystemInfo noName("/Users/ann");
    sim::SimSystemInfo macBook("/Users/ann", "Ann's MacBook Pro");
    sim::SimSystemInfo mini("/Users/ann", "Studio Mac mini");

    EXPECT_EQ(Place::server("My Mac").title(noName, german), "My Mac");
    EXPECT_EQ(Place::tag("Red").title(noName, german), "Red");
    EXPECT_EQ(Place::network().title(noName, german), "Network");
    EXPECT_EQ(Place::recents().title(noName, german), "Zuletzt benutzt");
    EXPECT_EQ(Place::shared().title(noName, german), "Shared");
    EXPECT_EQ(Place::airDrop().title(noName, german), "AirDrop");
    // Without a computer name the title falls back to the localized word for "Computer"; with one,
    // the name is shown as it stands and is not translated.
    EXPECT_EQ(Place::computer().title(noName, german), "Rechner");
    EXPECT_EQ(Place::computer().title(macBook, german), "Ann's MacBook Pro");

    // The symbol follows the computer name as well: the MacBook gets the laptop, while the Mac
    // mini and a system without a name get the desktop.
    EXPECT_EQ(Place::computer().symbol(macBook), "laptopcomputer");
    EXPECT_EQ(Place::computer().symbol(mini), "desktopcomputer");
    EXPECT_EQ(Place::computer().symbol(noName), "desktopcomputer");
    struct SymbolCase {
        Place place;
        const char* symbol;
    };
    for (const auto& c : {SymbolCase{Place::server("x"), "server.rack"}, SymbolCase{Place::tag("x"), "tag"},
             SymbolCase{Place::network(), "network"}, SymbolCase{Place::recents(), "clock"},
             SymbolCase{Place::shared(), "person.2"}, SymbolCase{Place::airDrop(), "dot.radiowaves.left.and.right"}})
        EXPECT_EQ(c.place.symbol(noName), c.symbol) << c.place.url();

    struct TitleCase {
        const char* title;
        std::optional<Place> expected;
    };
    // Recognition takes no localizer and matches the English words with exact case, so "network"
    // fails. The computer is known by its current name, which is why plain "Computer" finds
    // nothing on this system. "Office" could be a server or a tag, but a title alone yields
    // neither.
    const TitleCase titles[] = {
        {"Network", Place::network()},
        {"Recents", Place::recents()},
        {"Shared", Place::shared()},
        {"AirDrop", Place::airDrop()},
        {"Ann's MacBook Pro", Place::computer()},
        {"network", std::nullopt},
        {"Computer", std::nullopt},
        {"Office", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : titles)
        EXPECT_EQ(describe(Place::fromTitle(c.title, macBook)), describe(c.expected)) << c.title;
    // The same title means nothing once the system has no name to compare it with.
    EXPECT_EQ(Place::fromTitle("Ann's MacBook Pro", noName), std::nullopt);

    // From here on the shared macBook object is changed, so checks that rely on its name have to
    // stay above.
    macBook.clearComputerName();
    EXPECT_EQ(Place::computer().title(macBook, german), "Rechner");
    macBook.setComputerName("");
    // An empty name is reported as no name, so readers have one form of absence to handle.
    EXPECT_EQ(macBook.computerName(), std::nullopt);
}

} // namespace
} // namespace quarrow
