#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

// The smallest stand-ins for a few ports, for unit tests, benchmarks and fuzz targets that measure or probe one
// component alone. Header-only, so targets that link only the core can use them.
namespace quarrow::test {

/// One defaults domain in memory, also serving as the whole defaults system. No registration domain, no suites,
/// no persistent domains; posts nothing.
class DictDefaults final : public UserDefaults, public DefaultsSystem {
public:
    std::optional<PlistValue> object(const std::string& key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void set(const std::string& key, PlistValue value) override { values[key] = std::move(value); }
    void remove(const std::string& key) override { values.erase(key); }
    void registerDefaults(const PlistDict&) override { }
    std::optional<PlistDict> persistentDomain(const std::string&) const override { return std::nullopt; }
    void setPersistentDomain(const PlistDict&, const std::string&) override { }
    void removePersistentDomain(const std::string&) override { }
    UserDefaults& standard() override { return *this; }
    std::shared_ptr<UserDefaults> suite(const std::string&) override { return nullptr; }

private:
    PlistDict values;
};

/// A notification center that delivers nothing.
class SilentNotifications final : public NotificationCenter {
public:
    std::unique_ptr<ObservationToken> observe(std::string, Queue*, std::function<void(const Notification&)>) override
    {
        return std::make_unique<ObservationToken>();
    }
    void post(const Notification&) override { }
};

/// A queue that drops every task.
class DroppingQueue final : public Queue {
public:
    const std::string& label() const override { return name; }
    void async(std::function<void()>) override { }
    void asyncAfter(Duration, std::function<void()>) override { }

private:
    std::string name = "main";
};

/** The accessibility grant of a Linux session: one switch for every application, which the program may turn on
    (when `acceptsSwitch`); automation is always granted. Counts the requests to switch it on. */
class SessionSwitch final : public PrivacyPermissions {
public:
    bool isProcessTrusted(bool) override { return isOn; }
    std::int32_t automationPermission(const std::string&, bool) override { return automationStatus::granted; }
    AccessibilityGrant accessibilityGrant() const override { return AccessibilityGrant::sessionSwitch; }
    bool switchOnAccessibility() override
    {
        ++switchCount;
        isOn = isOn || acceptsSwitch;
        return isOn;
    }

    bool isOn = false;
    bool acceptsSwitch = true;
    int switchCount = 0;
};

} // namespace quarrow::test
