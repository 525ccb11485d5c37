/*
 * Checks how log messages are rendered and how they travel from a Log to its sinks. The table test
 * calls formatLogMessage directly, once hiding private values and once showing them. The routing
 * test puts two Log objects with different categories on one LogHub, which hands their records to
 * each attached sink, and then reads the sinks back.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

// One format string with its arguments and both renderings. `redacted` and `shown` differ only in
// rows that print a private argument.
struct FormatCase {
    const char* name;
    const char* format;
    std::vector<LogArg> args;
    const char* redacted;
    const char* shown;
};

TEST(LogFormat, RendersTheProgramsFormatStrings)
{
    // Without an annotation a string counts as private but a number or bool is printed openly.
    // `%.*f` uses up two arguments, the precision first: 2 and 0.4567 give 0.46.
    const FormatCase cases[] = {
        {"public text", "Context %{public}s", {std::string("Finder window")}, "Context Finder window",
            "Context Finder window"},
        {"private text is redacted", "Picked %{private}s from %{public}s",
            {std::string("/Users/alex"), std::string("desktop")}, "Picked <private> from desktop",
            "Picked /Users/alex from desktop"},
        {"bare %s is private", "Path %s", {std::string("/tmp")}, "Path <private>", "Path /tmp"},
        {"integers", "%d and %u and %{public}d", {std::int64_t(-3), std::uint64_t(7), std::int64_t(42)},
            "-3 and 7 and 42", "-3 and 7 and 42"},
        {"precision from the arguments", "took %{public}.*f s", {std::int64_t(2), 0.4567}, "took 0.46 s",
            "took 0.46 s"},
        {"bool placeholder", "ready %{bool,public}d, %{bool}d", {true, std::int64_t(0)}, "ready true, false",
            "ready true, false"},
        {"percent sign", "100%% done", {}, "100% done", "100% done"},
        {"missing arguments never read past the end", "%{public}s and %d", {std::string("one")}, "one and <missing>",
            "one and <missing>"},
        {"unknown conversion is kept as text", "50%k", {}, "50%k", "50%k"},
        {"unterminated annotation is kept as text", "%{public", {std::string("x")}, "%{public", "%{public"},
        {"private number", "code %{private}d", {std::int64_t(5)}, "code <private>", "code 5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogMessage(c.format, c.args, false), c.redacted) << c.name;
        EXPECT_EQ(formatLogMessage(c.format, c.args, true), c.shown) << c.name;
    }
}

TEST(Log, SinksReceiveRecordsWithSubsystemCategoryAndLevel)
{
    LogHub hub;
    auto capture = std::make_shared<CaptureLogSink>();
    // With room for two records, the third one logged below pushes out the first.
    auto ring = std::make_shared<RingBufferLogSink>(2);
    hub.addSink(capture);
    hub.addSink(ring);

    Log router(hub, "app.test", "Router");
    Log favorites(hub, "app.test", "Favorites");
    // The three calls pass a string literal, a std::string and a std::string_view, so each kind
    // must convert to a LogArg.
    router.notice("Picked %{private}s from %{public}s", "/Users/alex/Documents", "Finder window");
    favorites.error("Could not save: %{public}s", std::string("disk full"));
    // The setting affects only what is logged afterwards: records[0] still reads `<private>` when
    // it is checked below.
    hub.setShowsPrivate(true);
    router.info("Picked %{private}s", std::string_view("/Volumes/Media"));

    const auto records = capture->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].subsystem, "app.test");
    EXPECT_EQ(records[0].category, "Router");
    // notice() logs at the default level; there is no separate level for it here.
    EXPECT_EQ(records[0].level, LogLevel::defaultLevel);
    EXPECT_EQ(records[0].message, "Picked <private> from Finder window");
    EXPECT_EQ(records[1].level, LogLevel::error);
    EXPECT_EQ(records[2].message, "Picked /Volumes/Media");
    EXPECT_EQ(capture->messages("Favorites"), std::vector<std::string>{"Could not save: disk full"});
    EXPECT_TRUE(capture->contains("Volumes/Media", "Router"));
    EXPECT_FALSE(capture->contains("Volumes/Media", "Favorites"));

    const auto kept = ring->records();
    ASSERT_EQ(kept.size(), 2u) << "the ring keeps only the newest lines";
    EXPECT_EQ(kept[0].category, "Favorites");
    EXPECT_EQ(kept[1].message, "Picked /Volumes/Media");

    hub.removeSink(capture);
    router.notice("after removal");
    EXPECT_EQ(capture->records().size(), 3u);
}

} // namespace
} // namespace quarrow
