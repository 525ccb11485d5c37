#include "favorites/ConfigStore.h"

#include <algorithm>
#include <utility>

#include "favorites/ConfigBackups.h"
#include "favorites/Favorites.h"
#include "favorites/StarterSets.h"
#include "platform/BuildSettings.h"
#include "platform/Files.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "settings/AppSettings.h"

namespace quarrow {
namespace {

constexpr const char* unusableFileMessage = "Config file isn't valid JSON; using the local copy until it's fixed";
constexpr const char* writeFailedFormat = "Couldn't write the config file: %{public}s";
constexpr const char* droppedEntryFormat = "Config file entry can't be read; it is left out: %{public}s";
/// What a file with unreadable entries is kept as, beside it, before a save rewrites it without them.
constexpr const char* keptCopySuffix = ".unreadable-entries";
/// How many such copies are kept beside one file; the first one stays when more would be needed.
constexpr int maxKeptCopies = 9;
/// After an access failed to write the file, how long later accesses leave it alone; saves always try.
constexpr Duration retryInterval = std::chrono::seconds(30);

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Whether `value` is an array of dictionaries whose every value is a text.
bool isArrayOfTextDictionaries(const PlistValue& value)
{
    if (!Favorites::isArrayOfDictionaries(value))
        return false;
    for (const auto& element : *value.asArray())
        for (const auto& [key, text] : *element.asDict())
            if (!text.isString())
                return false;
    return true;
}

bool isArrayOfTexts(const PlistValue& value)
{
    const auto* array = value.asArray();
    return array && std::all_of(array->begin(), array->end(), [](const PlistValue& v) { return v.isString(); });
}

/// Sets a flag for the length of a scope, even when the scope is left by an exception.
class Raised final {
public:
    explicit Raised(bool& flag)
        : flag(flag)
    {
        flag = true;
    }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag;
};

} // namespace

namespace Favorites {

std::string description(ImportError error, const Localizer& localizer)
{
    switch (error) {
    case ImportError::unreadable:
        break;
    }
    return localizer.text("This file doesn\u2019t contain Quarrow favorites.");
}

} // namespace Favorites

ConfigStore::ConfigStore(Ports ports)
    : ports(ports)
    , log(ports.logs, build::bundleIdentifier, "Favorites")
{
}

ConfigStore::~ConfigStore() = default;

void ConfigStore::start()
{
    (void)tree();
    observation = ports.notifications.observe(
        userDefaultsDidChange, &ports.mainQueue, lifetime.guard([this](const Notification&) { defaultsChanged(); }));
}

FavoriteTree ConfigStore::tree() const
{
    auto current = load();
    // Told after the read returns: the caller may be in the middle of something the observers would disturb.
    if (hasUntoldChange && !isTellQueued) {
        isTellQueued = true;
        ports.mainQueue.async(lifetime.guard([this] {
            isTellQueued = false;
            tellChanges();
        }));
    }
    return current;
}

void ConfigStore::save(FavoriteTree tree)
{
    (void)write(std::move(tree));
    tellChanges();
}

std::unique_ptr<ObservationToken> ConfigStore::observeChanges(std::function<void()> observer)
{
    return observers.add(std::move(observer));
}

void ConfigStore::becomeCurrent(FavoriteTree tree) const
{
    if (cachedTree && !(*cachedTree == tree))
        hasUntoldChange = true;
    cachedTree = std::move(tree);
    isCacheStale = false;
}

void ConfigStore::tellChanges() const
{
    if (std::exchange(hasUntoldChange, false))
        observers.notify();
}

std::string ConfigStore::configURL() const
{
    const auto stored = ports.defaults.standard().string(AppSettings::favoritesFile);
    if (stored && stored->starts_with('/'))
        return Favorites::normalizedPath(*stored);
    return defaultConfigURL();
}

std::string ConfigStore::defaultConfigURL() const
{
    return Favorites::normalizedPath(ports.system.programFilesDirectory() + "/config.json");
}

std::string ConfigStore::legacyConfigURL() const
{
    return parentOf(defaultConfigURL()) + "/favorites.json";
}

PlistDict ConfigStore::currentSettings() const
{
    const auto& defaults = ports.defaults.standard();
    PlistDict settings;
    for (const auto& setting : Favorites::settingsKeys()) {
        auto stored = defaults.object(setting.key);
        settings.emplace(setting.key, stored ? std::move(*stored) : setting.defaultValue);
    }
    return settings;
}

Favorites::EncodedConfig ConfigStore::configData(const FavoriteTree& tree) const
{
    settingsSnapshot = currentSettings();
    auto encoded = Favorites::encodeConfig(tree, settingsSnapshot);
    if (encoded)
        return encoded;
    // A setting JSON cannot carry (data, a date, a number that is not finite) must not keep every save from
    // reaching the file: the file gets that setting's default, and the defaults keep what they hold.
    auto writable = settingsSnapshot;
    for (const auto& setting : Favorites::settingsKeys()) {
        auto& value = writable.at(setting.key);
        if (Favorites::encodeConfig({}, {{setting.key, value}}))
            continue;
        value = setting.defaultValue;
        if (unwritableSettings.insert(setting.key).second)
            log.error("Setting %{public}s holds a value the config file can't carry; the file gets its default",
                std::string(setting.key));
    }
    return Favorites::encodeConfig(tree, writable);
}

FavoriteTree ConfigStore::load(const std::set<std::string>& localKeys) const
{
    const auto file = configURL();
    const bool isDefaultLocation = file == defaultConfigURL();
    if (isDefaultLocation && !ports.files.exists(file) && ports.files.exists(legacyConfigURL()))
        (void)ports.files.move(legacyConfigURL(), file);

    const auto stamp = stampOf(file);
    const auto& date = stamp.date;
    if (cachedTree && !isCacheStale && stamp == cachedStamp) {
        // A file that could not be created is tried again as soon as its folder can hold it.
        if (!date && unsavedFlag() && (isDefaultLocation || ports.files.isDirectory(parentOf(file))))
            retryWrite(*cachedTree);
        return *cachedTree;
    }

    if (date && unsavedFlag()) {
        if (isRetryHeld && cachedTree && !isCacheStale)
            return *cachedTree;
        auto local = localTree();
        retryWrite(local);
        return local;
    }

    if (date) {
        const auto bytes = ports.files.read(file);
        if (bytes) {
            if (auto parsed = Favorites::parseConfig(*bytes.value, ports.uuids, ports.localizer)) {
                if (!parsed->droppedEntries.empty())
                    keepUnreadableEntries(file, *bytes.value, parsed->droppedEntries);
                becomeCurrent(parsed->tree);
                cachedStamp = stamp;
                ports.defaults.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries(parsed->tree));
                if (parsed->hasSettings)
                    takeSettings(parsed->settings, localKeys);
                else
                    write(parsed->tree);
                return std::move(parsed->tree);
            }
        }
        log.error(unusableFileMessage);
    }

