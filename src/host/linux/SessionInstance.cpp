#include "host/linux/SessionInstance.h"

#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <gio/gio.h>

#include "platform/Runtime.h"

namespace quarrow {
namespace {

/// The bus's answers to RequestName: the name is this connection's now, or was already.
constexpr guint32 primaryOwner = 1;
constexpr guint32 alreadyOwner = 4;
/// RequestName's flag for failing at once rather than waiting in line for the name.
constexpr guint32 doNotQueue = 4;
/// How often the name is asked for again when its owner ends while it is being asked.
constexpr int attempts = 3;

/// The methods of the program's interface, one a request.
constexpr std::pair<SessionInstance::Request, std::string_view> methods[] = {
    {SessionInstance::Request::reopen, "Reopen"},
    {SessionInstance::Request::showSettings, "ShowSettings"},
    {SessionInstance::Request::showPanel, "ShowPanel"},
};

const char* methodOf(SessionInstance::Request request)
{
    for (const auto& [each, method] : methods)
        if (each == request)
            return method.data();
    return "Reopen";
}

/// Whether a call failed because no process owns the name it went to.
bool isUnowned(GError* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

std::string messageOf(GError* error)
{
    if (!error)
        return "no answer";
    g_dbus_error_strip_remote_error(error);
    std::string message = error->message;
    g_error_free(error);
    return message;
}

/// What the running program and the bus's worker thread share: the requests that came and where they go.
class Requests final : public std::enable_shared_from_this<Requests> {
public:
    Requests(std::string name, std::string path)
        : name(std::move(name))
        , path(std::move(path))
    {
    }

    /// Passes `request` on to the handler's queue, or keeps it until there is one. Any thread.
    void take(SessionInstance::Request request)
    {
        const std::lock_guard lock(guard);
        if (!isServed)
            pending.push_back(request);
        else if (queue)
            post(request);
    }

    void serve(Queue& to, std::function<void(SessionInstance::Request)> handle)
    {
        const std::lock_guard lock(guard);
        queue = &to;
        handler = std::move(handle);
        isServed = true;
        for (const auto request : pending)
            post(request);
        pending.clear();
    }

    /// No request is handled from now on, those on their way to the queue included. On the handler's queue.
    void end()
    {
        const std::lock_guard lock(guard);
        queue = nullptr;
        handler = nullptr;
        isServed = true;
    }

    const std::string name;
    const std::string path;

private:
    void post(SessionInstance::Request request)
    {
        queue->async([self = shared_from_this(), request] {
            std::function<void(SessionInstance::Request)> handle;
            {
                const std::lock_guard lock(self->guard);
                handle = self->handler;
            }
            if (handle)
                handle(request);
        });
    }

    std::mutex guard;
    Queue* queue = nullptr;
    std::function<void(SessionInstance::Request)> handler;
    std::vector<SessionInstance::Request> pending;
    bool isServed = false;
};

/** Runs on the bus's worker thread for every message: answers the program's own methods there and then, hands their
    requests on, and lets everything else through (the bus library answers calls to objects it does not know). */
GDBusMessage* filterMessage(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer data)
{
    auto& requests = **static_cast<std::shared_ptr<Requests>*>(data);
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        return message;
    const char* path = g_dbus_message_get_path(message);
    const char* interface = g_dbus_message_get_interface(message);
    const char* member = g_dbus_message_get_member(message);
    const char* signature = g_dbus_message_get_signature(message);
    if (!path || !member || requests.path != path || (interface && requests.name != interface)
        || (signature && *signature))
        return message;
    std::optional<SessionInstance::Request> request;
    for (const auto& [each, method] : methods)
        if (member == method)
            request = each;
    if (!request)
        return message;
    GDBusMessage* reply = g_dbus_message_new_method_reply(message);
    g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    g_object_unref(message);
    requests.take(*request);
    return nullptr;
}

} // namespace

class SessionInstance::Impl {
public:
    Impl(GDBusConnection* bus, std::shared_ptr<Requests> requests)
        : bus(bus)
        , requests(std::move(requests))
        , filter(g_dbus_connection_add_filter(bus, filterMessage, new std::shared_ptr<Requests>(this->requests),
              [](gpointer data) { delete static_cast<std::shared_ptr<Requests>*>(data); }))
    {
    }
    ~Impl()
    {
        requests->end();
        g_dbus_connection_remove_filter(bus, filter);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    /// The bus's answer to RequestName for the name; absent, with `reason` set, when it gave none.
    std::optional<guint32> requestName(std::string& reason)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", requests->name.c_str(), doNotQueue),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, replyTimeoutMs, nullptr, &error);
        if (!reply) {
            reason = messageOf(error);
            return std::nullopt;
        }
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        return answer;
    }

    /// Calls `method` of the name's owner: null when it answered, else the error, which the caller frees.
    GError* callOwner(const char* method)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, requests->name.c_str(), requests->path.c_str(),
            requests->name.c_str(), method, nullptr, G_VARIANT_TYPE("()"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
            replyTimeoutMs, nullptr, &error);
        if (reply)
            g_variant_unref(reply);
        return reply ? nullptr : error;
    }

    GDBusConnection* bus;
    std::shared_ptr<Requests> requests;
    guint filter;
};

std::string SessionInstance::objectPath(const std::string& name)
{
    std::string path = "/" + name;
    for (auto& c : path)
        if (c == '.')
            c = '/';
    return path;
}

SessionInstance::Claim SessionInstance::claim(const std::string& name, Request request)
{
    using Outcome = Claim::Outcome;
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address)
        return {Outcome::noBus, nullptr, messageOf(error)};
    // A connection of its own, so the name lives exactly as long as the instance.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address,
        GDBusConnectionFlags(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus)
        return {Outcome::noBus, nullptr, messageOf(error)};
    // The filter is in place before the name is, so no request of a later start is missed.
    auto impl = std::make_unique<Impl>(bus, std::make_shared<Requests>(name, objectPath(name)));

    std::string reason;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const auto answer = impl->requestName(reason);
        if (!answer)
            return {Outcome::noBus, nullptr, "the session bus gave no answer for " + name + ": " + reason};
        if (*answer == primaryOwner || *answer == alreadyOwner)
            return {Outcome::owned, std::unique_ptr<SessionInstance>(new SessionInstance(std::move(impl))), {}};
        GError* failed = impl->callOwner(methodOf(request));
        if (!failed)
            return {Outcome::handedOver, nullptr, {}};
        // The owner ended between the two calls: the name is free again.
        const bool ownerGone = isUnowned(failed);
        reason = messageOf(failed);
        if (!ownerGone)
            break;
    }
    return {Outcome::failed, nullptr, reason};
}

SessionInstance::Asked SessionInstance::ask(const std::string& name, Request request, std::string& reason)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        reason = "no session bus: " + messageOf(error);
        return Asked::failed;
    }
    const std::string path = objectPath(name);
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), name.c_str(), methodOf(request),
        nullptr, G_VARIANT_TYPE("()"), G_DBUS_CALL_FLAGS_NO_AUTO_START, replyTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (reply) {
        g_variant_unref(reply);
        return Asked::answered;
    }
    const bool unowned = isUnowned(error);
    reason = messageOf(error);
    return unowned ? Asked::notRunning : Asked::failed;
}

SessionInstance::SessionInstance(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

SessionInstance::~SessionInstance() = default;

void SessionInstance::serve(Queue& queue, std::function<void(Request)> handler)
{
    impl->requests->serve(queue, std::move(handler));
}

} // namespace quarrow
