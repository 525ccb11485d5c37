#pragma once

#include <memory>

#include "platform/SystemInfo.h"

namespace quarrow {

/** This Linux system: the computer's name is the pretty host name of "/etc/machine-info" when set, else the host
    name; the home directory is the user's entry in the password database. */
std::unique_ptr<SystemInfo> makeRealSystemInfo();

} // namespace quarrow
