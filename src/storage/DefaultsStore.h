#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "storage/DomainStorage.h"

namespace quarrow {

class NotificationCenter;

/** A defaults database (the simulated Mac's, and the desktop's settings files): every persistent domain, cached, plus
   the process's registration domain.

    A domain is read from its storage on first use and kept. A domain whose stored bytes are not a property-list
    dictionary reads as empty, is logged once at error level and is left as it is until the next write to that domain
    replaces it. A domain the storage fails to read (an I/O or permission error) also reads as empty, but is never
    written over from that empty view: each later write reads it again first, and while it still cannot be read, a
    change of single keys (a set or a removal) holds in memory only and is logged; once the domain can be read, those
    changes go on top of what it holds. Replacing the whole domain is stored. Domain names that
   could leave the preferences folder ("", ".", "..", or holding "/" or NUL) are refused: reads answer nothing, writes
   are logged and dropped.

    The registration domain is consulted after the domain itself and never stored. Every write made through the
    program's operations posts `userDefaultsDidChange` on the notification center, synchronously, after the write
    and with no lock held, so observers may read the store. A write the storage fails to keep is logged and still
    takes effect in memory. Safe to use from any thread. The notification center and log hub must outlive it. */
class DefaultsStore final {
public:
    DefaultsStore(std::unique_ptr<DomainStorage> storage, NotificationCenter& notifications, LogHub& logs);
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    /// Whether `name` can name a domain: not empty, ".", "..", and without "/" or NUL.
    static bool isValidDomainName(std::string_view name);

    // The program's operations, behind the UserDefaults views.

    /// The value of `key` in `domain`, else in the registration domain.
    std::optional<PlistValue> object(const std::string& domain, const std::string& key) const;
    void set(const std::string& domain, const std::string& key, PlistValue value);
    void remove(const std::string& domain, const std::string& key);
    /// Adds to the registration domain (later values win); never stored, posts nothing.
    void registerDefaults(const PlistDict& values);
    /// The stored dictionary of `domain`: absent when it has never been written or was removed, empty when damaged.
    std::optional<PlistDict> persistentDomain(const std::string& domain) const;
    void setPersistentDomain(const std::string& domain, PlistDict values);
    void removePersistentDomain(const std::string& domain);

    // The control surface: edits made from outside the program (the `defaults` tool, a scenario file, an editor).
    // They change what the program reads but post nothing, as another process's edits would not.

    /// `defaults write DOMAIN KEY VALUE`.
    void defaultsWrite(const std::string& domain, const std::string& key, PlistValue value);
    /// `defaults delete DOMAIN KEY`.
    void defaultsDelete(const std::string& domain, const std::string& key);
    /// Replaces a whole domain; `nullopt` removes it (`defaults delete DOMAIN`).
    void replaceDomain(const std::string& domain, std::optional<PlistDict> values);
    /// Stores raw bytes as the domain's file, as an outside editor would, and forgets the cached copy.
    void writeDomainFile(const std::string& domain, std::span<const std::uint8_t> bytes);
    /// The raw stored bytes of a domain; absent when nothing is stored or it cannot be read.
    std::optional<std::vector<std::uint8_t>> domainFile(const std::string& domain) const;
    /// Forgets every cached domain, so the next read of each goes back to the storage (after outside edits).
    void reload();
    PlistDict registeredDefaults() const;

private:
    struct Domain {
        /// Absent when nothing is stored for the domain.
        std::optional<PlistDict> values;
        /// The storage failed to read the domain: `values` holds only what was set since, not what is stored.
        bool isUnreadable = false;
        /// While the domain is unreadable: the keys removed since, taken out of it once it can be read.
        std::set<std::string> removedMeanwhile;
    };
    /// Log lines gathered under the lock and written after it is released.
    using PendingLogs = std::vector<std::string>;

    Domain& loadLocked(const std::string& domain, PendingLogs& logs) const;
    void saveLocked(const std::string& domain, const Domain& cached, PendingLogs& logs);
    /// Runs `change` on the domain under the lock, stores the result, then logs and posts when `notifies`.
    /// With `replacesWhole`, the change does not depend on what the domain held, so it is stored even when the
    /// domain cannot be read.
    template <class Change>
    void write(const std::string& domain, bool notifies, Change&& change, bool replacesWhole = false);
    void flush(const PendingLogs& logs) const;

    std::unique_ptr<DomainStorage> storage;
    NotificationCenter& notifications;
    Log log;
    mutable std::mutex mutex;
    mutable std::map<std::string, Domain> domains;
    PlistDict registration;
};

} // namespace quarrow
