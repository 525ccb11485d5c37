#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace quarrow {

/// What a storage holds for one domain: its bytes, nothing (no bytes, no error), or why it could not be read.
using StoredDomain = Result<std::vector<std::uint8_t>, std::string>;

/** Where a defaults store keeps its persistent domains, one property list per domain.

    Domain names reaching a storage have been checked by the store (never empty, ".", "..", or holding "/" or NUL).
    The store calls a storage under its own lock, so a storage needs no locking of its own. */
class DomainStorage {
public:
    virtual ~DomainStorage() = default;
    virtual StoredDomain load(const std::string& domain) const = 0;
    /// Replaces the domain's bytes whole; the error's description on failure, when the old bytes are kept.
    virtual std::optional<std::string> save(const std::string& domain, std::span<const std::uint8_t> bytes) = 0;
    /// Forgets the domain; success when nothing was stored.
    virtual std::optional<std::string> erase(const std::string& domain) = 0;
};

} // namespace quarrow
