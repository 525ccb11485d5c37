#pragma once

#include <cstdint>
#include <memory>

namespace quarrow {

class NotificationCenter;
class Runtime;
class Timer;
class X11Workspace;

/** Tells the program of activations on an X11 desktop: it looks at the window the window manager marks active four
    times a second and, when its process changed, posts `workspaceDidActivateApplication` with that process's id on
    the main queue. Everything it is given must outlive it. */
class X11ActivationWatch final {
public:
    X11ActivationWatch(X11Workspace& workspace, Runtime& runtime, NotificationCenter& notifications);
    ~X11ActivationWatch();
    X11ActivationWatch(const X11ActivationWatch&) = delete;
    X11ActivationWatch& operator=(const X11ActivationWatch&) = delete;

private:
    void look();

    X11Workspace& workspace;
    NotificationCenter& notifications;
    std::int32_t activePid = 0;
    std::unique_ptr<Timer> timer;
};

} // namespace quarrow
