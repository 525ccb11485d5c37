/*
 * Reads the session's environment variables and asks the session bus to find out whether the
 * desktop is a Wayland one and what it lacks for the program. The bus helper turns each failure
 * into null, so a missing bus and a missing service look the same to the check built on it.
 * Nothing is cached: every call looks afresh, and the ones that reach the bus block the calling
 * thread.
 */
#include "host/linux/WaylandSession.h"

#include <cstdlib>

#include <gio/gio.h>

namespace quarrow::WaylandSession {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// A call on the session bus, waited for a second at most; null when it failed or there is no bus.
GVariant* callSessionBus(const char* destination, const char* path, const char* interface, const char* method,
    GVariant* parameters, const char* replyType)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_error_free(error);
        // The bus call would have consumed these floating parameters; as none is made, they are
        // sunk and dropped here.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // A reply of another type than `replyType` comes back as an error, so callers unpack without
    // checking.
    GVariant* reply = g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(bus);
    return reply;
}

/// Whether a name on the session bus has an owner, or the bus starts one on demand.
bool sessionBusOffers(const char* name)
{
    if (GVariant* reply = callSessionBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", name), "(b)")) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        if (owned)
            return true;
    }
    // A service that has not started yet has no owner, but the bus may still start it when it is
    // called.
    GVariant* reply = callSessionBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, "(as)");
    if (!reply)
        return false;
    bool found = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* each = nullptr;
    // "&s" lends strings that belong to `reply`, which therefore stays alive until the loop ends.
    while (g_variant_iter_next(names, "&s", &each))
        found = found || g_strcmp0(each, name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

} // namespace

bool isWaylandSession()
{
    // With DISPLAY unset and WAYLAND_DISPLAY "wayland-0", this is true whatever XDG_SESSION_TYPE
    // says.
    return environment("XDG_SESSION_TYPE") == "wayland"
        || (environment("DISPLAY").empty() && !environment("WAYLAND_DISPLAY").empty());
}

std::string shortfall()
{
    // Checked first because it costs no bus call.
    if (environment("DISPLAY").empty())
        return "this Wayland session runs no XWayland (DISPLAY is not set), which Quarrow draws its windows through: "
               "install XWayland (Debian's xwayland package) and sign in again";
    if (!sessionBusOffers("org.a11y.Bus"))
        return "this Wayland session has no accessibility bus, through which Quarrow reads and moves other "
               "applications' windows: install at-spi2-core and sign in again";
    return {};
}

std::optional<std::string> CommandBoundHotkeys::hold(KeyCombination, std::function<void()>)
{
    return std::string("On Wayland no program can hold a shortcut of its own: bind the command "
                       "“quarrow --show-panel” to it in your desktop’s keyboard settings.");
}

} // namespace quarrow::WaylandSession