    auto local = localTree();
    becomeCurrent(local);
    cachedStamp = stamp;
    if (date) {
        // A broken file is only replaced by an edit or a change of a mirrored setting, never by unrelated
        // defaults traffic.
        settingsSnapshot = currentSettings();
    } else if (isDefaultLocation || ports.files.isDirectory(parentOf(file))) {
        write(local);
    }
    return local;
}

void ConfigStore::keepUnreadableEntries(
    const std::string& file, const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& dropped) const
{
    for (const auto& entry : dropped)
        log.error(droppedEntryFormat, entry);
    for (int n = 1; n <= maxKeptCopies; ++n) {
        const auto copy = file + keptCopySuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (ports.files.exists(copy)) {
            if (const auto held = ports.files.read(copy); held && *held.value == bytes)
                return;
            continue;
        }
        if (const auto written = ports.files.writeAtomically(copy, bytes))
            log.notice("Kept the config file as it was at %{private}s", copy);
        else
            log.error("Couldn't keep the config file as it was: %{public}s", *written.error);
        return;
    }
    log.error("Couldn't keep the config file as it was: %{public}d copies are already kept beside it", maxKeptCopies);
}

ConfigStore::FileStamp ConfigStore::stampOf(const std::string& file) const
{
    auto date = ports.files.modificationDate(file);
    return {date, date ? ports.files.fileSize(file) : std::nullopt};
}

