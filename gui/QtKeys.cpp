/*
 * Translates Qt key events and modifier masks into the program's own key codes and event flags.
 * Special keys go through a table of names and function keys through a name built from their
 * number, both resolved by `keyCodeNamed`; printable ASCII keys are looked up by character
 * instead. No state is kept.
 */
#include "gui/QtKeys.h"

#include <QKeyEvent>
#include <cctype>
#include <string>

#include "platform/KeyCodes.h"

namespace quarrow::QtKeys {

std::optional<std::uint16_t> keyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
    const auto named = [](const char* name) { return keyCodeNamed(name); };
    switch (key) {
    case Qt::Key_Return:
        return named("return");
    case Qt::Key_Enter:
        return named("enter");
    case Qt::Key_Escape:
        return named("escape");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return named("tab");
    case Qt::Key_Backspace:
        return named("delete");
    case Qt::Key_Delete:
        return named("forward-delete");
    case Qt::Key_Left:
        return named("left");
    case Qt::Key_Right:
        return named("right");
    case Qt::Key_Up:
        return named("up");
    case Qt::Key_Down:
        return named("down");
    case Qt::Key_Home:
        return named("home");
    case Qt::Key_End:
        return named("end");
    case Qt::Key_PageUp:
        return named("page-up");
    case Qt::Key_PageDown:
        return named("page-down");
    case Qt::Key_Space:
        return named("space");
    default:
        break;
    }
    // The offset from F1 gives the number in the name: F5 is Key_F1 + 4, so "f5" is looked up.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return keyCodeNamed("f" + std::to_string(key - Qt::Key_F1 + 1));
    // Qt gives letter keys their uppercase code, so Key_A (0x41) is looked up as 'a'. The upper
    // bound keeps Qt's large special-key values out of the narrowing to char.
    if (key > 0x20 && key < 0x7f) {
        const char c = char(std::tolower(key));
        if (const auto stroke = keyStrokeFor(char32_t(c)))
            return stroke->keyCode;
    }
    return std::nullopt;
}

EventFlags desktopFlagsOf(Qt::KeyboardModifiers modifiers)
{
    EventFlags flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= eventFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= eventFlag::control;
    if (modifiers & Qt::AltModifier)
        flags |= eventFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= eventFlag::command;
    return flags;
}

} // namespace quarrow::QtKeys
