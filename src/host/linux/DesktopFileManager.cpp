/*
 * Asks GIO which application opens folders, copies its name and categories, and lets `nameFrom`
 * decide whether that is a file manager and what to call it. An empty string stands for every kind
 * of "no".
 */
#include "host/linux/DesktopFileManager.h"

#include <string_view>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace quarrow::DesktopFileManager {

namespace {

constexpr std::string_view fileManagerWords = "File Manager";

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Compares whole entries, so "GTK;FileManager;" lists "FileManager" but "FileManagerX" does not
// match.
bool listsCategory(std::string_view categories, std::string_view wanted)
{
    while (!categories.empty()) {
        // Without a further ";" `end` is `npos`, and `substr` then takes all that is left as the
        // last entry.
        const auto end = categories.find(';');
        if (trimmed(categories.substr(0, end)) == wanted)
            return true;
        if (end == std::string_view::npos)
            break;
        categories.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

std::string nameFrom(const std::string& name, const std::string& categories)
{
    if (!listsCategory(categories, "FileManager") && !listsCategory(categories, "Core"))
        return {};
    std::string_view text = name;
    // The words go from one end only, the end of the name first. A name of just "File Manager"
    // becomes empty.
    if (text.ends_with(fileManagerWords))
        text.remove_suffix(fileManagerWords.size());
    else if (text.starts_with(fileManagerWords))
        text.remove_prefix(fileManagerWords.size());
    return trimmed(text);
}

std::string forFolders()
{
    GAppInfo* application = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!application)
        return {};
    std::string name;
    if (const char* shown = g_app_info_get_name(application))
        name = shown;
    std::string categories;
    // An application that is no desktop entry keeps empty categories, so `nameFrom` turns it down.
    if (G_IS_DESKTOP_APP_INFO(application))
        if (const char* listed = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(application)))
            categories = listed;
    // Released only now, since the name and categories read above belong to it and had to be
    // copied first.
    g_object_unref(application);
    return nameFrom(name, categories);
}

} // namespace quarrow::DesktopFileManager
