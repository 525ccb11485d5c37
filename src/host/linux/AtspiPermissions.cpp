/*
 * Reads and sets one boolean property on the session bus through blocking GDBus calls, and answers
 * the permission questions from it. Reading and switching on both go through callProperties, which
 * takes the connection, makes one call and drops its reference again, so no state stays between
 * calls. A failure at any step comes back as null and ends as false.
 */
#include "host/linux/AtspiPermissions.h"

#include <gio/gio.h>

namespace quarrow {
namespace {

constexpr const char* launcherName = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* enabledProperty = "IsEnabled";
constexpr int callTimeoutMs = 500;

/// The session bus, shared with the rest of the process; null when there is none.
GDBusConnection* sessionBus()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    return bus;
}

/// Calls a method of org.freedesktop.DBus.Properties on the launcher; null when the call fails.
GVariant* callProperties(const char* method, GVariant* arguments, const GVariantType* replyType)
{
    GDBusConnection* bus = sessionBus();
    if (!bus) {
        g_variant_unref(g_variant_ref_sink(arguments));
        return nullptr;
    }
    GError* error = nullptr;
    // Without auto-start, asking never launches the service: when it is not running, the call
    // fails and isEnabled reads false.
    GVariant* reply = g_dbus_connection_call_sync(bus, launcherName, launcherPath, "org.freedesktop.DBus.Properties",
        method, arguments, replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(bus);
    return reply;
}

bool isEnabled()
{
    GVariant* reply
        = callProperties("Get", g_variant_new("(ss)", statusInterface, enabledProperty), G_VARIANT_TYPE("(v)"));
    if (!reply)
        return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The type is checked first because g_variant_get_boolean accepts only a boolean.
    const bool enabled = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    if (value)
        g_variant_unref(value);
    g_variant_unref(reply);
    return enabled;
}

} // namespace

bool AtspiPermissions::isProcessTrusted(bool)
{
    return isEnabled();
}

std::int32_t AtspiPermissions::automationPermission(const std::string&, bool)
{
    return automationStatus::granted;
}

bool AtspiPermissions::switchOnAccessibility()
{
    GVariant* reply = callProperties(
        "Set", g_variant_new("(ssv)", statusInterface, enabledProperty, g_variant_new_boolean(TRUE)), nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    // A reply to Set carries no value, so the property is read back.
    return isEnabled();
}

} // namespace quarrow
