/*
 * Keeps two dictionaries in the user defaults, mount point to source URL and server name to
 * numeric address, and mounts a share again from them. A mount notification refreshes the first on
 * the main queue and the second through look-ups on the address queue. Connecting is a chain of
 * asynchronous steps: tryCandidate() sends one mount request, and mountEnded() completes or moves
 * on to the next index. When the quiet pass runs out of candidates, runAuthenticationPass() picks
 * a single one and the chain runs again. One shared Connection travels through it, its mount point
 * marked in `connecting` until the end.
 */
#include "navigation/ServerShares.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "folders/FolderInfo.h"
#include "platform/BuildSettings.h"
#include "platform/NameResolution.h"
#include "platform/NetworkMounts.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "values/FileURL.h"

namespace quarrow {

/// One share being connected: what was asked, and the pass it is in.
struct ServerShares::Connection {
    // A copy, because the connection outlives the connectShare() call whose reference it came
    // from.
    Share share;
    // The path asked for, which may lie deeper than the mount point; what lies below is appended
    // to wherever the share ends up mounted.
    std::string path;
    // May be empty; it is tested before each call.
    std::function<void(std::optional<std::string>)> completion;
    /// The quiet pass never lets the system ask the user; the authentication pass does.
    bool isQuiet = true;
    /// The addresses the current pass tries, in order.
    std::vector<std::string> candidates;
};

namespace {

/// A dictionary stored under `key`; empty when it is missing or of another type.
PlistDict dictionary(const UserDefaults& defaults, const char* key)
{
    auto value = defaults.object(key);
    if (value && value->isDict())
        return *value->asDict();
    return {};
}

/// The text stored under `key` of a dictionary; absent when missing or of another type.
std::optional<std::string> text(const PlistDict& dict, const std::string& key)
{
    auto entry = dict.find(key);
    if (entry == dict.end() || !entry->second.isString())
        return std::nullopt;
    return *entry->second.asString();
}

// Splits at "/" and drops empty parts, so "/Volumes//Media/" gives "Volumes" and "Media". "." and
// ".." stay as they are; absoluteParts() resolves them first.
std::vector<std::string> pathParts(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each round moves `start` past the slash it found, and past the end after the last part. For
    // "a/b", `start` goes 0, 2, 4, and 4 > 3 ends the loop. An empty path takes one round that
    // adds nothing.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (slash > start)
            parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

/// The standardized parts of an absolute path; absent for a relative one.
std::optional<std::vector<std::string>> absoluteParts(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return pathParts(FileURL::standardizedPath(path));
}

/** The rest of `path` below `mountPoint` ("/Film/2024" for "/Volumes/Media/Film/2024" below "/Volumes/Media"), after
    resolving "." and ".."; empty when `path` is the mount point itself or does not lie below it. */
std::string restBelow(std::string_view mountPoint, std::string_view path)
{
    // Only `path` is standardized, so `mountPoint` must come without "." or "..", as
    // shareForPath() builds it. Comparing whole parts rather than text keeps "/Volumes/Media2"
    // from counting as below "/Volumes/Media".
    const auto root = pathParts(mountPoint);
    const auto parts = absoluteParts(path);
    // The size test has to come first: this form of std::equal reads as many parts of the path as
    // the root has.
    if (!parts || parts->size() < root.size() || !std::equal(root.begin(), root.end(), parts->begin()))
        return {};
    std::string rest;
    for (auto part = parts->begin() + std::ptrdiff_t(root.size()); part != parts->end(); ++part)
        rest += "/" + *part;
    return rest;
}

/// The hosts of the mounted network shares, named by host name, each once, in mount-table order.
std::vector<std::string> mountedServerNames(const Volumes& volumes)
{
    std::vector<std::string> hosts;
    for (const auto& mount : FolderInfo::networkMounts(volumes)) {
        auto source = ServerShares::sourceURL(mount);
        auto host = source ? ServerShares::hostOf(*source) : std::nullopt;
        // A server mounted by its address needs no look-up, and "serverIPs" is keyed by names
        // only.
        if (host && !ServerShares::isIPLiteral(*host) && std::find(hosts.begin(), hosts.end(), *host) == hosts.end())
            hosts.push_back(*host);
    }
    return hosts;
}

/** The address a remembered server had last, when "serverIPs" holds one for `url`'s host: only an address literal
    counts, so that a damaged value can never send a share's mount request to a host of another name. */
std::optional<std::string> lastKnownAddress(const PlistDict& serverIPs, std::string_view url)
{
    auto host = ServerShares::hostOf(url);
    // The key must match the host's spelling exactly; refreshServerIPs() takes its keys from
    // hostOf() too, so both sides agree.
    auto address = host ? text(serverIPs, *host) : std::nullopt;
    if (!address || !ServerShares::isIPLiteral(*address))
        return std::nullopt;
    return address;
}

} // namespace

ServerShares::Ports ServerShares::portsOf(const Platform& p)
{
    // Filled by position: the order must follow the fields of Ports.
    return {p.runtime, p.defaults, p.notifications, p.logs, p.volumes, p.nameResolution, p.networkMounts};
}

ServerShares::ServerShares(Ports ports)
    : ports(ports)
    , defaults(ports.defaults.standard())
    , log(ports.logs, build::bundleIdentifier, "Servers")
    , addressQueue(ports.runtime.makeQueue(std::string(build::bundleIdentifier) + ".serverIPs", QueuePriority::utility))
    , connectingLock(ports.runtime.makeLock())
{
}

ServerShares::~ServerShares()
{
    // The observation goes first so that no further mounts are announced; ending the lifetime then
    // turns guarded callbacks still under way into no-ops before the members they use are
    // destroyed.
    mountObservation.reset();
    lifetime.end();
}

void ServerShares::start()
{
    // Covers the volumes mounted before the observation begins. The addresses compared here are
    // those of earlier look-ups, since the refresh only queues new ones.
    rememberShares();
    refreshServerIPs();
    mountObservation = ports.notifications.observe(
        didMountNotification, &ports.runtime.mainQueue(), lifetime.guard([this](const Notification&) {
            rememberShares();
            refreshServerIPs();
        }));
}

// MARK: - Remembering

std::optional<std::string> ServerShares::sourceURL(const Mount& mount)
{
    const std::string& device = mount.device;
    if (mount.type == "smbfs" && device.starts_with("//"))
        return "smb:" + device;
    if (mount.type == "afpfs" && device.starts_with("//"))
        return "afp:" + device;
    if (mount.type == "nfs") {
        const auto colon = device.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        std::string exported = device.substr(colon + 1);
        // An export is an absolute path; without its "/" the host would run into the path.
        if (!exported.starts_with('/'))
            exported.insert(exported.begin(), '/');
        return "nfs://" + device.substr(0, colon) + exported;
    }
    // Lets both "http" and "https" devices through.
    if (mount.type == "webdav" && device.starts_with("http"))
        return device;
    return std::nullopt;
}

bool ServerShares::isIPLiteral(std::string_view text)
{
    return boost::urls::parse_ipv4_address(text).has_value() || boost::urls::parse_ipv6_address(text).has_value();
}

std::optional<std::string> ServerShares::hostOf(std::string_view url)
{
    // Needs a scheme: a plain path or "//server/share" does not parse and so has no host.
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !parsed->has_authority())
        return std::nullopt;
    std::string host = parsed->host_address();
    if (host.empty())
        return std::nullopt;
    return host;
}

std::optional<std::string> ServerShares::replacingHost(std::string_view url, std::string_view address)
{
    auto parsed = boost::urls::parse_uri(url);
    // set_host_address() would also take a name, so the literal test is what keeps another name
    // out of the URL.
    if (!parsed || !hostOf(url) || !isIPLiteral(address))
        return std::nullopt;
    // The parsed view only refers to the caller's text; the change needs a URL that owns its
    // buffer. User, port and path carry over, and an IPv6 address gets its brackets.
    boost::urls::url replaced(*parsed);
    replaced.set_host_address(address);
    return std::string(replaced.buffer());
}

bool ServerShares::isShareAddress(std::string_view address)
{
    auto parsed = boost::urls::parse_uri(address);
    if (!parsed || !hostOf(address))
        return false;
    std::string scheme(parsed->scheme());
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "smb" || scheme == "afp" || scheme == "nfs" || scheme == "http" || scheme == "https";
}

std::optional<std::string> ServerShares::numericAddress(NameResolution* resolver, const std::string& host)
{
    if (!resolver)
        return std::nullopt;
    auto addresses = resolver->numericAddresses(host, AddressFamily::ipv4);
    if (addresses.empty())
        return std::nullopt;
    return addresses.front();
}

void ServerShares::rememberShares()
{
    // Entries are added or replaced here, never removed: a share that is no longer mounted has to
    // stay for shareForPath() to find it.
    PlistDict shares = dictionary(defaults, AppSettings::serverShares);
    const PlistDict serverIPs = dictionary(defaults, AppSettings::serverIPs);
    bool changed = false;
    for (const auto& mount : FolderInfo::networkMounts(ports.volumes)) {
        auto source = sourceURL(mount);
        if (!source)
            continue;
        auto remembered = text(shares, mount.mountPoint);
        // With nothing remembered this is unequal, so a new mount point goes on to be stored.
        if (remembered == source)
            continue;
        if (remembered) {
            // Mounted by its server's address, remembered by the server's name: the name is the better address.
            auto address = lastKnownAddress(serverIPs, *remembered);
            if (address && replacingHost(*remembered, *address) == source)
                continue;
        }
        shares[mount.mountPoint] = *source;
        changed = true;
    }
    if (changed)
        defaults.set(AppSettings::serverShares, std::move(shares));
}

void ServerShares::refreshServerIPs()
{
    auto hosts = mountedServerNames(ports.volumes);
    if (hosts.empty())
        return;
    // Captures the defaults and the resolver instead of the registry, so the job can finish
    // without it. The dictionary is read inside the job, so that each look-up run builds on what
    // the one before it stored.
    addressQueue->async([&defaults = defaults, resolver = ports.nameResolution, hosts = std::move(hosts)] {
        PlistDict serverIPs = dictionary(defaults, AppSettings::serverIPs);
        bool changed = false;
        for (const auto& host : hosts) {
            auto address = numericAddress(resolver, host);
            // Also true for a host without an entry. A failed look-up leaves the old address,
            // which is just what the fallback needs when the name stops resolving.
            if (address && text(serverIPs, host) != address) {
                serverIPs[host] = *address;
                changed = true;
            }
        }
        if (changed)
            defaults.set(AppSettings::serverIPs, std::move(serverIPs));
    });
}

std::optional<NetworkShares::Share> ServerShares::shareForPath(const std::string& path)
{
    const auto parts = absoluteParts(path);
    // "/Volumes" alone names no share. "/Volumes/Media/../Film/a" has the parts "Volumes", "Film"
    // and "a", which gives the mount point "/Volumes/Film".
    if (!parts || parts->size() < 2 || (*parts)[0] != "Volumes")
        return std::nullopt;
    const std::string mountPoint = "/Volumes/" + (*parts)[1];
    if (FolderInfo::isMounted(ports.volumes, mountPoint))
        return std::nullopt;
    auto address = text(dictionary(defaults, AppSettings::serverShares), mountPoint);
    if (!address || !isShareAddress(*address))
        return std::nullopt;

    Share share{mountPoint, *address, std::nullopt};
    if (auto ip = lastKnownAddress(dictionary(defaults, AppSettings::serverIPs), *address)) {
        share.fallbackAddress = replacingHost(*address, *ip);
        // An equal fallback would only make the quiet pass try the same address twice.
        if (share.fallbackAddress == share.address)
            share.fallbackAddress.reset();
    }
    return share;
}

// MARK: - Connecting

bool ServerShares::markConnecting(const std::string& mountPoint)
{
    std::lock_guard guard(*connectingLock);
    // Test and mark are one step under the lock: insert() reports false when the mount point was
    // there already.
    return connecting.insert(mountPoint).second;
}

void ServerShares::unmarkConnecting(const std::string& mountPoint)
{
    std::lock_guard guard(*connectingLock);
    connecting.erase(mountPoint);
}

void ServerShares::connectShare(const Share& share, const std::string& /*url*/, const std::string& path,
    std::function<void(std::optional<std::string>)> completion)
{
    // From here on every way out has to clear the mark, or this share could not be connected again
    // while the registry lives.
    if (!markConnecting(share.mountPoint))
        return;
    log.notice("Connecting %{private}s", share.address);

    auto connection = std::make_shared<Connection>();
    connection->share = share;
    connection->path = path;
    connection->completion = std::move(completion);
    // The order is the order of trying: the remembered address first, the numeric one only after
    // it fails.
    connection->candidates.push_back(share.address);
    if (share.fallbackAddress)
        connection->candidates.push_back(*share.fallbackAddress);
    tryCandidate(std::move(connection), 0);
}

void ServerShares::runAuthenticationPass(std::shared_ptr<Connection> connection)
{
    // tryCandidate() reads this flag twice: to choose whether the system may ask the user, and to
    // end the connection instead of starting this pass again.
    connection->isQuiet = false;
    const Share& share = connection->share;
    if (!share.fallbackAddress) {
        connection->candidates = {share.address};
        tryCandidate(std::move(connection), 0);
        return;
    }
    // A server whose name still resolves is asked by name; only one that no longer does by its last address.
    auto resolved = lifetime.guard([this](std::shared_ptr<Connection> connection, bool resolves) {
        const Share& share = connection->share;
        connection->candidates = {resolves ? share.address : *share.fallbackAddress};
        tryCandidate(std::move(connection), 0);
    });
    // The look-up may block, so it leaves the main queue; the connection goes along and comes back
    // with the answer.
    addressQueue->async([resolved = std::move(resolved), resolver = ports.nameResolution,
                            &main = ports.runtime.mainQueue(), connection = std::move(connection)]() mutable {
        auto host = hostOf(connection->share.address);
        // A literal host needs no look-up. Without a resolver a name counts as not resolving, and
        // the last known address is asked.
        const bool resolves = !host || isIPLiteral(*host) || numericAddress(resolver, *host).has_value();
        main.async([resolved = std::move(resolved), resolves, connection = std::move(connection)]() mutable {
            resolved(std::move(connection), resolves);
        });
    });
}

void ServerShares::tryCandidate(std::shared_ptr<Connection> connection, std::size_t index)
{
    // The end of a pass. With a fallback the quiet pass tries 0 and 1 and arrives here with 2; the
    // authentication pass has one candidate and arrives with 1.
    if (index >= connection->candidates.size()) {
        if (connection->isQuiet)
            runAuthenticationPass(std::move(connection));
        else
            finish(*connection, std::nullopt);
        return;
    }
    const std::string& candidate = connection->candidates[index];
    // An unsuitable address ends the whole connection; the remaining candidates are not tried.
    if (!isShareAddress(candidate)) {
        log.error("Not a share address: %{private}s", candidate);
        finish(*connection, std::nullopt);
        return;
    }
    // Stays like this without a mount port, so that case takes the same way out as a refused
    // request.
    int started = mountStatus::notSupported;
    if (ports.networkMounts) {
        const PlistDict options{{mountOption::ui, connection->isQuiet ? mountOption::noUI : mountOption::allowUI}};
        // The callback's copy of the pointer keeps the connection alive while the request runs.
        started = ports.networkMounts->mountURLAsync(candidate, options, ports.runtime.mainQueue(),
            lifetime.guard([this, connection, index](int status, std::vector<std::string> mountPoints) {
                mountEnded(connection, index, status, mountPoints);
            }));
    }
    if (started != 0) {
        unmarkConnecting(connection->share.mountPoint);
        log.error("Couldn't start connecting: %{public}d", started);
    }
}

void ServerShares::mountEnded(
    std::shared_ptr<Connection> connection, std::size_t index, int status, const std::vector<std::string>& mountPoints)
{
    const std::string& candidate = connection->candidates[index];
    std::optional<std::string> mounted;
    // When the request names no mount point, the mount table decides: a volume whose source URL
    // equals the candidate counts as mounted, whatever `status` says.
    if (!mountPoints.empty())
        mounted = mountPoints.front();
    else
        for (const auto& mount : FolderInfo::networkMounts(ports.volumes))
            if (sourceURL(mount) == candidate) {
                mounted = mount.mountPoint;
                break;
            }

    if (mounted) {
        if (candidate != connection->share.address)
            log.notice("Connected by the server's last known IP instead of its name");
        // Cleared before `completion` runs, so that it may connect the same share again.
        unmarkConnecting(connection->share.mountPoint);
        rememberShares();
        // The volume may have landed elsewhere than remembered: for "/Volumes/Media/Film/2024"
        // mounted at "/Volumes/Media-1", the rest "/Film/2024" gives "/Volumes/Media-1/Film/2024".
        auto url = FileURL::fromPath(*mounted + restBelow(connection->share.mountPoint, connection->path), true);
        if (connection->completion)
            connection->completion(std::move(url));
        return;
    }

    log.error(
        "Couldn't connect %{private}s%{public}s: %{public}d", candidate, connection->isQuiet ? " quietly" : "", status);
    // A cancel is final in either pass; going on could put the question to the user again.
    if (status == mountStatus::userCancelled) {
        finish(*connection, std::nullopt);
        return;
    }
    tryCandidate(std::move(connection), index + 1);
}

void ServerShares::finish(const Connection& connection, std::optional<std::string> url)
{
    unmarkConnecting(connection.share.mountPoint);
    if (connection.completion)
        connection.completion(std::move(url));
}

} // namespace quarrow
