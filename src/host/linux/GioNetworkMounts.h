#pragma once

#include <memory>
#include <string>

#include "platform/Duration.h"
#include "platform/Log.h"
#include "platform/NetworkMounts.h"

namespace quarrow {

class NotificationCenter;
class Runtime;

/** Network shares mounted through GIO (and the GVFS backends behind it): "smb://server/" and "smb://server/share",
    and any other location of a scheme GIO supports here.

    Never asks the user: a backend's question or request for a password is answered with "abort", once after anonymous
    access was offered where the backend allows it, so a share that needs credentials GVFS does not hold fails with
    `mountStatus::authenticationFailed`. A mount that takes longer than `mountLimit` is cancelled and fails with
    `mountStatus::hostUnreachable`. The mount points are the local paths GVFS gives the mounted locations (none
    without its FUSE bridge). Requests are carried out one at a time on a queue of this object's own. */
class GioNetworkMounts final : public NetworkMounts {
public:
    static constexpr Duration mountLimit = seconds(30);

    /// `notifications` receives `didMountNotification`; everything given must outlive this object.
    GioNetworkMounts(Runtime& runtime, NotificationCenter& notifications, LogHub& logs);
    ~GioNetworkMounts() override;
    GioNetworkMounts(const GioNetworkMounts&) = delete;
    GioNetworkMounts& operator=(const GioNetworkMounts&) = delete;

    /** `mountStatus::invalidRequest` for text that is no URL, `mountStatus::notSupported` for a scheme GIO cannot
        mount here (none but local files without GVFS); `openOptions` change nothing. */
    int mountURLAsync(
        const std::string& url, const PlistDict& openOptions, Queue& queue, MountCompletion completion) override;

private:
    Runtime& runtime;
    NotificationCenter& notifications;
    Log log;
    std::shared_ptr<Queue> work;
};

} // namespace quarrow
