#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/NetworkMounts.h"
#include "platform/Volumes.h"

namespace quarrow {
class NotificationCenter;
class Runtime;
} // namespace quarrow

namespace quarrow::sim {

class ShareFolders;
class SimNetwork;
class SimVolumes;

/// What the simulated user does in the dialog that asks for a share's password.
struct AuthenticationAnswer {
    enum class Kind {
        /// Types the server's password and connects, `after` the dialog appeared.
        enterServerPassword,
        /// Types `password`, right or wrong, and connects, `after` the dialog appeared.
        enterPassword,
        /// Clicks Cancel `after` the dialog appeared.
        cancel,
        /// Leaves the dialog open until the control surface answers it (`answerAuthentication`).
        waitForUser,
    };
    Kind kind = Kind::cancel;
    std::string password;
    Duration after = seconds(1);
};

/** Mount requests against the servers of a `SimNetwork`, mounting into a `SimVolumes` table.

    A request takes the mount latency, then reaches the URL's server: an unknown or offline server, or a name that
    does not resolve, ends with `hostUnreachable`; a share the server lacks with `noSuchShare`; a share mounted
    already (a network mount with the same source) with `alreadyMounted` and no mount points. A share with a
    password opens with the password in the URL; else `noUI` ends with `authenticationFailed`, and `allowUI` shows
    the password dialog to the simulated user: a right password mounts, a wrong one ends with
    `authenticationFailed`, Cancel with `userCancelled`.

    Mounting adds a network mount at "/Volumes/NAME" (NAME is the share's last path component; "NAME-1", "NAME-2"…
    when taken, in any case) whose source is the URL without its password ("//user@host/share" with type "smbfs" or
   "afpfs", "host:/path" with "nfs", the http(s) URL with "webdav"), shows the share's folders there, calls the mount
   hook, queues `didMountNotification` on the main queue and completes with the mount point.

    The share named by a URL is the longest share of the server that equals the URL's path or begins it ("Media"
    for "smb://nas/Media/Film"). Names compare without regard to case. The runtime, notification center, volumes
    and network must outlive it; pending work of a destroyed instance does nothing. */
class SimNetworkMounts final : public NetworkMounts {
public:
    /// With `folders`, a mounted share shows its folder tree at its mount point.
    SimNetworkMounts(Runtime& runtime, NotificationCenter& notifications, SimVolumes& volumes, SimNetwork& network,
        const ShareFolders* folders = nullptr);
    ~SimNetworkMounts() override;
    SimNetworkMounts(const SimNetworkMounts&) = delete;
    SimNetworkMounts& operator=(const SimNetworkMounts&) = delete;

    int mountURLAsync(
        const std::string& url, const PlistDict& openOptions, Queue& queue, MountCompletion completion) override;

    // Control surface.
    /// One mount request, as it was made.
    struct Request {
        std::string url;
        bool allowsUI = true;

        friend bool operator==(const Request&, const Request&) = default;
    };
    /// How long a request takes to reach its server (0.25 s unless set).
    void setMountLatency(Duration latency);
    void setAuthenticationAnswer(AuthenticationAnswer answer);
    /// Whether a password dialog waits for the simulated user (`waitForUser`).
    bool isAuthenticationShowing() const;
    /** Answers the oldest open password dialog with `password`, or cancels it with `nullopt`; false when none is
        open. The request goes on as a task on its queue. */
    bool answerAuthentication(std::optional<std::string> password);
    /// How often the password dialog was shown.
    int authenticationPromptCount() const;
    /// Every request that started, in order.
    std::vector<Request> requests() const;
    /// Called on the request's queue with each new mount, before the notification and the completion.
    void setOnMount(std::function<void(const Mount&)> onMount);

private:
    struct State;
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
