/*
 * Performs file operations for callers whose paths may be placed under a root folder. `hostPath`
 * does that mapping, and `destinationOfSymbolicLink` undoes it for link targets. Several
 * operations first ask the fault hook, through `fault`, whether a step should fail, and report its
 * answer instead of doing the step. Failure messages carry the caller's path rather than the
 * mapped one. Only the hook is guarded by a mutex; the file system itself is used without a lock.
 */
#include "storage/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

namespace {

std::string errnoText(const std::string& what)
{
    return what + ": " + std::generic_category().message(errno);
}

/// "/a/./b//../c/" → "/a/c"; never above "/".
std::string normalized(const std::string& path)
{
    // Works on the text alone and does not look up links. A ".." with no part left to drop is
    // ignored, so "/../x" gives "/x". Empty parts from doubled or trailing slashes vanish, and a
    // relative path comes out absolute.
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos)
            break;
        i = slash + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string parentOf(const std::string& hostPath)
{
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be put
    // in front of "/name".
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

} // namespace

HostFiles::HostFiles(std::string root)
    : rootFolder(std::move(root))
{
    // "/sim//" becomes "/sim", so that adding "/a" gives "/sim/a". A root of "/" alone is kept,
    // because an empty root means no mapping.
    while (rootFolder.size() > 1 && rootFolder.back() == '/')
        rootFolder.pop_back();
}

std::string HostFiles::hostPath(const std::string& path) const
{
    // Without a root the path is passed on untouched, not even normalized.
    if (rootFolder.empty())
        return path;
    const std::string inside = normalized(path);
    // With the root "/sim", "/a/../b" becomes "/sim/b", and "/" becomes "/sim" with no trailing
    // slash.
    return inside == "/" ? rootFolder : rootFolder + inside;
}

void HostFiles::setFaultHook(FaultHook hook)
{
    std::lock_guard guard(hookMutex);
    faultHook = std::move(hook);
}

std::optional<HostFiles::Fault> HostFiles::fault(FileStep step, const std::string& path) const
{
    // The hook runs with the mutex held, so threads take turns in it, and replacing it from
    // another thread waits for a running call. It is given the caller's path.
    std::lock_guard guard(hookMutex);
    return faultHook ? faultHook(step, path) : std::nullopt;
}

bool HostFiles::exists(const std::string& path) const
{
    struct stat info { };
    // `stat` follows links, so a link whose target is missing counts as not existing.
    return ::stat(hostPath(path).c_str(), &info) == 0;
}

bool HostFiles::isDirectory(const std::string& path) const
{
    struct stat info { };
    return ::stat(hostPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<WallTime> HostFiles::modificationDate(const std::string& path) const
{
    struct stat info { };
    if (::stat(hostPath(path).c_str(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are added before the conversion, so the fraction is cut at most
    // once, to whatever `Duration` can hold.
    const auto sinceEpoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return WallTime(std::chrono::duration_cast<Duration>(sinceEpoch));
}

std::optional<std::uint64_t> HostFiles::fileSize(const std::string& path) const
{
    struct stat info { };
    if (::stat(hostPath(path).c_str(), &info) != 0)
        return std::nullopt;
    return std::uint64_t(info.st_size);
}

FileRead HostFiles::read(const std::string& path) const
{
    FileRead result;
    if (auto f = fault(FileStep::open, path)) {
        result.error = f->message;
        return result;
    }
    const int fd = ::open(hostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errnoText("cannot open " + path);
        return result;
    }
    // Closes the descriptor itself, so both size checks can return straight through it. The check
    // inside the loop catches files that grow or that report a smaller size than they deliver.
    const auto tooLarge = [&] {
        result.error = "cannot read " + path + ": the file is larger than " + std::to_string(maxReadSize >> 20) + " MB";
        ::close(fd);
        return result;
    };
    struct stat info { };
    if (::fstat(fd, &info) == 0 && std::uint64_t(info.st_size) > maxReadSize)
        return tooLarge();
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        if (bytes.size() > maxReadSize)
            return tooLarge();
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before the close, which may change `errno`.
            result.error = errnoText("cannot read " + path);
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    result.value = std::move(bytes);
    return result;
}

FileResult HostFiles::writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string target = hostPath(path);
    const std::string folder = parentOf(target);
    std::string name = target.substr(target.find_last_of('/') + 1);
    // Placed next to the target so that the final rename stays within one file system. For
    // "/d/a.txt" the pattern is "/d/.a.txt.XXXXXX", and `mkstemp` fills in the Xs.
    std::string temp = folder + "/." + name + ".XXXXXX";

    // Removes the temporary file unless the fault is a crash, which leaves everything as it lies.
    auto fail = [&](int fd, const std::optional<Fault>& injected, const std::string& message) {
        // Callers pass -1 once the descriptor has been closed. An injected fault's message wins
        // over the one passed in.
        if (fd >= 0)
            ::close(fd);
        if (!(injected && injected->isCrash))
            ::unlink(temp.c_str());
        return FileResult::failed(injected ? injected->message : message);
    };

    // Returns directly rather than through `fail`, since there is no temporary file to remove yet.
    if (auto f = fault(FileStep::open, path))
        return FileResult::failed(f->message);
    struct stat old { };
    // An existing regular file hands its permission bits on to its replacement; otherwise 0644 is
    // used. The mode has to be set explicitly because `mkstemp` creates files with 0600.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644;
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return FileResult::failed(errnoText("cannot create a file next to " + path));
    ::fchmod(fd, mode);

    // Asked before the first byte, so a crash at this step leaves an empty temporary file beside
    // the old target. At the flush step it leaves one with all the bytes written.
    if (auto f = fault(FileStep::write, path))
        return fail(fd, f, {});
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd, std::nullopt, errnoText("cannot write " + path));
        }
        done += std::size_t(n);
    }
    if (auto f = fault(FileStep::flush, path))
        return fail(fd, f, {});
    // The bytes are forced to disk before the rename, so that the target's name does not come to
    // stand for data that is not there yet.
    if (::fsync(fd) != 0)
        return fail(fd, std::nullopt, errnoText("cannot flush " + path));
    // Even a failed close uses up the descriptor, so `fail` gets -1 and does not close it again.
    if (::close(fd) != 0)
        return fail(-1, std::nullopt, errnoText("cannot close " + path));

    // The last point at which the old target is still in place; a crash here leaves it next to a
    // finished temporary file.
    if (auto f = fault(FileStep::rename, path))
        return fail(-1, f, {});
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail(-1, std::nullopt, errnoText("cannot replace " + path));
    return FileResult::success();
}

std::optional<std::string> HostFiles::destinationOfSymbolicLink(const std::string& path) const
{
    const std::string link = hostPath(path);
    struct stat info { };
    // `lstat` looks at the link itself, where `stat` would describe what it points at.
    if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    // `readlink` adds no terminator and cuts a long target without an error, so a completely
    // filled buffer may be incomplete and is doubled. For a target of 10 characters the buffer has
    // 11, and reading 10 proves it whole. A reported size of 0 starts with 256.
    std::string destination(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), destination.data(), destination.size());
        if (n < 0)
            return std::nullopt;
        if (std::size_t(n) < destination.size()) {
            destination.resize(std::size_t(n));
            break;
        }
        destination.resize(destination.size() * 2);
    }
    // With the root "/sim", "/sim/a" becomes "/a" and "/sim" becomes "/". "/simple" stays as it
    // is, because the character after the prefix is not a slash.
    if (!rootFolder.empty() && destination.starts_with(rootFolder)
        && (destination.size() == rootFolder.size() || destination[rootFolder.size()] == '/')) {
        destination.erase(0, rootFolder.size());
        if (destination.empty())
            destination = "/";
    }
    return destination;
}

