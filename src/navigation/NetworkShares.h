#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quarrow {

/** The network shares the user has mounted, remembered so that a favorite on an unmounted share can be mounted
    again before navigation goes on. Main queue only. */
class NetworkShares {
public:
    /// A remembered share: where it mounts and the source URL it was mounted from.
    struct Share {
        /// A path directly below "/Volumes".
        std::string mountPoint;
        std::string address;
        /// `address` with its host replaced by the server's last known numeric address.
        std::optional<std::string> fallbackAddress;
    };

    virtual ~NetworkShares() = default;
    /// Records the network volumes mounted now.
    virtual void rememberShares() = 0;
    /// The remembered share a path lies on when that share is not mounted now.
    virtual std::optional<Share> shareForPath(const std::string& path) = 0;
    /** Mounts the share; `completion` receives, on the main queue, the file URL to navigate to (`url` on the mounted
        share), or nothing when the share could not be mounted. */
    virtual void connectShare(const Share& share, const std::string& url, const std::string& path,
        std::function<void(std::optional<std::string>)> completion)
        = 0;
};

} // namespace quarrow
