/*
 * Checks the conversion of paths to file URLs and back, then the steps to a parent URL and to a
 * standardized path. Input that has no answer yields an empty optional, which the tests read as
 * false.
 */
#include "values/FileURL.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(FileURLTest, PathsBecomeEncodedURLsAndComeBackUnchanged)
{
    struct Case {
        const char* path;
        bool isDirectory;
        const char* url;
    };
    // Left raw, # or ? would start a fragment or a query and cut the path short, so they become
    // %23 and %3F. Encoding goes by UTF-8 byte, which is why é turns into the pair %C3%A9.
    const Case cases[] = {
        {"/Users/alex/My Files", true, "file:///Users/alex/My%20Files/"},
        {"/Users/alex/notes.txt", false, "file:///Users/alex/notes.txt"},
        {"/", true, "file:///"},
        {"/Volumes/Media/100% #1?", true, "file:///Volumes/Media/100%25%20%231%3F/"},
        {"/Users/alex/Résumé", true, "file:///Users/alex/R%C3%A9sum%C3%A9/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto url = FileURL::fromPath(c.path, c.isDirectory);
        EXPECT_EQ(url, c.url);
        auto back = FileURL::path(url);
        ASSERT_TRUE(back);
        // Both sides are standardized so that a mere trailing slash does not count as a
        // difference.
        EXPECT_EQ(FileURL::standardizedPath(*back), FileURL::standardizedPath(c.path));
    }
}

TEST(FileURLTest, OnlyLocalFileURLsHaveAPath)
{
    // An empty host and localhost both mean this machine. The trailing slash is dropped, except
    // for the root, which is nothing else.
    EXPECT_EQ(FileURL::path("file://localhost/tmp/x/"), "/tmp/x");
    EXPECT_EQ(FileURL::path("file:///"), "/");
    EXPECT_EQ(FileURL::path("FILE:///tmp"), "/tmp");
    EXPECT_FALSE(FileURL::path("file://nas.lan/Media/"));
    EXPECT_FALSE(FileURL::path("smb://nas.lan/Media"));
    EXPECT_FALSE(FileURL::path("quarrow:recents"));
    EXPECT_FALSE(FileURL::path("/tmp/x"));
    EXPECT_FALSE(FileURL::path("file:///tmp/a%00b")) << "a NUL would cut the path short";
}

TEST(FileURLTest, TheParentDropsTheLastComponent)
{
    EXPECT_EQ(FileURL::parent("file:///Users/alex/Documents/a.txt"), "file:///Users/alex/Documents/");
    EXPECT_EQ(FileURL::parent("file:///Users/alex/Documents/"), "file:///Users/alex/");
    EXPECT_EQ(FileURL::parent("file:///Users/"), "file:///");
    // The root is its own parent, so a loop that climbs upwards has to stop when the value no
    // longer changes; it will not get an empty result.
    EXPECT_EQ(FileURL::parent("file:///"), "file:///");
    // Unlike path(), parent() also accepts URLs of other schemes, provided they have a hierarchy
    // to climb.
    EXPECT_EQ(FileURL::parent("smb://nas.lan/Media/x"), "smb://nas.lan/Media/");
    EXPECT_FALSE(FileURL::parent("quarrow:recents"));
    EXPECT_FALSE(FileURL::parent("not a url"));
}

TEST(FileURLTest, StandardizingResolvesDotsAndDoubledSlashes)
{
    // The doubled slash collapses, "." vanishes, "c" and ".." cancel each other and the last slash
    // goes, leaving /a/b/d.
    EXPECT_EQ(FileURL::standardizedPath("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(FileURL::standardizedPath("/../.."), "/");
    // The first ".." cancels "a". The second has nothing left to cancel and is kept, because a
    // relative path may climb above its start, whereas at the root it is dropped.
    EXPECT_EQ(FileURL::standardizedPath("a/../../b"), "../b");
}

} // namespace
} // namespace quarrow
