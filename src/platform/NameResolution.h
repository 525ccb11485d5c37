#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// Which addresses a look-up answers.
enum class AddressFamily { ipv4, ipv6, any };

/** Host names and numeric addresses. Look-ups may ask the network and block for seconds: run them off the main
    queue. Safe to use from any queue. */
class NameResolution {
public:
    virtual ~NameResolution() = default;

    /** The numeric addresses of `host` in `family`, as texts ("192.168.1.20", "fe80::1"), in the resolver's order
        and without repeats; empty when it does not resolve. A numeric address answers itself without a look-up
        (or nothing when it is of another family). */
    virtual std::vector<std::string> numericAddresses(const std::string& host, AddressFamily family) = 0;

    /** The host name of the numeric address `address`; absent when `address` is not numeric or has no name. */
    virtual std::optional<std::string> hostName(const std::string& address) = 0;

    /** Whether `text` is an IPv4 or IPv6 address literal. Never looks anything up. */
    virtual bool isNumericAddress(const std::string& text) const = 0;
};

} // namespace quarrow