std::optional<std::string> ConfigStore::write(FavoriteTree newTree, bool isTrial) const
{
    Raised saving(isSaving);
    becomeCurrent(std::move(newTree));
    const auto& tree = *cachedTree;
    auto& defaults = ports.defaults.standard();
    defaults.set(AppSettings::favoriteTree, Favorites::encodeEntries(tree));
    removeIfPresent(AppSettings::favoriteFolders);
    removeIfPresent(AppSettings::favorites);

    const auto file = configURL();
    std::optional<std::string> error;
    if (file == defaultConfigURL())
        error = ports.files.createDirectories(parentOf(file)).error;
    // A link is written through, so the file it leads to (in a synced folder, say) gets the change.
    const auto target = Favorites::linkTarget(ports.files, file);
    if (!error && !target)
        error = "it is a symbolic link that leads round in a circle";
    if (!error) {
        const auto data = configData(tree);
        if (!data)
            error = data.error;
        else if (const auto kept = Favorites::keepCurrentVersion(ports.files, *target, &data.bytes); !kept)
            error = "the file as it was couldn't be kept in Backups (" + *kept.error + "), so it was left as it is";
        else
            error = ports.files.writeAtomically(*target, data.bytes).error;
    }

    if (!error) {
        cachedStamp = stampOf(file);
        isFailureAnnounced = false;
        removeIfPresent(AppSettings::favoritesFileUnsaved);
    } else {
        log.error(writeFailedFormat, *error);
        cachedStamp = FileStamp{};
        if (!unsavedFlag())
            defaults.set(AppSettings::favoritesFileUnsaved, true);
        if (!isTrial && !isFailureAnnounced) {
            isFailureAnnounced = true;
            ports.notifications.post(Notification{saveDidFailNotification, {{reasonKey, PlistValue(*error)}}});
        }
    }
    return error;
}

void ConfigStore::retryWrite(FavoriteTree tree) const
{
    if (isRetryHeld)
        return;
    write(std::move(tree));
    if (!unsavedFlag())
        return;
    isRetryHeld = true;
    ports.mainQueue.asyncAfter(retryInterval, lifetime.guard([this] { isRetryHeld = false; }));
}

void ConfigStore::takeSettings(const PlistDict& fileSettings, const std::set<std::string>& localKeys) const
{
    auto merged = currentSettings();
    PlistDict taken;
    for (const auto& setting : Favorites::settingsKeys()) {
        const auto found = fileSettings.find(setting.key);
        if (found == fileSettings.end() || localKeys.contains(setting.key))
            continue;
        merged[setting.key] = found->second;
        taken.emplace(setting.key, found->second);
    }
    settingsSnapshot = std::move(merged);
    if (taken.empty())
        return;
    // Until these values reach the defaults, the snapshot is ahead of them: change notifications already queued
    // would see a difference and write the old values back into the file. They are left to the task below, which
    // saves only when a setting changed in the meantime.
    ++pendingFileSettings;
    // A key the user changes before then keeps the user's value.
    ports.mainQueue.async(lifetime.guard([this, taken = std::move(taken), before = currentSettings()] {
        auto& standard = ports.defaults.standard();
        const auto current = currentSettings();
        for (const auto& [key, value] : taken) {
            if (!(current.at(key) == before.at(key)))
                continue;
            const auto stored = standard.object(key);
            if (!stored || !(*stored == value))
                standard.set(key, value);
        }
        if (--pendingFileSettings == 0 && observation)
            defaultsChanged();
    }));
}

void ConfigStore::defaultsChanged() const
{
    if (isSaving || pendingFileSettings > 0)
        return;
    auto settings = currentSettings();
    if (settings == settingsSnapshot)
        return;
    // The keys the user just changed win over the file, even when another computer edited it since the last read.
    std::set<std::string> changed;
    for (const auto& [key, value] : settings)
        if (const auto before = settingsSnapshot.find(key);
            before == settingsSnapshot.end() || !(before->second == value))
            changed.insert(key);
    settingsSnapshot = std::move(settings);
    write(load(changed));
    tellChanges();
}

bool ConfigStore::unsavedFlag() const
{
    const auto value = ports.defaults.standard().object(AppSettings::favoritesFileUnsaved);
    return value && value->asBool() && *value->asBool();
}

void ConfigStore::removeIfPresent(const char* key) const
{
    auto& defaults = ports.defaults.standard();
    if (defaults.object(key))
        defaults.remove(key);
}

