#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <atspi/atspi.h>

#include "platform/Accessibility.h"

namespace quarrow {

/// What one AT-SPI call answers, in the accessibility port's terms. Any queue; holds no state.
namespace AtspiCall {

/// AT-SPI's own default time-out for a call, in milliseconds.
inline constexpr int defaultTimeoutMs = 800;

/// Takes ownership of a GLib string; absent for null.
std::optional<std::string> takeText(gchar* text);

/// What an AT-SPI failure means to a caller; frees `error`. `fallback` when there is no error.
AXError errorOf(GError* error, AXError fallback = AXError::failure);

/// An error, for whichever result type the caller answers.
struct Failure {
    AXError error;
    template <class T> operator AXResult<T>() const { return AXResult<T>::failed(error); }
};

inline Failure fail(AXError error)
{
    return {error};
}

template <class T> AXResult<std::decay_t<T>> ok(T&& value)
{
    return AXResult<std::decay_t<T>>::of(std::forward<T>(value));
}

} // namespace AtspiCall

} // namespace quarrow
