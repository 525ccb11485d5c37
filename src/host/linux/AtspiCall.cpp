/*
 * Turns raw results of AT-SPI calls into owned C++ values and port errors, taking over the GLib
 * memory in both cases.
 */
#include "host/linux/AtspiCall.h"

#include <string_view>

namespace quarrow::AtspiCall {

std::optional<std::string> takeText(gchar* text)
{
    if (!text)
        return std::nullopt;
    // An empty string is still a value; only null reads as absent.
    std::string result = text;
    g_free(text);
    return result;
}

AXError errorOf(GError* error, AXError fallback)
{
    if (!error)
        return fallback;
    // Points into `error`, so the text must be examined before the error is freed.
    const std::string_view message = error->message ? error->message : "";
    AXError result = AXError::failure;
    // "imeout" matches both "Timeout" and "timeout". Time-outs are tested first, so a message that
    // fits both groups reads as `cannotComplete`.
    if (message.find("NoReply") != std::string_view::npos || message.find("imeout") != std::string_view::npos
        || message.find("timed out") != std::string_view::npos)
        result = AXError::cannotComplete;
    else if (message.find("UnknownObject") != std::string_view::npos
        || message.find("ServiceUnknown") != std::string_view::npos
        || message.find("UnknownMethod") != std::string_view::npos
        || message.find("Disconnected") != std::string_view::npos
        || message.find("was not provided") != std::string_view::npos)
        result = AXError::invalidUIElement;
    g_error_free(error);
    return result;
}

} // namespace quarrow::AtspiCall
