/*
 * Turns host names into numeric address text, and numeric addresses back into names, through the
 * system's blocking resolver calls. Both directions first classify the text with isIPv4 and
 * isIPv6, so a numeric address given as a host needs no lookup. Failures carry no detail: they
 * come back as an empty list or an absent name. The class holds no state, so calls don't depend on
 * one another.
 */
#include "host/RealNameResolution.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quarrow {
namespace {

/// Room for any host text `getnameinfo` gives (the size of `NI_MAXHOST`).
constexpr std::size_t hostTextSize = 1025;

bool hasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

bool isIPv4(const std::string& text)
{
    in_addr address{};
    return !hasNul(text) && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool isIPv6(const std::string& text)
{
    in6_addr address{};
    return !hasNul(text) && inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

int systemFamily(AddressFamily family)
{
    switch (family) {
    case AddressFamily::ipv4:
        return AF_INET;
    case AddressFamily::ipv6:
        return AF_INET6;
    case AddressFamily::any:
        break;
    }
    return AF_UNSPEC;
}

class RealNameResolution final : public NameResolution {
public:
    std::vector<std::string> numericAddresses(const std::string& host, AddressFamily family) override
    {
        if (host.empty() || hasNul(host))
            return {};
        // A numeric address answers itself: never hand one of the wrong family to the resolver as a name.
        if (isIPv4(host))
            return family == AddressFamily::ipv6 ? std::vector<std::string>{} : std::vector{host};
        if (isIPv6(host))
            return family == AddressFamily::ipv4 ? std::vector<std::string>{} : std::vector{host};

        addrinfo hints{};
        hints.ai_family = systemFamily(family);
        // Without a socket type, getaddrinfo may list the same address once for each type, such as
        // stream and datagram.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return {};
        std::vector<std::string> addresses;
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            std::array<char, hostTextSize> text{};
            // An entry that can't be turned into text is skipped, and the others are still
            // returned.
            if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST)
                != 0)
                continue;
            std::string address(text.data());
            // Drops repeats while keeping the order in which the resolver gave the addresses.
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                addresses.push_back(std::move(address));
        }
        freeaddrinfo(found);
        return addresses;
    }

    std::optional<std::string> hostName(const std::string& address) override
    {
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (isIPv4(address)) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            // Can't fail here, since isIPv4 has just accepted the same text.
            inet_pton(AF_INET, address.c_str(), &v4.sin_addr);
            std::memcpy(&storage, &v4, sizeof v4);
            length = sizeof v4;
        } else if (isIPv6(address)) {
            sockaddr_in6 v6{};
            v6.sin6_family = AF_INET6;
            inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr);
            std::memcpy(&storage, &v6, sizeof v6);
            length = sizeof v6;
        } else {
            return std::nullopt;
        }
        std::array<char, hostTextSize> name{};
        // NI_NAMEREQD makes the call fail for an address without a name; otherwise its numeric
        // text would come back as if it were one.
        if (getnameinfo(
                reinterpret_cast<const sockaddr*>(&storage), length, name.data(), name.size(), nullptr, 0, NI_NAMEREQD)
            != 0)
            return std::nullopt;
        return std::string(name.data());
    }

    bool isNumericAddress(const std::string& text) const override { return isIPv4(text) || isIPv6(text); }
};

} // namespace

std::unique_ptr<NameResolution> makeRealNameResolution()
{
    return std::make_unique<RealNameResolution>();
}

} // namespace quarrow
