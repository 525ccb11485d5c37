#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navigation/Navigator.h"
#include "platform/Log.h"

namespace quarrow {

class Detector;
class Lock;
class Runtime;

/** A navigator that moves nothing: it logs each request (category "Navigate", default level, the target's context
    in the detector's words) and keeps it for a test or scenario to read. Safe to call from any queue. */
class RecordingNavigator final : public Navigator {
public:
    /// One request, in the order they came.
    struct Request {
        /// The folder's URL; empty for a place.
        std::string url;
        std::optional<Place> place;
        Detection::Result target;
    };

    /// The detector must outlive the navigator.
    RecordingNavigator(Runtime& runtime, LogHub& logs, const Detector& detector);
    ~RecordingNavigator() override;
    RecordingNavigator(const RecordingNavigator&) = delete;
    RecordingNavigator& operator=(const RecordingNavigator&) = delete;

    void navigateToFolder(const std::string& url, const Detection::Result& target) override;
    void navigateToPlace(const Place& place, const Detection::Result& target) override;

    std::vector<Request> requests() const;
    void clear();

private:
    Log log;
    const Detector& detector;
    std::unique_ptr<Lock> lock;
    std::vector<Request> recorded;
};

} // namespace quarrow
