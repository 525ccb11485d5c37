#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

namespace quarrow {

class Accessibility;
class DefaultsSystem;
class Detector;
class LogHub;
class Navigator;
class NotificationCenter;
class ObservationToken;
class Queue;
class Runtime;
struct Platform;

/** Open/Save dialogs that follow the file manager: while the "dialogsFollowFileManager" setting is on, a switch from
    the file manager straight to an application whose focused window is an Open/Save or Maya dialog moves that dialog
    to the folder of the file manager's window used last, once per switch, unless the dialog shows it already. The
    workspace's activations tell the switches.

    Main queue only; the windows are read and the dialog moved on the accessibility queue. */
class DialogFollower final {
public:
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        NotificationCenter& notifications;
        LogHub& logs;
        Workspace& workspace;
        Accessibility& accessibility;
    };
    static Ports portsOf(const Platform& platform);

    DialogFollower(Ports ports, Detector& detector, Navigator& navigator, Queue& accessibilityQueue);
    ~DialogFollower();
    DialogFollower(const DialogFollower&) = delete;
    DialogFollower& operator=(const DialogFollower&) = delete;

    /// Starts following the workspace's activations.
    void start();

private:
    void activated(std::int32_t pid);

    Ports ports;
    Detector& detector;
    Navigator& navigator;
    Queue& axQueue;
    Log log;
    /// The process in front since the latest switch.
    std::optional<std::int32_t> frontPid;
    std::unique_ptr<ObservationToken> observation;
    Lifetime lifetime;
};

} // namespace quarrow
