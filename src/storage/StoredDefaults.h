#pragma once

#include <memory>
#include <string>

#include "platform/UserDefaults.h"

namespace quarrow {

class DefaultsStore;

/** A defaults system made of views of the domains of one `DefaultsStore` (the simulated Mac's, or the program's own
    settings files on a desktop without a defaults service).

    The standard view is the domain of the bundle identifier; a suite view is the domain of its name. Views share
    the store's cache and registration domain, so a write through one is read at once through any other. The store
    must outlive this object and every suite view it hands out. */
class StoredDefaults final : public DefaultsSystem {
public:
    explicit StoredDefaults(DefaultsStore& store);
    ~StoredDefaults() override;
    StoredDefaults(const StoredDefaults&) = delete;
    StoredDefaults& operator=(const StoredDefaults&) = delete;

    UserDefaults& standard() override;
    /// Null when the store refuses `name` as a domain name (empty, ".", "..", "/" or NUL in it).
    std::shared_ptr<UserDefaults> suite(const std::string& name) override;

private:
    DefaultsStore& store;
    std::unique_ptr<UserDefaults> standardView;
};

} // namespace quarrow
