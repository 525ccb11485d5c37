#pragma once

#include <memory>
#include <string>

#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace quarrow {

/** Event taps on an X11 display.

    X11 has no filter every event passes through; the taps are built from what it has:
    - the middle button (other-mouse down, dragged, up): a passive synchronous grab of button 2 on the root window
      through XInput 2. Only one client can hold it: a tap that sees the middle button is refused (`createTap`
      answers null) while another client holds that grab or the core protocol's (the server keeps the two apart and
      lets a press take only one); the server does not say which client it is.
      The press freezes the pointer until the taps' callbacks have answered: passing it replays the press to the
      window under the pointer exactly as it came (XIReplayDevice); swallowing it keeps it, and the drags and the
      release of that press reach only the taps. Once a press is let through, its drags and its release go to the
      application and never reach the taps.
      The release of a kept press that the callbacks pass goes on to the application when a middle press has been
      posted since, so that the posted press is let go there; when none has, it goes nowhere. The server drops a
      press of a button that is still down: a middle press posted before the kept press's release has reached the
      taps is held back, with the middle-button events posted after it, and posted once the callbacks have passed
      that release, followed by the release. A swallowed release takes what was held back with it.
    - the left and right buttons: XInput 2 raw events, seen after the fact. The callbacks see them but cannot hold
      or change them: their answer is ignored.
    - key-down: only Escape without modifiers (the lock keys aside), through a synchronous key grab on the root
      window answered like the middle button.

    The pointer and the keyboard freeze apart (a middle press, then Escape while the press waits), and each waits
    for its own answer: a frozen device the callbacks have not answered within a second of its freezing is let go
    (its event goes through), and the taps that wanted that event are switched off and told so with a
    tap-disabled-by-timeout notice, as a system does with a tap whose callback is too slow. A changed event passed
    on reaches the application unchanged.

    Events posted by the program go through XTest, which carries no marker: the taps count the marked presses the
    program posted and put `ownEventMarker` back into that many presses from the XTest device; a count the server
    has not answered within two seconds (it dropped the event) is forgotten. A press another XTest client makes
    looks like hardware input. The callbacks run on the main queue; the display is read on a queue of
    its own. */
class X11EventTaps final : public EventTaps {
public:
    /** Opens a connection of its own to the display named `displayName` (DISPLAY when empty). Null when the display
        cannot be opened or lacks XInput 2.2 or XTest. */
    static std::unique_ptr<X11EventTaps> open(Runtime& runtime, LogHub& logs, const std::string& displayName = {});
    /// Removes every grab and closes the connection; a press still frozen is replayed as the connection closes.
    ~X11EventTaps() override;
    X11EventTaps(const X11EventTaps&) = delete;
    X11EventTaps& operator=(const X11EventTaps&) = delete;

    std::shared_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
        EventMask mask, Callback callback) override;
    /** Mouse events move the pointer to the event's location and press or release its button; key events press or
        release the key with the modifier keys of its flags (held down on the press, let go after the release). */
    void post(EventTapLocation location, const InputEvent& event) override;
    InputEvent keyboardEvent(EventSourceState state, std::uint16_t keyCode, bool isKeyDown) override;

    /** Whether the grabs and selections the enabled taps need are in place on the server: a change of the taps
        takes effect a moment later, on the queue that reads the display. A tap switched on again after another
        client took the middle button meanwhile leaves this false until the button is free (the grab is asked for
        again whenever the reader wakes). */
    bool isInstalled() const;

    class State;

private:
    X11EventTaps(std::shared_ptr<State> state, std::shared_ptr<Queue> reader);

    std::shared_ptr<State> state;
    std::shared_ptr<Queue> reader;
};

} // namespace quarrow