FileResult HostFiles::createSymbolicLink(const std::string& path, const std::string& destination)
{
    // Only an absolute destination is mapped under the root. A relative one is resolved from the
    // link's own folder and must stay as given.
    const std::string target = destination.starts_with('/') ? hostPath(destination) : destination;
    if (::symlink(target.c_str(), hostPath(path).c_str()) != 0)
        return FileResult::failed(errnoText("cannot make a link at " + path));
    return FileResult::success();
}

FileResult HostFiles::createDirectories(const std::string& path)
{
    if (auto f = fault(FileStep::createDirectory, path))
        return FileResult::failed(f->message);
    std::error_code error;
    std::filesystem::create_directories(hostPath(path), error);
    // An error does not count if the folder is there in the end, for instance because another
    // process made it meanwhile.
    if (error && !isDirectory(path))
        return FileResult::failed("cannot create folder " + path + ": " + error.message());
    return FileResult::success();
}

FileResult HostFiles::move(const std::string& from, const std::string& to)
{
    if (auto f = fault(FileStep::move, from))
        return FileResult::failed(f->message);
    // Checked first because `rename` would silently replace an existing file at `to`.
    if (exists(to))
        return FileResult::failed("cannot move " + from + ": " + to + " already exists");
    if (::rename(hostPath(from).c_str(), hostPath(to).c_str()) != 0)
        return FileResult::failed(errnoText("cannot move " + from + " to " + to));
    return FileResult::success();
}

std::optional<std::vector<std::string>> HostFiles::contentsOfDirectory(const std::string& path) const
{
    // The fault's message is dropped here, since the result has room only for names or nothing.
    if (fault(FileStep::list, path))
        return std::nullopt;
    DIR* folder = ::opendir(hostPath(path).c_str());
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    // Names come in whatever order the system lists them; nothing here sorts them.
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

FileResult HostFiles::remove(const std::string& path)
{
    if (auto f = fault(FileStep::remove, path))
        return FileResult::failed(f->message);
    if (isDirectory(path))
        return FileResult::failed("cannot remove " + path + ": it is a folder");
    // For a link to a file, this removes the link and leaves the file it points at.
    if (::unlink(hostPath(path).c_str()) != 0)
        return FileResult::failed(errnoText("cannot remove " + path));
    return FileResult::success();
}

} // namespace quarrow
