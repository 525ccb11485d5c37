/*
 * Turns a folder's URL into an icon name by decoding it to a path and looking that path up in a
 * table. The table is filled once, at the first local file URL, from the user folders and then the
 * home folder. Its keys and the looked-up path go through the same slash trimming; without that,
 * one folder written two ways would miss its entry.
 */
#include "host/ThemeFolderIcons.h"

#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "platform/KnownFolders.h"

namespace quarrow {
namespace {

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

/// The decoded path of a local file URL; absent for any other text.
std::optional<std::string> localPath(std::string_view url)
{
    const auto parsed = boost::urls::parse_uri(url);
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::file)
        return std::nullopt;
    if (!parsed->encoded_host().empty() && parsed->encoded_host() != "localhost")
        return std::nullopt;
    std::string path = parsed->path();
    if (!path.starts_with('/'))
        return std::nullopt;
    return withoutTrailingSlash(std::move(path));
}

} // namespace

ThemeFolderIcons::ThemeFolderIcons(const KnownFolders& folders, std::string home)
    : folders(folders)
    , home(withoutTrailingSlash(std::move(home)))
{
}

std::string ThemeFolderIcons::iconName(std::string_view url) const
{
    const auto path = localPath(url);
    if (!path)
        return {};
    // A URL that is not a local file returns before this point, so it does not cause the folders
    // to be read.
    if (!names) {
        names.emplace();
        const std::pair<KnownFolder, const char*> userFolders[]{
            {KnownFolder::desktop, "user-desktop"},
            {KnownFolder::documents, "folder-documents"},
            {KnownFolder::downloads, "folder-download"},
            {KnownFolder::pictures, "folder-pictures"},
            {KnownFolder::music, "folder-music"},
            {KnownFolder::movies, "folder-videos"},
            {KnownFolder::templates, "folder-templates"},
            {KnownFolder::publicShare, "folder-publicshare"},
        };
        // Two user folders at one path show the first one's icon.
        for (const auto& [folder, name] : userFolders)
            if (auto folderPath = folders.userFolder(folder))
                names->emplace(withoutTrailingSlash(std::move(*folderPath)), name);
        // Home replaces an entry already at its path: a user folder set to the home folder itself
        // shows "user-home". An empty home adds no key.
        if (!home.empty())
            names->insert_or_assign(home, "user-home");
    }
    const auto found = names->find(*path);
    return found == names->end() ? "folder" : found->second;
}

} // namespace quarrow
