#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/NetworkShares.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Volumes.h"

namespace quarrow {

class DefaultsSystem;
class Lock;
class LogHub;
class NameResolution;
class NetworkMounts;
class NotificationCenter;
class ObservationToken;
class Queue;
class Runtime;
class UserDefaults;
struct Platform;

/** The registry of network shares: remembers, in the user defaults, the source URL of every network volume the user
    has mounted ("serverShares", mount point → URL) and the last numeric address of every server ("serverIPs", host
    → address), and mounts a remembered share on demand, quietly first and then letting the system ask for a
    password.

    Main queue only, except that name look-ups run on a queue of their own. Callbacks hold the registry weakly: work
    that finds it gone does nothing. The ports must outlive it. */
class ServerShares final : public NetworkShares {
public:
    /// The ports the registry uses.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        /// Where the volumes' mounts are announced.
        NotificationCenter& notifications;
        LogHub& logs;
        Volumes& volumes;
        /// Null: servers' addresses are not looked up.
        NameResolution* nameResolution = nullptr;
        /// Null: no share can be mounted.
        NetworkMounts* networkMounts = nullptr;
    };
    /// The registry's ports out of the bundle an assembler was given.
    static Ports portsOf(const Platform& platform);

    explicit ServerShares(Ports ports);
    ~ServerShares() override;
    ServerShares(const ServerShares&) = delete;
    ServerShares& operator=(const ServerShares&) = delete;

    /// Remembers the mounted shares and refreshes the servers' addresses, now and after every later mount.
    void start();

    /** Records the source URL of every network volume mounted now that is not remembered yet, or whose remembered
        URL differs; a share remembered by its server's name stays so when it is mounted by that server's last known
        address. Writes "serverShares" only when something changed. */
    void rememberShares() override;

    /** Looks up, on the address queue, the numeric address of every server of a mounted share (named by host name,
        not by address) and stores the ones that changed in "serverIPs". A server that does not resolve keeps its
        old address. Returns at once. */
    void refreshServerIPs();

    /** The remembered share a path lies on, when no volume is mounted on its mount point: only paths below
        "/Volumes/NAME" have one ("." and ".." are resolved first). Absent for a remembered address that names no
        network file system a share can be mounted from. */
    std::optional<Share> shareForPath(const std::string& path) override;

    /** Mounts `share` and hands `completion`, on the main queue, the directory URL of `path` on the mounted share
        (the mounted volume's path followed by the rest of `path` below `share.mountPoint`), or nothing when it
        could not be mounted. Nothing at all happens while the same share is being connected already, and
        `completion` never runs when the system refused to start a mount request. */
    void connectShare(const Share& share, const std::string& url, const std::string& path,
        std::function<void(std::optional<std::string>)> completion) override;

    /** The URL a network mount was mounted from ("smb://server/share" for "//server/share" of type "smbfs",
        likewise "afp:" for "afpfs", "nfs://server/export" for "server:/export" of type "nfs", the device itself
        for "webdav"); absent for other types and devices of another shape. */
    static std::optional<std::string> sourceURL(const Mount& mount);

    /// Whether `text` is an IPv4 or IPv6 address literal; looks nothing up.
    static bool isIPLiteral(std::string_view text);

    /// The host of a URL (an IPv6 address without its brackets); absent when the text has none.
    static std::optional<std::string> hostOf(std::string_view url);

    /** `url` with its host replaced by the numeric address `address`; absent when `url` has no host or `address`
        is not an address literal. */
    static std::optional<std::string> replacingHost(std::string_view url, std::string_view address);

    /** Whether `address` is a URL a share can be mounted from: a host and the scheme of a network file system
        ("smb", "afp", "nfs", "http", "https"). */
    static bool isShareAddress(std::string_view address);

    /** The first IPv4 address `host` resolves to; absent when it does not resolve or there is no resolver. May
        block for seconds: never on the main queue. */
    static std::optional<std::string> numericAddress(NameResolution* resolver, const std::string& host);

private:
    struct Connection;

    void runAuthenticationPass(std::shared_ptr<Connection> connection);
    void tryCandidate(std::shared_ptr<Connection> connection, std::size_t index);
    void mountEnded(std::shared_ptr<Connection> connection, std::size_t index, int status,
        const std::vector<std::string>& mountPoints);
    /// Ends a connection that did not mount its share: it may be connected again, and `completion` gets `url`.
    void finish(const Connection& connection, std::optional<std::string> url);
    bool markConnecting(const std::string& mountPoint);
    void unmarkConnecting(const std::string& mountPoint);

    Ports ports;
    UserDefaults& defaults;
    Log log;
    /// Where server names are looked up, one at a time.
    std::shared_ptr<Queue> addressQueue;
    /// Guards `connecting`.
    std::unique_ptr<Lock> connectingLock;
    /// The mount points of the shares being connected now.
    std::set<std::string> connecting;
    std::unique_ptr<ObservationToken> mountObservation;
    /// What queued work reaches the registry through; emptied at destruction.
    Lifetime lifetime;
};

} // namespace quarrow
