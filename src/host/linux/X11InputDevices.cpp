/*
 * Finds out whether the display offers XInput 2 and XTest, and collects the device ids and the
 * Escape keycode the taps need. The extensions are checked first, since the device queries rely on
 * XInput 2; a missing extension or master pointer ends the query with no result.
 */
#include "host/linux/X11InputDevices.h"

#include <string_view>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/linux/X11Connection.h"

namespace quarrow {

std::optional<X11InputDevices> X11InputDevices::query(X11Connection& x11)
{
    Display* display = x11.display();
    X11InputDevices found;
    int event = 0;
    int error = 0;
    // In and out: the version asked for goes in, and the server's supported one comes back.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &found.xiOpcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success)
        return std::nullopt;
    int xtestEvent = 0;
    int xtestError = 0;
    int xtestMajor = 0;
    int xtestMinor = 0;
    if (!XTestQueryExtension(display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor))
        return std::nullopt;
    // The pointer this client's core requests use; a client that never chose one gets the first master.
    XIGetClientPointer(display, None, &found.masterPointer);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; devices && i < count; ++i) {
        const std::string_view name = devices[i].name ? devices[i].name : "";
        // Fallback for when no client pointer was obtained: the first master pointer listed is
        // taken, and later ones no longer pass the test.
        if (found.masterPointer <= 0 && devices[i].use == XIMasterPointer)
            found.masterPointer = devices[i].deviceid;
        // The server names the devices XTest input comes from after their master.
        if (name.find("XTEST pointer") != std::string_view::npos)
            found.xtestPointer = devices[i].deviceid;
        else if (name.find("XTEST keyboard") != std::string_view::npos)
            found.xtestKeyboard = devices[i].deviceid;
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    if (found.masterPointer <= 0)
        return std::nullopt;
    // Gives 0 when no key produces Escape; the query still succeeds, and `X11Grabs::update` then
    // skips the Escape grab.
    found.escapeKeyCode = XKeysymToKeycode(display, XK_Escape);
    return found;
}

} // namespace quarrow
