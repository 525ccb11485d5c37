#pragma once

#include <string>

namespace quarrow {

/** The desktop's file manager by the name its user knows it by: the application the desktop opens folders with
    ("inode/directory", as GIO reads the XDG mimeapps files), named by its desktop entry. */
namespace DesktopFileManager {

/** The name of the application that opens folders: its desktop entry's Name (translated as the session's language
    asks) through `nameFrom`. Empty when no application opens folders or it does not look like a file manager. Reads
    the desktop's files on each call. */
std::string forFolders();

/** What a desktop entry's `name` and `categories` (its Categories value, ";"-separated) call a file manager: the
    name without the words "File Manager" around it ("Thunar File Manager" → "Thunar", "File Manager PCManFM" →
    "PCManFM"), trimmed. Empty when the categories name neither "FileManager" nor "Core" (an editor that opens
    folders is no file manager), or when nothing is left of the name. */
std::string nameFrom(const std::string& name, const std::string& categories);

} // namespace DesktopFileManager

} // namespace quarrow
