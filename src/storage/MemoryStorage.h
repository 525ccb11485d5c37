/*
 * Backs the storage interface with one map from domain name to bytes, which save fills, load looks
 * up and erase trims.
 */
#pragma once

#include <map>

#include "storage/DomainStorage.h"

namespace quarrow {

/// Keeps the domains' bytes in memory, for tests that need no disk. Never fails.
class MemoryStorage final : public DomainStorage {
public:
    StoredDomain load(const std::string& domain) const override
    {
        const auto found = domains.find(domain);
        if (found == domains.end())
            return {};
        return {found->second, std::nullopt};
    }
    std::optional<std::string> save(const std::string& domain, std::span<const std::uint8_t> bytes) override
    {
        // Creates the entry on first save and otherwise replaces all its bytes; an empty span
        // still leaves an entry, unlike erase.
        domains[domain].assign(bytes.begin(), bytes.end());
        return std::nullopt;
    }
    std::optional<std::string> erase(const std::string& domain) override
    {
        // Erasing an absent domain does nothing.
        domains.erase(domain);
        return std::nullopt;
    }

private:
    std::map<std::string, std::vector<std::uint8_t>> domains;
};

} // namespace quarrow
