#include "host/XdgKnownFolders.h"

#include <algorithm>
#include <string_view>

#include "host/UserConfigFiles.h"
#include "platform/Files.h"

namespace quarrow {
namespace {

/// The user-dirs file is a few lines; anything this large is not one.
constexpr std::uint64_t maxFileSize = 64 * 1024;

struct Names {
    std::string_view key;
    std::string_view fallback;
};

Names namesOf(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::desktop:
        return {"XDG_DESKTOP_DIR", "Desktop"};
    case KnownFolder::documents:
        return {"XDG_DOCUMENTS_DIR", "Documents"};
    case KnownFolder::downloads:
        return {"XDG_DOWNLOAD_DIR", "Downloads"};
    case KnownFolder::movies:
        return {"XDG_VIDEOS_DIR", "Videos"};
    case KnownFolder::music:
        return {"XDG_MUSIC_DIR", "Music"};
    case KnownFolder::pictures:
        return {"XDG_PICTURES_DIR", "Pictures"};
    case KnownFolder::templates:
        return {"XDG_TEMPLATES_DIR", "Templates"};
    case KnownFolder::publicShare:
        return {"XDG_PUBLICSHARE_DIR", "Public"};
    }
    return {"XDG_DESKTOP_DIR", "Desktop"};
}

void skipBlanks(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

/// The path a line gives `key`: nothing when the line is about another name or its value has another form.
std::optional<std::string> valueOf(std::string_view line, std::string_view key, const std::string& home)
{
    skipBlanks(line);
    if (!line.starts_with(key))
        return std::nullopt;
    line.remove_prefix(key.size());
    skipBlanks(line);
    // Requiring "=" right after the key and blanks keeps a longer name that merely begins with the
    // key from matching.
    if (!line.starts_with('='))
        return std::nullopt;
    line.remove_prefix(1);
    skipBlanks(line);
    if (!line.starts_with('"'))
        return std::nullopt;
    line.remove_prefix(1);
    std::string path;
    if (line.starts_with("$HOME")) {
        line.remove_prefix(5);
        // Only "/" or the closing quote may follow, so "$HOMEWORK/x" is not taken for the home
        // folder plus "WORK/x".
        if (!line.empty() && line.front() != '/' && line.front() != '"')
            return std::nullopt;
        path = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    bool closed = false;
    while (!line.empty()) {
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"') {
            closed = true;
            break;
        }
        // The escaped character is appended unseen, so \" adds a quote to the path instead of
        // closing the value.
        if (c == '\\') {
            if (line.empty())
                break;
            c = line.front();
            line.remove_prefix(1);
        }
        path += c;
    }
    if (!closed)
        return std::nullopt;
    // With home "/home/ann", "$HOME/" becomes "/home/ann/" and then "/home/ann". A lone "/" is
    // kept.
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

} // namespace

XdgKnownFolders::XdgKnownFolders(const Files& files, std::string userDirsFile, std::string home)
    : files(files)
    , userDirsFile(std::move(userDirsFile))
    , home(std::move(home))
{
    while (this->home.size() > 1 && this->home.ends_with('/'))
        this->home.pop_back();
}

XdgKnownFolders XdgKnownFolders::forSession(const Files& files)
{
    return XdgKnownFolders(files, UserConfigFiles::configFolder() + "/user-dirs.dirs", UserConfigFiles::homeFolder());
}

std::optional<std::string> XdgKnownFolders::userFolder(KnownFolder folder) const
{
    const auto names = namesOf(folder);
    std::optional<std::string> named;
    // A later valid line replaces an earlier one; a later malformed line leaves it standing.
    for (const auto& line :
        UserConfigFiles::readLines(files, userDirsFile, maxFileSize).value_or(std::vector<std::string>{}))
        if (auto value = valueOf(line, names.key, home))
            named = std::move(value);
    if (!named)
        return home.empty() ? std::nullopt : std::optional(home + "/" + std::string(names.fallback));
    if (*named == home)
        return std::nullopt;
    return named;
}

std::vector<std::string> XdgKnownFolders::starterFolders() const
{
    std::vector<std::string> paths;
    for (const auto folder : {KnownFolder::desktop, KnownFolder::documents, KnownFolder::downloads,
             KnownFolder::pictures, KnownFolder::music})
        if (auto path = userFolder(folder);
            path && files.isDirectory(*path) && std::find(paths.begin(), paths.end(), *path) == paths.end())
            paths.push_back(std::move(*path));
    return paths;
}

std::vector<std::string> XdgKnownFolders::placeFolders() const
{
    std::vector<std::string> paths;
    if (!home.empty() && files.isDirectory(home))
        paths.push_back(home);
    for (auto& path : starterFolders())
        paths.push_back(std::move(path));
    return paths;
}

} // namespace quarrow
