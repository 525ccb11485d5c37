#include "host/GtkBookmarks.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/HostFiles.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

using Items = std::vector<std::optional<std::string>>;

class GtkBookmarksTest : public ::testing::Test {
protected:
    std::string folder(const std::string& name)
    {
        const auto path = temp.path() / name;
        std::filesystem::create_directories(path);
        return path.string();
    }

    void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    Items items(FinderList list = FinderList::favoriteItems) const
    {
        return GtkBookmarks(files, bookmarks.string(), fallback.string()).items(list);
    }

    test::TempDir temp;
    HostFiles files;
    std::filesystem::path bookmarks = temp.path() / "config/gtk-3.0/bookmarks";
    std::filesystem::path fallback = temp.path() / "home/.gtk-bookmarks";
};

TEST_F(GtkBookmarksTest, FileBookmarksBecomeTheirFoldersAndOtherLocationsStayAsTheyAre)
{
    const auto root = "file://" + temp.path().string();
    const auto plain = folder("Projects");
    folder("-n it's \"quoted\" (1) #5 %20 ü");
    folder("two\nlines");
    write(bookmarks,
        root + "/Projects\n" + root + "/-n%20it's%20%22quoted%22%20(1)%20%235%20%2520%20%C3%BC A label with  spaces\n"
            + root + "/two%0Alines\r\n" + "\n" + "not a uri at all\n" + root + "/Gone Missing folder\n"
            + "sftp://me@example.org/srv/data Server data\n" + root + "/Projects/ trailing slash\n" + "file://elsewhere"
            + plain + " another host\n" + root + "/nul%00byte\n" + root + "/Projects");
    const auto url = [&](const std::string& path) { return std::optional("file://" + path + "/"); };
    const Items expected{url(plain),
        "file://" + temp.path().string() + "/-n%20it's%20%22quoted%22%20(1)%20%235%20%2520%20%C3%BC/",
        "file://" + temp.path().string() + "/two%0Alines/", std::nullopt, "sftp://me@example.org/srv/data", url(plain),
        std::nullopt, std::nullopt, url(plain)};
    EXPECT_EQ(items(), expected);
}

TEST_F(GtkBookmarksTest, TheOlderFileCountsOnlyWhenTheNewOneIsMissing)
{
    const auto a = folder("a");
    const auto b = folder("b");
    EXPECT_EQ(items(), Items{}) << "neither file";

    write(fallback, "file://" + a + "\n");
    EXPECT_EQ(items(), Items{"file://" + a + "/"});

    write(bookmarks, "file://" + b + "\n");
    EXPECT_EQ(items(), Items{"file://" + b + "/"});

    write(bookmarks, "");
    EXPECT_EQ(items(), Items{}) << "an empty list is a list";
}

TEST_F(GtkBookmarksTest, TheFileSystemIsTheOneVolume)
{
    EXPECT_EQ(items(FinderList::favoriteVolumes), Items{"file:///"});
}

} // namespace
} // namespace quarrow
