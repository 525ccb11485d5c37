/*
 * Starts the program at login by keeping one desktop entry, named after the identifier, in the
 * autostart folder. Registering writes a complete entry to a temporary file and renames it into
 * place, unregistering deletes it, and the status is read back from the file on each call. The
 * file is the only record, so a change made to it by another program shows in the next status.
 * Failures come back as sentences for the user, with the home folder shortened to "~".
 */
#include "host/XdgAutostartLoginItems.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/UserConfigFiles.h"
#include "platform/BuildSettings.h"
#include "platform/Utf8.h"

namespace quarrow {
namespace {

/// An autostart entry is a few lines; anything much larger is not one of ours and is read no further.
constexpr std::streamsize maxEntrySize = 64 * 1024;

std::string reason(int error)
{
    return std::generic_category().message(error);
}

/// `text` as a desktop entry's string value: backslash, newline, tab and carriage return escaped.
std::string escapedValue(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// "\r" is trimmed only at the end, so a file with "\r\n" line ends reads like one with "\n".
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/// Writes `bytes` in full to `fd`; false with errno set when it cannot.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // `write` may take fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(
    std::string autostartFolder, std::string identifier, std::string programPath, std::string home)
    : folder(std::move(autostartFolder))
    , identifier(std::move(identifier))
    , programPath(std::move(programPath))
    , home(std::move(home))
{
}

XdgAutostartLoginItems XdgAutostartLoginItems::forSession()
{
    return XdgAutostartLoginItems(UserConfigFiles::configFolder() + "/autostart", build::bundleIdentifier,
        runningProgram(), UserConfigFiles::homeFolder());
}

std::string XdgAutostartLoginItems::runningProgram()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return {};
    // A program replaced on disk while it runs (a new build) is named with this mark; the new file is there.
    constexpr std::string_view deleted = " (deleted)";
    // The mark is cut only when no file has the full name, so a program whose real name ends in "
    // (deleted)" keeps it.
    if (path.ends_with(deleted) && !std::filesystem::exists(path, error))
        path.resize(path.size() - deleted.size());
    return path;
}

std::string XdgAutostartLoginItems::entryPath() const
{
    return folder + "/" + identifier + ".desktop";
}

std::string XdgAutostartLoginItems::shown(const std::string& path) const
{
    std::string base = home;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // The "/" after the prefix must match too: with home "/home/u", "/home/u/bin/x" becomes
    // "~/bin/x" while "/home/user2/x" stays whole. A home of "/" or an empty one shortens nothing.
    if (base.size() > 1 && path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/')
        return "~" + path.substr(base.size());
    return path;
}

std::string XdgAutostartLoginItems::execArgument(const std::string& path)
{
    // The characters the desktop entry format reserves in an argument: one holding any of them goes in quotes.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    if (path.find_first_of(reserved) == std::string::npos) {
        argument = path;
    } else {
        argument = "\"";
        for (const char c : path) {
            // Inside double quotes these four still need a backslash; the other reserved
            // characters are covered by the quotes alone.
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                argument += '\\';
            argument += c;
        }
        argument += '"';
    }
    // A field code starts with "%", so a literal one is doubled; the value's own escapes come on top of the quoting.
    std::string codes;
    for (const char c : argument) {
        codes += c;
        if (c == '%')
            codes += '%';
    }
    // Escaping comes last, so backslashes added by the quoting are doubled as well: the path
    // /opt/a $b is first quoted as "/opt/a \$b" and then written as "/opt/a \\$b". A path /opt/50%
    // needs no quotes and is written as /opt/50%%.
    return escapedValue(codes);
}

std::string XdgAutostartLoginItems::desktopEntry(const std::string& programPath)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n";
    entry += std::string("Name=") + build::productName + "\n";
    entry += "Comment=Favorite folders a middle-click away in file managers and Open/Save dialogs\n";
    entry += "Exec=" + execArgument(programPath) + "\n";
    // This key holds a plain path, not a command line, so it gets the value escapes but neither
    // quotes nor doubled percent signs.
    entry += "TryExec=" + escapedValue(programPath) + "\n";
    entry += std::string("Icon=") + build::bundleIdentifier + "\n";
    entry += "Terminal=false\n"
             "NoDisplay=true\n"
             "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

LoginItemStatus XdgAutostartLoginItems::status() const
{
    std::error_code error;
    // A missing entry, a folder in its place and a failed lookup all count as not registered.
    if (!std::filesystem::is_regular_file(entryPath(), error))
        return LoginItemStatus::notRegistered;
    std::ifstream in(entryPath(), std::ios::binary);
    if (!in)
        return LoginItemStatus::notRegistered;
    std::vector<char> bytes(static_cast<std::size_t>(maxEntrySize));
    in.read(bytes.data(), maxEntrySize);
    // `gcount` gives the bytes really read, which for a short file is less than the buffer; the
    // unused rest must not be parsed.
    const std::string text(bytes.data(), std::size_t(in.gcount()));
    std::istringstream lines(text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        const auto content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        if (content.front() == '[') {
            // Another group header ends the main group, so a "Hidden=true" under an action's group
            // does not switch the entry off.
            inMainGroup = content == "[Desktop Entry]";
            continue;
        }
        const auto equals = content.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const auto key = trimmed(content.substr(0, equals));
        const auto value = trimmed(content.substr(equals + 1));
        // Either key is enough to switch the entry off, wherever it stands in the main group; an
        // entry with neither is enabled.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LoginItemStatus::notRegistered;
    }
    return LoginItemStatus::enabled;
}

std::optional<LoginItemError> XdgAutostartLoginItems::registerApp()
{
    if (programPath.empty())
        return LoginItemError{"The system doesn’t say where this program is."};
    // A desktop entry is UTF-8 text: a path in another encoding cannot be written into one.
    if (!isValidUtf8(programPath))
        return LoginItemError{"The program’s location “" + shown(programPath) + "” isn’t valid UTF-8."};
    const auto cannotWrite = [this](int error) {
        return LoginItemError{"The folder “" + shown(folder) + "” can’t be written: " + reason(error)};
    };

    std::error_code made;
    // Parent folders are created as well, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, made);
    if (made)
        return cannotWrite(made.value());

    const std::string path = entryPath();
    // The temporary file lies in the same folder as the entry, since `rename` cannot move a file
    // between file systems. `mkstemp` replaces the six X characters in this string, so later steps
    // use the real name.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return cannotWrite(errno);
    // The error number is passed by value because `close` and `unlink` may overwrite errno before
    // the message is made.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return cannotWrite(error);
    };
    // `mkstemp` creates the file readable by its owner only, so the mode is widened. The sync
    // comes before the rename so that the final name does not point to contents that have yet to
    // reach the disk.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, desktopEntry(programPath)) || ::fsync(fd) != 0)
        return fail(errno);
    // `fail` is not used from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return cannotWrite(error);
    }
    // The rename replaces an existing entry in one step: readers see the old file or the new one,
    // and an earlier "Hidden=true" goes with the old one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return cannotWrite(error);
    }
    return std::nullopt;
}

std::optional<LoginItemError> XdgAutostartLoginItems::unregisterApp()
{
    const std::string path = entryPath();
    // An entry that is already gone counts as success, so unregistering twice is fine.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return LoginItemError{"The file “" + shown(path) + "” can’t be removed: " + reason(errno)};
    return std::nullopt;
}

} // namespace quarrow
