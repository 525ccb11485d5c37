/*
 * Forwards each UserDefaults call to one DefaultsStore, adding the view's own domain name when a
 * single key is read, written or removed. A view keeps no values, just a reference to the store
 * and a name, so two views of one domain can't disagree. The standard view is built once with the
 * object, while each request for a suite makes a new view.
 */
#include "storage/StoredDefaults.h"

#include "platform/BuildSettings.h"
#include "storage/DefaultsStore.h"

namespace quarrow {

namespace {

/// One domain of the store seen through the UserDefaults port.
class DomainView final : public UserDefaults {
public:
    DomainView(DefaultsStore& store, std::string domain)
        : store(store)
        , domain(std::move(domain))
    {
    }

    std::optional<PlistValue> object(const std::string& key) const override { return store.object(domain, key); }
    void set(const std::string& key, PlistValue value) override { store.set(domain, key, std::move(value)); }
    void remove(const std::string& key) override { store.remove(domain, key); }
    // Takes no domain: values registered through one view go to the store as a whole.
    void registerDefaults(const PlistDict& values) override { store.registerDefaults(values); }
    std::optional<PlistDict> persistentDomain(const std::string& name) const override
    {
        return store.persistentDomain(name);
    }
    void setPersistentDomain(const PlistDict& values, const std::string& name) override
    {
        store.setPersistentDomain(name, values);
    }
    void removePersistentDomain(const std::string& name) override { store.removePersistentDomain(name); }

private:
    DefaultsStore& store;
    std::string domain;
};

} // namespace

StoredDefaults::StoredDefaults(DefaultsStore& store)
    : store(store)
    , standardView(std::make_unique<DomainView>(store, build::bundleIdentifier))
{
}

StoredDefaults::~StoredDefaults() = default;

UserDefaults& StoredDefaults::standard()
{
    return *standardView;
}

std::shared_ptr<UserDefaults> StoredDefaults::suite(const std::string& name)
{
    // Checked before a view exists, because DomainView takes its name as given.
    if (!DefaultsStore::isValidDomainName(name))
        return nullptr;
    return std::make_shared<DomainView>(store, name);
}

} // namespace quarrow
