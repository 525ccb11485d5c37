#pragma once

#include <memory>

#include "platform/WindowActions.h"

namespace quarrow {

class LogHub;
class X11Connection;

/** The actions of GTK application windows on the session bus. A GTK application names, on each of its X windows, its
    own connection to the bus (`_GTK_UNIQUE_BUS_NAME`) and the object under which it exports that window's actions
    (`_GTK_WINDOW_OBJECT_PATH`, "/org/gnome/Nautilus/window/1"); an action is described there first (`org.gtk.Actions`
    `Describe`: enabled, taking a string) and then activated on that object, so it reaches that window and no other.
    The parameter travels as a D-Bus string. */
class GtkWindowActions final : public WindowActions {
public:
    /// How long a request waits for the application's answer.
    static constexpr int replyTimeoutMs = 5000;

    /// Joins the session bus; null without one. `x11` and `logs` must outlive the object.
    static std::unique_ptr<GtkWindowActions> open(X11Connection& x11, LogHub& logs);
    ~GtkWindowActions() override;
    GtkWindowActions(const GtkWindowActions&) = delete;
    GtkWindowActions& operator=(const GtkWindowActions&) = delete;

    Outcome activate(std::uint32_t window, const std::string& name, const std::string& parameter) override;

    class Impl;

private:
    explicit GtkWindowActions(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace quarrow