FavoriteTree ConfigStore::localTree() const
{
    auto& defaults = ports.defaults.standard();
    if (const auto stored = defaults.object(AppSettings::favoriteTree))
        if (auto tree = Favorites::decodeEntries(*stored, ports.uuids, ports.localizer))
            return std::move(*tree);

    if (const auto domain = defaults.persistentDomain(build::predecessorDefaultsDomain)) {
        const auto found = domain->find(AppSettings::favoriteTree);
        if (found != domain->end())
            if (auto tree = Favorites::decodeEntries(found->second, ports.uuids, ports.localizer)) {
                defaults.set(AppSettings::favoriteTree, found->second);
                return std::move(*tree);
            }
    }

    FavoriteTree migrated;
    auto newFolder = [&](std::string path, std::optional<std::string> name) {
        migrated.push_back(FavoriteEntry::folder(
            {ports.uuids.randomUuid().text(), std::move(path), std::move(name), std::nullopt, std::nullopt}));
    };
    const auto folders = defaults.object(AppSettings::favoriteFolders);
    const auto paths = defaults.object(AppSettings::favorites);
    if (folders && isArrayOfTextDictionaries(*folders)) {
        for (const auto& element : *folders->asArray()) {
            const auto& object = *element.asDict();
            const auto path = object.find("path");
            if (path == object.end())
                continue;
            const auto name = object.find("name");
            newFolder(*path->second.asString(),
                name == object.end() ? std::nullopt : std::optional<std::string>(*name->second.asString()));
        }
    } else if (paths && isArrayOfTexts(*paths)) {
        for (const auto& path : *paths->asArray())
            newFolder(*path.asString(), std::nullopt);
    } else {
        migrated = Favorites::basicSet(ports.system, ports.knownFolders, ports.uuids, ports.localizer);
    }
    defaults.set(AppSettings::favoriteTree, Favorites::encodeEntries(migrated));
    removeIfPresent(AppSettings::favoriteFolders);
    removeIfPresent(AppSettings::favorites);
    return migrated;
}

Favorites::ImportResult ConfigStore::importFavorites(std::span<const std::uint8_t> bytes, bool replace)
{
    auto entries = Favorites::importableEntries(bytes, ports.uuids, ports.localizer);
    if (!entries)
        return Favorites::ImportResult::failed(Favorites::ImportError::unreadable);
    auto merged = Favorites::mergeImported(
        replace ? FavoriteTree{} : tree(), std::move(*entries), replace, ports.system.homeDirectory(), ports.uuids);
    // A file with no folder the program can use holds no favorites, even when its entries decode.
    if (merged.usable == 0)
        return Favorites::ImportResult::failed(Favorites::ImportError::unreadable);
    // Adding what is all there already changes nothing, not even the file.
    if (replace || merged.added > 0)
        save(std::move(merged.tree));
    return Favorites::ImportResult::of(merged.added);
}

FileResult ConfigStore::switchConfigFile(const std::string& path, bool keep)
{
    auto current = tree();
    auto& defaults = ports.defaults.standard();
    const auto previous = defaults.object(AppSettings::favoritesFile);
    defaults.set(AppSettings::favoritesFile, path);
    isCacheStale = true;
    cachedStamp = FileStamp{};
    if (keep) {
        // The flag spoke of the old file; the user chose the content of the new one.
        isFailureAnnounced = false;
        removeIfPresent(AppSettings::favoritesFileUnsaved);
    } else if (auto error = write(current, true)) {
        // Nothing was moved: the favorites stay with the file they came from.
        if (previous)
            defaults.set(AppSettings::favoritesFile, *previous);
        else
            defaults.remove(AppSettings::favoritesFile);
        isCacheStale = true;
        cachedStamp = FileStamp{};
        (void)write(std::move(current));
        tellChanges();
        return FileResult::failed(std::move(*error));
    }
    (void)tree();
    tellChanges();
    return FileResult::success();
}

FileResult ConfigStore::restoreVersion(const std::vector<std::uint8_t>& bytes)
{
    const auto file = configURL();
    if (file == defaultConfigURL())
        if (auto made = ports.files.createDirectories(parentOf(file)); !made)
            return made;
    const auto target = Favorites::linkTarget(ports.files, file);
    if (!target)
        return FileResult::failed("the config file is a symbolic link that leads round in a circle");
    if (auto kept = Favorites::keepCurrentVersion(ports.files, *target, &bytes); !kept)
        return kept;
    if (auto written = ports.files.writeAtomically(*target, bytes); !written)
        return written;
    log.notice("Restored an earlier version of the config file");
    // The restored file wins over the local copy, whatever the local copy still had to write.
    isFailureAnnounced = false;
    removeIfPresent(AppSettings::favoritesFileUnsaved);
    isCacheStale = true;
    cachedStamp = FileStamp{};
    (void)tree();
    tellChanges();
    return FileResult::success();
}

} // namespace quarrow
