/*
 * Sends locations to the desktop's file manager as blocking calls on the session bus. `open` gets
 * the connection and passes it to `Impl`, and both public requests go through `Impl::call`,
 * differing only in the method name and the log text. A false result has already been logged.
 */
#include "host/linux/DBusFileManager.h"

#include <gio/gio.h>

#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

namespace quarrow {

class DBusFileManager::Impl {
public:
    Impl(LogHub& logs, GDBusConnection* bus)
        : logs(logs)
        , bus(bus)
    {
    }
    // Gives back the reference that `g_bus_get_sync` returned in `open`.
    ~Impl() { g_object_unref(bus); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    /// Calls one of the interface's methods that take URIs and a startup id; logs `failure` with the reason.
    bool call(const char* method, const std::vector<std::string>& urls, const char* failure)
    {
        // The bus carries UTF-8 only; a URL percent-encodes every other byte of a name.
        for (const auto& url : urls)
            if (!isValidUtf8(url)) {
                Log(logs, build::bundleIdentifier, "Desktop")
                    .error("A location that is not UTF-8 cannot be sent to the file manager; nothing sent | "
                           "%{private}s",
                        url);
                // One bad URL stops the whole request, so the file manager does not get part of a
                // list.
                return false;
            }
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& url : urls)
            g_variant_builder_add(&uris, "s", url.c_str());
        GError* error = nullptr;
        // Blocks the calling thread until the answer or the time-out. Building the "(ass)"
        // arguments uses up `uris`, so the builder needs no clearing on either path.
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", method, g_variant_new("(ass)", &uris, ""),
            nullptr, G_DBUS_CALL_FLAGS_NONE, replyTimeoutMs, nullptr, &error);
        if (!reply) {
            Log(logs, build::bundleIdentifier, "Desktop")
                .error(failure, std::string(error ? error->message : "no answer"));
            // `failure` must hold exactly one string placeholder, which the reason fills.
            if (error)
                g_error_free(error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    LogHub& logs;
    GDBusConnection* bus;
};

std::unique_ptr<DBusFileManager> DBusFileManager::open(LogHub& logs)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        Log(logs, build::bundleIdentifier, "Desktop")
            .error("No session bus: %{public}s", std::string(error ? error->message : "?"));
        if (error)
            g_error_free(error);
        return nullptr;
    }
    // The constructor is private, so `std::make_unique` cannot reach it.
    return std::unique_ptr<DBusFileManager>(new DBusFileManager(std::make_unique<Impl>(logs, bus)));
}

DBusFileManager::DBusFileManager(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

// Defined here because destroying the `unique_ptr` needs the complete `Impl`.
DBusFileManager::~DBusFileManager() = default;

bool DBusFileManager::showFolders(const std::vector<std::string>& folderURLs)
{
    return impl->call("ShowFolders", folderURLs, "The file manager did not show the folders: %{public}s");
}

bool DBusFileManager::showItems(const std::vector<std::string>& fileURLs)
{
    return impl->call("ShowItems", fileURLs, "The file manager did not show the files: %{public}s");
}

} // namespace quarrow
