#pragma once

#include <optional>
#include <string>

namespace quarrow {

/** Facts about this computer and its user that do not change while the program runs. Safe to use from any queue. */
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    /// The computer's name as the user set it for sharing; absent when the system gives none or an empty one.
    virtual std::optional<std::string> computerName() const = 0;
    /// The user's home directory: an absolute path without a trailing "/".
    virtual std::string homeDirectory() const = 0;
    /** The folder where the program keeps its own files for this user (its config file, the versions kept of it): an
        absolute path without a trailing "/". It need not exist yet. */
    virtual std::string programFilesDirectory() const = 0;
};

} // namespace quarrow
