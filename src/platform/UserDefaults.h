#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/PropertyList.h"

namespace quarrow {

/// Posted on the notification center, synchronously, after every write to any defaults domain.
inline constexpr const char* userDefaultsDidChange = "NSUserDefaultsDidChangeNotification";

/** One view of the user defaults: the standard domain of the bundle identifier, or a suite by name.

    A read looks in the view's own domain, then in the process's registration domain (which is never stored).
    Every write posts `userDefaultsDidChange` synchronously. Persistent domains of any name can be read and
    replaced whole. Safe to use from any queue. */
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<PlistValue> object(const std::string& key) const = 0;
    virtual void set(const std::string& key, PlistValue value) = 0;
    virtual void remove(const std::string& key) = 0;

    /// Values answered when a key is absent from the domain; never stored.
    virtual void registerDefaults(const PlistDict& values) = 0;

    /// The stored dictionary of a domain; absent when the domain has never been written or was removed.
    virtual std::optional<PlistDict> persistentDomain(const std::string& name) const = 0;
    virtual void setPersistentDomain(const PlistDict& values, const std::string& name) = 0;
    virtual void removePersistentDomain(const std::string& name) = 0;

    /// The text stored for `key`; absent when missing or of another type.
    std::optional<std::string> string(const std::string& key) const
    {
        auto v = object(key);
        if (v && v->isString())
            return *v->asString();
        return std::nullopt;
    }
};

/** The defaults system: the standard view and views of suites. */
class DefaultsSystem {
public:
    virtual ~DefaultsSystem() = default;
    /// The domain named by the bundle identifier.
    virtual UserDefaults& standard() = 0;
    /// A view of the suite `name`; absent when the name cannot name a suite (empty).
    virtual std::shared_ptr<UserDefaults> suite(const std::string& name) = 0;
};

} // namespace quarrow
