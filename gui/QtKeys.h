#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/qnamespace.h>

#include "platform/Events.h"

class QKeyEvent;

/// Qt's keys as the program's key codes and flags.
namespace quarrow::QtKeys {

/// The key code of the key a Qt key event names; absent for a key the program has no code for.
std::optional<std::uint16_t> keyCodeOf(const QKeyEvent& event);

/** The modifiers held as the flags of the desktop the program runs on: Ctrl is control, Alt option and Super
    command, as shortcuts name them there. */
EventFlags desktopFlagsOf(Qt::KeyboardModifiers modifiers);

} // namespace quarrow::QtKeys
