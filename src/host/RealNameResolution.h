#pragma once

#include <memory>

#include "platform/NameResolution.h"

namespace quarrow {

/** Name resolution by the system's resolver: `getaddrinfo` for stream sockets, each answer turned into text with
    `getnameinfo` and numeric formatting; `getnameinfo` requiring a name for the reverse direction; `inet_pton` to
    recognise numeric addresses. */
std::unique_ptr<NameResolution> makeRealNameResolution();

} // namespace quarrow
