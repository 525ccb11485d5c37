/*
 * Looks up the desktop's interface schema once, on construction, and keeps it with its settings
 * object for later reads. Without the schema `settings` stays null, and the readers answer that
 * nothing is known. Reading the values and judging them are kept apart, so `darkFrom` works on
 * plain strings.
 */
#include "host/linux/DesktopColorScheme.h"

#include <algorithm>
#include <cctype>

#include <gio/gio.h>

namespace quarrow {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

// The key is checked first because GSettings aborts the program on a key its schema lacks; older
// schemas may have no "color-scheme". A missing key reads as empty text.
std::string stringOf(GSettings* settings, GSettingsSchema* schema, const char* key)
{
    if (!g_settings_schema_has_key(schema, key))
        return {};
    gchar* value = g_settings_get_string(settings, key);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

} // namespace

struct DesktopColorScheme::Settings {
    // Takes over the caller's reference to `schema`, which must not be null.
    explicit Settings(GSettingsSchema* schema)
        : schema(schema)
        , settings(g_settings_new_full(schema, nullptr, nullptr))
    {
    }
    ~Settings()
    {
        g_object_unref(settings);
        g_settings_schema_unref(schema);
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    GSettingsSchema* schema;
    GSettings* settings;
};

DesktopColorScheme::DesktopColorScheme()
{
    // A desktop without the schema installed keeps no such settings: GSettings would abort on an unknown schema.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // TRUE also searches the parent sources, so a schema found in any of the data directories
    // counts.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, interfaceSchema, TRUE) : nullptr;
    if (!schema)
        return;
    settings = std::make_unique<Settings>(schema);
}

DesktopColorScheme::~DesktopColorScheme() = default;

std::optional<bool> DesktopColorScheme::prefersDark() const
{
    if (!settings)
        return std::nullopt;
    return darkFrom(stringOf(settings->settings, settings->schema, "color-scheme"),
        stringOf(settings->settings, settings->schema, "gtk-theme"));
}

std::string DesktopColorScheme::iconTheme() const
{
    return settings ? stringOf(settings->settings, settings->schema, "icon-theme") : std::string();
}

// An explicit scheme wins over the theme. "default" or empty text falls through to the name:
// "Yaru-Dark" is lowered to "yaru-dark" and gives true, "Adwaita" gives false, and an empty name
// gives nothing.
std::optional<bool> DesktopColorScheme::darkFrom(const std::string& colorScheme, const std::string& themeName)
{
    if (colorScheme == "prefer-dark")
        return true;
    if (colorScheme == "prefer-light")
        return false;
    std::string theme = themeName;
    // The lambda takes `unsigned char` because `std::tolower` is undefined for negative values.
    std::transform(theme.begin(), theme.end(), theme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (theme.empty())
        return std::nullopt;
    return theme.find("dark") != std::string::npos;
}

} // namespace quarrow
