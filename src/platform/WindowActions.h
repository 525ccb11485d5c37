#pragma once

#include <cstdint>
#include <string>

namespace quarrow {

/** The actions an application offers for one of its windows from outside, by which the program asks that very window
    to do something without keystrokes (GTK applications export each application window's actions on the session
    bus). Safe to use from any queue; each call blocks the calling queue for at most a few seconds. */
class WindowActions {
public:
    enum class Outcome {
        /// The application carried the action out (what follows in the window is the application's to report).
        activated,
        /// The window offers no enabled action of that name taking a string; nothing was sent.
        notOffered,
        /// The request was sent and refused, or went unanswered.
        failed,
    };

    virtual ~WindowActions() = default;
    /** Activates the action `name` of the window numbered `window` in the window list, with `parameter` as its one
        string argument (passed as data, never parsed). Only that window's own action is asked for, never the
        application's. */
    virtual Outcome activate(std::uint32_t window, const std::string& name, const std::string& parameter) = 0;
};

} // namespace quarrow
