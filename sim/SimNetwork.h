#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/NameResolution.h"

namespace quarrow {
class Clock;
}

namespace quarrow::sim {

/// A file server on the simulated network.
struct SimServer {
    /// Its host name ("nas.lan").
    std::string name;
    /// Its numeric address; without one it is reached by name only.
    std::optional<std::string> address;
    /// The names of its shares ("Media"; for NFS and WebDAV the exported path without its leading "/").
    std::vector<std::string> shares;
    /// The password its shares need; absent when they open without one.
    std::optional<std::string> password;
    /// An offline server answers nothing.
    bool isOffline = false;

    bool needsPassword() const { return password.has_value(); }
};

/** The simulated network: file servers and the name table the resolver answers from.

    A host name resolves through its entry in the name table when it has one (`dns HOST A.B.C.D|none`), else to the
    address of the server of that name (`server HOST ip A.B.C.D`). Names compare without regard to case. A numeric
    address names itself. Safe to use from any queue. */
class SimNetwork final : public NameResolution {
public:
    std::vector<std::string> numericAddresses(const std::string& host, AddressFamily family) override;
    std::optional<std::string> hostName(const std::string& address) override;
    bool isNumericAddress(const std::string& text) const override;

    /** The server a mount of `host` reaches: by address for a numeric host; for a name, the server with the
        address the name resolves to, or, when the name table has no entry, the server of that name. Absent when
        nothing answers there (offline servers are found; reaching them is the caller's business). */
    std::optional<SimServer> serverFor(const std::string& host) const;

    // Control surface.
    /// `server HOST [ip A.B.C.D] [share NAME]... [needs-password] [offline]`: adds or replaces the server of that name.
    void addServer(SimServer server);
    bool removeServer(const std::string& name);
    /// Takes a server off the network or brings it back; false when there is no such server.
    bool setServerOffline(const std::string& name, bool isOffline);
    /// `dns HOST A.B.C.D` (an address) or `dns HOST none` (`nullopt`: the name does not resolve).
    void setNameEntry(const std::string& host, std::optional<std::string> address);
    /// Forgets the name table's entry for `host`, so it resolves through its server again.
    void removeNameEntry(const std::string& host);
    /// Makes every look-up (of a name, or the name of an address) sleep for `latency` on `clock` first, as a slow
    /// resolver does.
    void setLookupLatency(Clock& clock, Duration latency);
    /// How many look-ups were made; a numeric address given for its addresses is none.
    std::size_t lookupCount() const;

private:
    void waitForLookup();
    std::optional<std::string> resolveLocked(const std::string& host) const;
    const SimServer* serverNamedLocked(const std::string& name) const;
    const SimServer* serverAtLocked(const std::string& address) const;

    struct NameEntry {
        std::string host;
        /// Absent for a name that must not resolve.
        std::optional<std::string> address;
    };

    mutable std::mutex mutex;
    std::vector<SimServer> servers;
    /// By lower-cased host name.
    std::map<std::string, NameEntry> nameTable;
    Clock* latencyClock = nullptr;
    Duration latency{};
    std::size_t lookups = 0;
};

} // namespace quarrow::sim
