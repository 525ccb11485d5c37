#pragma once

#include <memory>

#include "platform/SystemInfo.h"

namespace quarrow {

/** This Linux system: the computer's name is the pretty host name of "/etc/machine-info" when set, else the host
    name; the home directory is $HOME when it is an absolute path, else the user's entry in the password database; the
    program keeps its files in "quarrow" in the user's configuration folder ($XDG_CONFIG_HOME when it is an absolute
    path, else ".config" in the home folder). */
std::unique_ptr<SystemInfo> makeRealSystemInfo();

} // namespace quarrow
