#include "host/linux/DBusFileManager.h"

#include <gio/gio.h>

#include "platform/BuildSettings.h"
#include "platform/Log.h"

namespace quarrow {

class DBusFileManager::Impl {
public:
    Impl(LogHub& logs, GDBusConnection* bus)
        : logs(logs)
        , bus(bus)
    {
    }
    ~Impl() { g_object_unref(bus); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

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
    return std::unique_ptr<DBusFileManager>(new DBusFileManager(std::make_unique<Impl>(logs, bus)));
}

DBusFileManager::DBusFileManager(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

DBusFileManager::~DBusFileManager() = default;

bool DBusFileManager::showFolders(const std::vector<std::string>& folderURLs)
{
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& url : folderURLs)
        g_variant_builder_add(&uris, "s", url.c_str());
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(impl->bus, "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowFolders",
        g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, replyTimeoutMs, nullptr, &error);
    if (!reply) {
        Log(impl->logs, build::bundleIdentifier, "Desktop")
            .error("The file manager did not show the folders: %{public}s",
                std::string(error ? error->message : "no answer"));
        if (error)
            g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace quarrow
