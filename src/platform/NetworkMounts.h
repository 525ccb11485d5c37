#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

namespace quarrow {

class Queue;

/// Keys and values of the open options of a mount request.
namespace mountOption {
/// Whether the system may ask the user (for a name and password): the value is `noUI` or `allowUI`.
inline constexpr const char* ui = "UIOption";
/// Never ask: a share that needs credentials the system does not hold fails.
inline constexpr const char* noUI = "NoUI";
/// Ask the user when needed (the default when the option is missing).
inline constexpr const char* allowUI = "AllowUI";
} // namespace mountOption

/// The statuses a mount request ends with. The numbers are the system's, whatever the host's error numbers are.
namespace mountStatus {
inline constexpr int success = 0;
/// The server has no such share.
inline constexpr int noSuchShare = 2;
/// The share is mounted already; the mount points may be empty.
inline constexpr int alreadyMounted = 17;
/// The request cannot be made (no URL, no host).
inline constexpr int invalidRequest = 22;
/// The URL's scheme names no network file system.
inline constexpr int notSupported = 45;
/// The server does not answer, or its name does not resolve.
inline constexpr int hostUnreachable = 65;
/// The share needs credentials that were not given or were wrong.
inline constexpr int authenticationFailed = 80;
/// The user cancelled the authentication dialog.
inline constexpr int userCancelled = 89;
} // namespace mountStatus

/// Posted on the notification center (on the main queue) after a volume was mounted.
inline constexpr const char* didMountNotification = "NSWorkspaceDidMountNotification";
/// The key of the mounted volume's path in the user info of `didMountNotification`.
inline constexpr const char* mountedPathKey = "NSDevicePath";

/// Receives a mount request's status and the paths the share was mounted on (possibly none, even on success).
using MountCompletion = std::function<void(int status, std::vector<std::string> mountPoints)>;

/** Mounting network shares (SMB, AFP, NFS, WebDAV) below "/Volumes". */
class NetworkMounts {
public:
    virtual ~NetworkMounts() = default;

    /** Starts mounting the share at `url` ("smb://user@host/share", "afp://…", "nfs://host/export",
        "https://host/path" for WebDAV) on a mount point the system chooses, without credentials of the caller's.
        `openOptions` may hold `mountOption::ui`.

        Returns 0 when the request started: `completion` then runs exactly once, as a task on `queue`, with a
        `mountStatus` and the mount points. Any other return value is an error status: nothing started and
        `completion` never runs. A successful mount also posts `didMountNotification`. */
    virtual int mountURLAsync(
        const std::string& url, const PlistDict& openOptions, Queue& queue, MountCompletion completion)
        = 0;
};

} // namespace quarrow
