/*
 * Serves property-list dictionaries per domain from an in-memory map that is filled from the
 * storage as domains are first needed. Edits of a key or of a whole dictionary are small change
 * functions handed to `write`, which loads the domain, applies the change, saves, and only then
 * logs and posts. `writeDomainFile` and `domainFile` go around that path and deal in raw bytes.
 * One mutex guards the map, the registration dictionary and the storage calls; the helpers whose
 * names end in `Locked` expect it to be held and gather log lines for `flush`.
 */
#include "storage/DefaultsStore.h"

#include <cstdio>
#include <utility>

#include "platform/BuildSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "storage/PlistCodec.h"

namespace quarrow {

namespace {

/// A domain name as a log line shows it: quoted, with control characters (NUL among them) escaped.
std::string printable(std::string_view name)
{
    // The casts matter where `char` is signed: a UTF-8 byte such as 0xC3 would be negative, pass
    // the `< 0x20` test and be escaped. A NUL comes out as the four characters \x00, which with
    // the terminator fit the buffer of 8.
    std::string out = "\"";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

DefaultsStore::DefaultsStore(std::unique_ptr<DomainStorage> storage, NotificationCenter& notifications, LogHub& logs)
    : storage(std::move(storage))
    , notifications(notifications)
    , log(logs, build::bundleIdentifier, "Defaults")
{
}

DefaultsStore::~DefaultsStore() = default;

bool DefaultsStore::isValidDomainName(std::string_view name)
{
    // The search for NUL covers the view's full length. A file name handed on as a C string would
    // end at the NUL and so name a different file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// Expects the mutex to be held. The reference points into the map, whose nodes do not move, so it
// holds until the entry is erased or the lock is released.
DefaultsStore::Domain& DefaultsStore::loadLocked(const std::string& domain, PendingLogs& logs) const
{
    if (const auto found = domains.find(domain); found != domains.end())
        return found->second;
    Domain loaded;
    // Three outcomes: an error, bytes, or neither. With neither, `values` stays absent, and that
    // absence is cached too, so a domain with nothing stored is not looked up again on each read.
    const StoredDomain stored = storage->load(domain);
    if (stored.error) {
        logs.push_back("Cannot read defaults domain " + printable(domain) + " (" + *stored.error
            + "); it reads as empty and is not written over until it can be read");
        // An empty dictionary rather than an absent one, so `persistentDomain` can tell a domain
        // that failed to load from one that has nothing stored.
        loaded.values = PlistDict{};
        loaded.isUnreadable = true;
    } else if (stored.value) {
        const auto value = readPlist(*stored.value);
        if (value && value->isDict()) {
            loaded.values = *value->asDict();
        } else {
            // `isUnreadable` stays false here, which is what lets the next change be saved over
            // these bytes.
            logs.push_back("Defaults domain " + printable(domain)
                + " is not a property-list dictionary; it reads as empty until the next write");
            loaded.values = PlistDict{};
        }
    }
    return domains.emplace(domain, std::move(loaded)).first->second;
}

void DefaultsStore::saveLocked(const std::string& domain, const Domain& cached, PendingLogs& logs)
{
    std::optional<std::string> error;
    // Absent values erase the stored domain, while an empty dictionary is still saved as a
    // property list.
    if (!cached.values) {
        error = storage->erase(domain);
    } else {
        // Empty output is taken as the nesting failure. The storage is not called then, so what it
        // holds stays as it was.
        const auto bytes = writePlist(*cached.values, PlistFormat::binary);
        if (bytes.empty())
            error = "a value nests deeper than " + std::to_string(maxPlistDepth) + " levels";
        else
            error = storage->save(domain, bytes);
    }
    // The cache keeps the change after a failure. Since each save writes the whole dictionary, the
    // next one that succeeds carries this change as well.
    if (error)
        logs.push_back("Cannot save defaults domain " + printable(domain) + ": " + *error);
}

template <class Change>
void DefaultsStore::write(const std::string& domain, bool notifies, Change&& change, bool replacesWhole)
{
    // A refused write returns before the post at the end, so observers hear nothing of it.
    if (!isValidDomainName(domain)) {
        log.error("Refused a write to defaults domain %{public}s: not a valid domain name", printable(domain));
        return;
    }
    PendingLogs logs;
    {
        const std::lock_guard lock(mutex);
        // A pointer, because the reload below erases this entry and has to aim at the new one.
        Domain* cached = &loadLocked(domain, logs);
        if (cached->isUnreadable && !replacesWhole) {
            // Read it again; what was changed in memory meanwhile goes on top of what is stored.
            auto changedMeanwhile = std::move(cached->values);
            // Both collections are moved out before the erase, which destroys the entry that holds
            // them.
            auto removedMeanwhile = std::move(cached->removedMeanwhile);
            domains.erase(domain);
            cached = &loadLocked(domain, logs);
            if (changedMeanwhile) {
                if (!cached->values)
                    cached->values = PlistDict{};
                // Changes made in memory win over what is stored. With {a: 1, b: 2} stored, a set
                // to 5 and b removed meanwhile, the result is {a: 5}.
                for (auto& [key, value] : *changedMeanwhile)
                    cached->values->insert_or_assign(key, std::move(value));
            }
            // While the domain still cannot be read, the removals move on to the new entry for a
            // later attempt; otherwise they are applied now and forgotten.
            if (cached->isUnreadable)
                cached->removedMeanwhile = std::move(removedMeanwhile);
            else if (cached->values)
                for (const auto& key : removedMeanwhile)
                    cached->values->erase(key);
        }
        // False means there is nothing to store, as when a key is removed from an absent domain.
        // The notification is posted all the same.
        if (change(*cached)) {
            if (cached->isUnreadable && !replacesWhole) {
                logs.push_back("Not saving defaults domain " + printable(domain)
                    + ": it could not be read, and saving would lose what it holds");
            } else {
                // After a whole replacement the cached dictionary no longer depends on the stored
                // one, so later changes of single keys can be saved without reading it again.
                cached->isUnreadable = false;
                saveLocked(domain, *cached, logs);
            }
        }
    }
    // Runs after the lock's scope has closed: `std::mutex` is not recursive, so an observer that
    // reads the store from inside the post would otherwise lock up.
    flush(logs);
    if (notifies)
        notifications.post(userDefaultsDidChange);
}

void DefaultsStore::flush(const PendingLogs& logs) const
{
    for (const auto& line : logs)
        log.error("%{public}s", line);
}

std::optional<PlistValue> DefaultsStore::object(const std::string& domain, const std::string& key) const
{
    if (!isValidDomainName(domain))
        return std::nullopt;
    PendingLogs logs;
    std::optional<PlistValue> found;
    {
        const std::lock_guard lock(mutex);
        // Loading changes the cache even in this const method, which is why the map and the mutex
        // are mutable. The value is copied out before the lock goes.
        const Domain& cached = loadLocked(domain, logs);
        if (cached.values) {
            if (const auto entry = cached.values->find(key); entry != cached.values->end())
                found = entry->second;
        }
        if (!found) {
            if (const auto entry = registration.find(key); entry != registration.end())
                found = entry->second;
        }
    }
    flush(logs);
    return found;
}

namespace {

/// Changes that report whether the domain must be stored again.
auto setting(const std::string& key, PlistValue value)
{
    // `auto&` because `Domain` is private to the store and cannot be named here. The value is
    // moved out when the function runs, so it is good for one call, and `key` must outlive that
    // call.
    return [&key, value = std::move(value)](auto& cached) mutable {
        if (!cached.values)
            cached.values = PlistDict{};
        cached.values->insert_or_assign(key, std::move(value));
        // Takes back an earlier removal; otherwise merging with the stored dictionary would drop
        // the newly set key.
        cached.removedMeanwhile.erase(key);
        return true;
    };
}

auto removing(const std::string& key)
{
    return [&key](auto& cached) {
        // Recorded even when the key is not in memory, since the stored dictionary that cannot be
        // read may hold it.
        if (cached.isUnreadable)
            cached.removedMeanwhile.insert(key);
        if (!cached.values)
            return false;
        cached.values->erase(key);
        return true;
    };
}

auto replacing(std::optional<PlistDict> values)
{
    return [values = std::move(values)](auto& cached) mutable {
        cached.values = std::move(values);
        // Earlier removals referred to the old contents and must not touch the new ones.
        cached.removedMeanwhile.clear();
        return true;
    };
}

} // namespace

void DefaultsStore::set(const std::string& domain, const std::string& key, PlistValue value)
{
    write(domain, true, setting(key, std::move(value)));
}

void DefaultsStore::remove(const std::string& domain, const std::string& key)
{
    write(domain, true, removing(key));
}

void DefaultsStore::registerDefaults(const PlistDict& values)
{
    const std::lock_guard lock(mutex);
    for (const auto& [key, value] : values)
        registration.insert_or_assign(key, value);
}

std::optional<PlistDict> DefaultsStore::persistentDomain(const std::string& domain) const
{
    if (!isValidDomainName(domain))
        return std::nullopt;
    PendingLogs logs;
    std::optional<PlistDict> values;
    {
        const std::lock_guard lock(mutex);
        values = loadLocked(domain, logs).values;
    }
    flush(logs);
    return values;
}

void DefaultsStore::setPersistentDomain(const std::string& domain, PlistDict values)
{
    write(domain, true, replacing(std::move(values)), true);
}

void DefaultsStore::removePersistentDomain(const std::string& domain)
{
    write(domain, true, replacing(std::nullopt), true);
}

void DefaultsStore::defaultsWrite(const std::string& domain, const std::string& key, PlistValue value)
{
    write(domain, false, setting(key, std::move(value)));
}

void DefaultsStore::defaultsDelete(const std::string& domain, const std::string& key)
{
    write(domain, false, removing(key));
}

void DefaultsStore::replaceDomain(const std::string& domain, std::optional<PlistDict> values)
{
    write(domain, false, replacing(std::move(values)), true);
}

void DefaultsStore::writeDomainFile(const std::string& domain, std::span<const std::uint8_t> bytes)
{
    if (!isValidDomainName(domain)) {
        log.error("Refused a write to defaults domain %{public}s: not a valid domain name", printable(domain));
        return;
    }
    std::optional<std::string> error;
    {
        const std::lock_guard lock(mutex);
        error = storage->save(domain, bytes);
        // Dropped whether or not the save succeeded, so the next read shows what the storage
        // really holds. Changes held only in memory go with the entry.
        domains.erase(domain);
    }
    if (error)
        log.error("Cannot save defaults domain %{public}s: %{public}s", printable(domain), *error);
}

std::optional<std::vector<std::uint8_t>> DefaultsStore::domainFile(const std::string& domain) const
{
    if (!isValidDomainName(domain))
        return std::nullopt;
    // Goes past the cache, so changes held only in memory do not show here. A read error looks the
    // same as nothing stored.
    const std::lock_guard lock(mutex);
    return storage->load(domain).value;
}

void DefaultsStore::reload()
{
    const std::lock_guard lock(mutex);
    domains.clear();
}

PlistDict DefaultsStore::registeredDefaults() const
{
    const std::lock_guard lock(mutex);
    return registration;
}

} // namespace quarrow
