/*
 * Maps each domain to one file in a root folder and loads, replaces or unlinks it with POSIX
 * calls. A save runs in a fixed order: temporary file, write, flush, close, rename, folder flush.
 * A failure up to the rename unlinks the temporary file. Errors travel back as text naming the
 * step and the path, while a file that does not exist counts as nothing stored.
 */
#include "storage/FolderStorage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

namespace {

std::string describeErrno(std::string_view step, const std::filesystem::path& path, int error)
{
    return std::string(step) + " " + path.string() + ": " + std::strerror(error);
}

/// Closes a descriptor on every path out of a scope.
class FileDescriptor final {
public:
    // Takes the result of an open call as it is; a negative number means no descriptor, and the
    // destructor leaves it alone.
    explicit FileDescriptor(int fd)
        : fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd; }
    /// Closes now, reporting the error close returns (a write-back failure shows up here).
    int close()
    {
        // The member becomes -1 before the call, so the destructor cannot close the same number
        // again after the system has given it to another file.
        const int result = ::close(std::exchange(fd, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int fd;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // `write` may take only part of the bytes. If it takes 6 of 10, the next round passes the
        // remaining 4 from offset 6.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

/// Makes a rename or unlink in `folder` durable. Best effort: the data itself is already on disk.
void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

std::error_code renameFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // `rename` replaces an existing target in one step, but only within one file system, hence the
    // temporary file in the same folder.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return std::error_code(errno, std::generic_category());
    return {};
}

} // namespace

// An empty `renameStep` gives way to `renameFile`, so `save` can call it unchecked; calling an
// empty `std::function` throws.
FolderStorage::FolderStorage(std::filesystem::path folder, RenameStep renameStep, bool flushes)
    : root(std::move(folder))
    , renameStep(renameStep ? std::move(renameStep) : RenameStep(renameFile))
    , flushes(flushes)
{
}

std::filesystem::path FolderStorage::preferencesFolder(const std::filesystem::path& home)
{
    return home / "Library" / "Preferences";
}

std::filesystem::path FolderStorage::fileOf(const std::string& domain) const
{
    // The suffix is appended, so "a.b" gives "a.b.plist"; replacing the extension would lose ".b".
    // The name must not start with "/", because joining an absolute path discards `root`.
    return root / (domain + ".plist");
}

StoredDomain FolderStorage::load(const std::string& domain) const
{
    const auto path = fileOf(domain);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return {};
        return {std::nullopt, describeErrno("cannot open", path, errno)};
    }
    const auto tooLarge = [&] {
        return StoredDomain::failed("cannot read " + path.string() + ": the file is larger than "
            + std::to_string(maxDomainSize >> 20) + " MB");
    };
    struct stat info { };
    // Refuses by the reported size before reading. The check in the loop covers a file that grows
    // meanwhile, and lets the vector pass the limit by at most one buffer.
    if (::fstat(fd.get(), &info) == 0 && std::uint64_t(info.st_size) > maxDomainSize)
        return tooLarge();
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        if (bytes.size() > maxDomainSize)
            return tooLarge();
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {std::nullopt, describeErrno("cannot read", path, errno)};
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // An empty file gives a present but empty vector, distinct from the absent value of a missing
    // file.
    return {std::move(bytes), std::nullopt};
}

std::optional<std::string> FolderStorage::save(const std::string& domain, std::span<const std::uint8_t> bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec)
        return "cannot create " + root.string() + ": " + ec.message();

    const auto target = fileOf(domain);
    std::string pattern = (root / ".defaults-XXXXXX").string();
    // `mkostemp` fills in the Xs in place, so `pattern` holds the real name only after this call.
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return describeErrno("cannot create a temporary file in", root, errno);
    const std::filesystem::path temporary = pattern;
    // Callers build the message first, so `errno` is read before `unlink` can change it.
    auto fail = [&](std::string message) {
        ::unlink(temporary.c_str());
        return std::optional<std::string>(std::move(message));
    };

    int error = 0;
    if (!writeAll(fd.get(), bytes, error))
        return fail(describeErrno("cannot write", temporary, error));
    // Must come before the rename; otherwise a power loss could leave the domain's name on a file
    // whose bytes never reached the disk.
    if (flushes && ::fsync(fd.get()) != 0)
        return fail(describeErrno("cannot flush", temporary, errno));
    if ((error = fd.close()) != 0)
        return fail(describeErrno("cannot close", temporary, error));
    if (const auto renamed = renameStep(temporary, target))
        return fail("cannot replace " + target.string() + ": " + renamed.message());
    if (flushes)
        syncFolder(root);
    return std::nullopt;
}

std::optional<std::string> FolderStorage::erase(const std::string& domain)
{
    const auto path = fileOf(domain);
    if (::unlink(path.c_str()) != 0) {
        // Removing what is not there is success, as the interface promises.
        if (errno == ENOENT)
            return std::nullopt;
        return describeErrno("cannot remove", path, errno);
    }
    if (flushes)
        syncFolder(root);
    return std::nullopt;
}

} // namespace quarrow
