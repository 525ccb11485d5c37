#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// The standard folders of the user's home that the system can name.
enum class KnownFolder { desktop, documents, downloads, movies, music, pictures, templates, publicShare };

/** Where the system keeps the user's standard folders. Safe to use from any queue. */
class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    /** The first location the system gives for the folder in the user's domain, as an absolute path; absent when
        it gives none. The folder need not exist. */
    virtual std::optional<std::string> userFolder(KnownFolder folder) const = 0;
    /** The folders a new user's favorites start with after the home folder, in order, as absolute paths: the ones
        this system's own file browser puts first. */
    virtual std::vector<std::string> starterFolders() const = 0;
};

} // namespace quarrow
