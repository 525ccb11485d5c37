/*
 * Activates a named action of another program's GTK window over the session bus. The window's X11
 * properties give the bus name and object path; `Describe` then confirms that the action is
 * enabled and takes a string, and only after that is `Activate` sent. Both calls block the calling
 * thread, so one activation can wait for two time-outs.
 */
#include "host/linux/GtkWindowActions.h"

#include <gio/gio.h>

#include "host/linux/X11Connection.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

namespace quarrow {
namespace {

constexpr const char* actionsInterface = "org.gtk.Actions";

/// The message of a GLib error, which it frees.
std::string takeMessage(GError* error)
{
    std::string message = error ? error->message : "no answer";
    if (error)
        g_error_free(error);
    return message;
}

} // namespace

class GtkWindowActions::Impl {
public:
    Impl(X11Connection& x11, LogHub& logs, GDBusConnection* bus)
        : x11(x11)
        , logs(logs)
        , bus(bus)
    {
    }
    // Gives back the connection reference obtained in `open`.
    ~Impl() { g_object_unref(bus); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Log log() const { return Log(logs, build::bundleIdentifier, "Desktop"); }

    /// Whether the object's action `name` is enabled and takes exactly one string.
    bool takesString(const std::string& owner, const std::string& path, const std::string& name)
    {
        GError* error = nullptr;
        // The expected reply type makes GLib report an error for an answer of another shape, so
        // the unpacking below can rely on it.
        GVariant* reply = g_dbus_connection_call_sync(bus, owner.c_str(), path.c_str(), actionsInterface, "Describe",
            g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("((bgav))"), G_DBUS_CALL_FLAGS_NONE, replyTimeoutMs,
            nullptr, &error);
        if (!reply) {
            log().info("The window offers no action %{public}s: %{public}s", name, takeMessage(error));
            return false;
        }
        gboolean isEnabled = FALSE;
        const char* signature = nullptr;
        // The "&" borrows the signature from `reply` without copying it, so `reply` must live
        // until the last use of `signature`.
        g_variant_get(reply, "((b&gav))", &isEnabled, &signature, nullptr);
        // The signature must be exactly "s": an action without a parameter has an empty one and is
        // turned down, as is one that takes "as".
        const bool takes = isEnabled && g_strcmp0(signature, "s") == 0;
        if (!takes)
            log().info("The window's action %{public}s is disabled or takes no string (%{public}s)", name,
                std::string(signature ? signature : ""));
        g_variant_unref(reply);
        return takes;
    }

    X11Connection& x11;
    LogHub& logs;
    GDBusConnection* bus;
};

std::unique_ptr<GtkWindowActions> GtkWindowActions::open(X11Connection& x11, LogHub& logs)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        // `takeMessage` also frees the error, so nothing is left to release here.
        Log(logs, build::bundleIdentifier, "Desktop").error("No session bus: %{public}s", takeMessage(error));
        return nullptr;
    }
    return std::unique_ptr<GtkWindowActions>(new GtkWindowActions(std::make_unique<Impl>(x11, logs, bus)));
}

GtkWindowActions::GtkWindowActions(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

GtkWindowActions::~GtkWindowActions() = default;

WindowActions::Outcome GtkWindowActions::activate(
    std::uint32_t window, const std::string& name, const std::string& parameter)
{
    // What the window says of itself is checked before it addresses anything on the bus.
    auto owner = impl->x11.text(window, "_GTK_UNIQUE_BUS_NAME");
    auto path = impl->x11.text(window, "_GTK_WINDOW_OBJECT_PATH");
    // Only a unique name such as ":1.42" is accepted, not a well-known one such as
    // "org.example.App". Missing properties count as an action not offered, and the calls below
    // need a valid name and path.
    if (!owner || !path || !g_dbus_is_unique_name(owner->c_str()) || !g_variant_is_object_path(path->c_str()))
        return Outcome::notOffered;
    // The bus carries UTF-8 only.
    if (!isValidUtf8(name) || !isValidUtf8(parameter)) {
        // A name that is itself not UTF-8 is logged as "?".
        impl->log().error("The window's action %{public}s cannot be sent text that is not UTF-8 | %{private}s",
            isValidUtf8(name) ? name : std::string("?"), parameter);
        return Outcome::notOffered;
    }
    // Checked on each activation, because an action can be enabled or disabled between two calls.
    if (!impl->takesString(*owner, *path, name))
        return Outcome::notOffered;

    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("av"));
    // `Activate` takes its parameter as an array of variants, here with the one string as its
    // single element.
    g_variant_builder_add(&arguments, "v", g_variant_new_string(parameter.c_str()));
    GError* error = nullptr;
    // The null for "a{sv}" stands for an empty dictionary of platform data. Building the message
    // uses up `arguments`.
    GVariant* reply = g_dbus_connection_call_sync(impl->bus, owner->c_str(), path->c_str(), actionsInterface,
        "Activate", g_variant_new("(sava{sv})", name.c_str(), &arguments, nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE,
        replyTimeoutMs, nullptr, &error);
    // `failed` is returned only once the request was sent. After a time-out the window may still
    // carry the action out, so a repeat could run it twice.
    if (!reply) {
        impl->log().error("The window did not carry out %{public}s: %{public}s", name, takeMessage(error));
        return Outcome::failed;
    }
    g_variant_unref(reply);
    // Says that the window answered the call; the reply's content is not examined.
    return Outcome::activated;
}

} // namespace quarrow
