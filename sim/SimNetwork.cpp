/*
 * Resolves names and addresses against two in-memory sources, the name table and the server list,
 * with the table taking precedence. Look-ups made as a resolver client first pass through
 * `waitForLookup`, which counts them and may sleep, and only then take the mutex to read the
 * answer. `serverFor` reads the same data without counting or sleeping. Helpers whose names end in
 * `Locked` expect the caller to hold the mutex, which is not recursive.
 */
#include "sim/SimNetwork.h"

#include <algorithm>
#include <cctype>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/Runtime.h"

namespace quarrow::sim {
namespace {

std::string lowercased(std::string text)
{
    // `std::tolower` is undefined for negative values other than EOF, hence the `unsigned char`
    // parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool parses(int family, const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return false;
    // Sixteen bytes, which also holds the four that `AF_INET` writes.
    in6_addr buffer{};
    return inet_pton(family, text.c_str(), &buffer) == 1;
}

bool isIPv4(const std::string& text)
{
    return parses(AF_INET, text);
}

bool isIPv6(const std::string& text)
{
    return parses(AF_INET6, text);
}

bool isOfFamily(const std::string& address, AddressFamily family)
{
    switch (family) {
    case AddressFamily::ipv4:
        return isIPv4(address);
    case AddressFamily::ipv6:
        return isIPv6(address);
    case AddressFamily::any:
        break;
    }
    return true;
}

} // namespace

std::vector<std::string> SimNetwork::numericAddresses(const std::string& host, AddressFamily family)
{
    if (isNumericAddress(host))
        return isOfFamily(host, family) ? std::vector{host} : std::vector<std::string>{};
    waitForLookup();
    std::lock_guard lock(mutex);
    auto address = resolveLocked(host);
    if (!address || !isOfFamily(*address, family))
        return {};
    return {*address};
}

std::optional<std::string> SimNetwork::hostName(const std::string& address)
{
    if (!isNumericAddress(address))
        return std::nullopt;
    waitForLookup();
    std::lock_guard lock(mutex);
    // The map is ordered by lower-cased name, so if "b.lan" and "a.lan" share an address, "a.lan"
    // is the answer. Addresses compare as text: "::1" does not match "0:0:0:0:0:0:0:1".
    for (const auto& [key, entry] : nameTable)
        if (entry.address == address)
            return entry.host;
    if (const SimServer* server = serverAtLocked(address))
        return server->name;
    return std::nullopt;
}

bool SimNetwork::isNumericAddress(const std::string& text) const
{
    return isIPv4(text) || isIPv6(text);
}

std::optional<SimServer> SimNetwork::serverFor(const std::string& host) const
{
    std::lock_guard lock(mutex);
    const SimServer* server = nullptr;
    if (isNumericAddress(host))
        server = serverAtLocked(host);
    else if (auto entry = nameTable.find(lowercased(host)); entry != nameTable.end())
        server = entry->second.address ? serverAtLocked(*entry->second.address) : nullptr;
    else
        server = serverNamedLocked(host);
    // Returns a copy, since a pointer into `servers` could dangle once the lock is released.
    return server ? std::optional(*server) : std::nullopt;
}

void SimNetwork::addServer(SimServer server)
{
    std::lock_guard lock(mutex);
    const auto key = lowercased(server.name);
    const auto same
        = std::find_if(servers.begin(), servers.end(), [&](const SimServer& s) { return lowercased(s.name) == key; });
    // Replacing in place keeps the server's position, which decides who wins in `serverAtLocked`
    // when two share an address.
    if (same != servers.end())
        *same = std::move(server);
    else
        servers.push_back(std::move(server));
}

bool SimNetwork::removeServer(const std::string& name)
{
    std::lock_guard lock(mutex);
    const auto key = lowercased(name);
    return std::erase_if(servers, [&](const SimServer& s) { return lowercased(s.name) == key; }) > 0;
}

bool SimNetwork::setServerOffline(const std::string& name, bool isOffline)
{
    std::lock_guard lock(mutex);
    const auto key = lowercased(name);
    for (auto& server : servers)
        if (lowercased(server.name) == key) {
            server.isOffline = isOffline;
            return true;
        }
    return false;
}

void SimNetwork::setNameEntry(const std::string& host, std::optional<std::string> address)
{
    std::lock_guard lock(mutex);
    nameTable[lowercased(host)] = NameEntry{host, std::move(address)};
}

void SimNetwork::removeNameEntry(const std::string& host)
{
    std::lock_guard lock(mutex);
    nameTable.erase(lowercased(host));
}

void SimNetwork::setLookupLatency(Clock& clock, Duration d)
{
    std::lock_guard lock(mutex);
    // Only the pointer is kept, so the clock must outlive the look-ups that use it.
    latencyClock = &clock;
    latency = d;
}

std::size_t SimNetwork::lookupCount() const
{
    std::lock_guard lock(mutex);
    return lookups;
}

void SimNetwork::waitForLookup()
{
    Clock* clock = nullptr;
    Duration d{};
    {
        // The lock covers only the count and the copies; sleeping after its release lets other
        // calls change the tables meanwhile, and the look-up then sees those changes.
        std::lock_guard lock(mutex);
        ++lookups;
        clock = latencyClock;
        d = latency;
    }
    if (clock)
        clock->sleepFor(d);
}

std::optional<std::string> SimNetwork::resolveLocked(const std::string& host) const
{
    if (auto entry = nameTable.find(lowercased(host)); entry != nameTable.end())
        return entry->second.address;
    if (const SimServer* server = serverNamedLocked(host))
        return server->address;
    return std::nullopt;
}

const SimServer* SimNetwork::serverNamedLocked(const std::string& name) const
{
    const auto key = lowercased(name);
    for (const auto& server : servers)
        if (lowercased(server.name) == key)
            return &server;
    return nullptr;
}

const SimServer* SimNetwork::serverAtLocked(const std::string& address) const
{
    for (const auto& server : servers)
        if (server.address == address)
            return &server;
    return nullptr;
}

} // namespace quarrow::sim
