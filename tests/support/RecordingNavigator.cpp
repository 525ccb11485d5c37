/*
 * Turns each navigation call into one log line and one stored request, with a lock guarding the
 * stored list.
 */
#include "support/RecordingNavigator.h"

#include <mutex>

#include "context/Detector.h"
#include "platform/BuildSettings.h"
#include "platform/Runtime.h"
#include "values/FileURL.h"

namespace quarrow {

RecordingNavigator::RecordingNavigator(Runtime& runtime, LogHub& logs, const Detector& detector)
    : log(logs, build::bundleIdentifier, "Navigate")
    , detector(detector)
    , lock(runtime.makeLock())
{
}

RecordingNavigator::~RecordingNavigator() = default;

void RecordingNavigator::navigateToFolder(const std::string& url, const Detection::Result& target)
{
    // A URL that yields no path is logged as it stands.
    log.notice(
        "Navigate %{public}s → %{private}s", detector.description(target.context), FileURL::path(url).value_or(url));
    // Taken after logging, so the log's sinks don't run while the lock is held.
    std::lock_guard guard(*lock);
    recorded.push_back({url, std::nullopt, target});
}

void RecordingNavigator::navigateToPlace(const Place& place, const Detection::Result& target)
{
    log.notice("Navigate %{public}s → %{private}s", detector.description(target.context), place.url());
    std::lock_guard guard(*lock);
    recorded.push_back({{}, place, target});
}

std::vector<RecordingNavigator::Request> RecordingNavigator::requests() const
{
    // The returned copy is made under the lock, so later requests don't alter what the caller
    // reads.
    std::lock_guard guard(*lock);
    return recorded;
}

void RecordingNavigator::clear()
{
    std::lock_guard guard(*lock);
    recorded.clear();
}

} // namespace quarrow
