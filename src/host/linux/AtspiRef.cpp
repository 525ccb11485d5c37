/*
 * Gives each handle a text key, built once on construction, on which equality and hashing rest, so
 * comparing handles sends no message on the bus.
 */
#include "host/linux/AtspiRef.h"

#include <functional>
#include <utility>

namespace quarrow {

AtspiRef::AtspiRef(
    std::shared_ptr<std::recursive_mutex> lock, AtspiAccessible* accessible, std::int32_t pid, bool isSystemWide)
    : lock(std::move(lock))
    , accessible(accessible)
    , processId(pid)
    , isSystemWide(isSystemWide)
{
    if (accessible) {
        auto* object = ATSPI_OBJECT(accessible);
        // For example ":1.42", a newline, then the object path. Neither part can contain a
        // newline, so two different pairs never give the same key.
        key = std::string(object->app && object->app->bus_name ? object->app->bus_name : "") + '\n'
            + (object->path ? object->path : "");
    } else {
        key = isSystemWide ? std::string("system-wide") : "application " + std::to_string(pid);
    }
}

AtspiRef::~AtspiRef()
{
    if (accessible) {
        // The guard ends before the members are destroyed, so the mutex still exists when it is
        // unlocked.
        std::lock_guard guard(*lock);
        g_object_unref(accessible);
    }
}

const AtspiRef* AtspiRef::of(const AXElement& element)
{
    return dynamic_cast<const AtspiRef*>(element.ref());
}

bool AtspiRef::isSame(const AXElementRef& other) const
{
    auto* ref = dynamic_cast<const AtspiRef*>(&other);
    return ref && ref->key == key;
}

std::size_t AtspiRef::hashValue() const
{
    return std::hash<std::string>{}(key);
}

} // namespace quarrow
