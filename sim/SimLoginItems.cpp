/*
 * Runs the login item as a small state machine: a change request is counted first, then refused by
 * a forced failure or an unsuitable status, and otherwise moves the status.
 */
#include "sim/SimLoginItems.h"

namespace quarrow::sim {

std::optional<LoginItemError> SimLoginItems::registerApp()
{
    ++changes;
    if (failure)
        return LoginItemError{*failure};
    if (current == LoginItemStatus::notFound)
        return LoginItemError{notFoundMessage};
    // An item already enabled or waiting keeps its status and the call still succeeds, whatever
    // `requiresApproval` says now.
    if (current == LoginItemStatus::notRegistered)
        current = requiresApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
    return std::nullopt;
}

std::optional<LoginItemError> SimLoginItems::unregisterApp()
{
    ++changes;
    if (failure)
        return LoginItemError{*failure};
    if (current == LoginItemStatus::notFound)
        return LoginItemError{notFoundMessage};
    if (current == LoginItemStatus::notRegistered)
        return LoginItemError{notRegisteredMessage};
    current = LoginItemStatus::notRegistered;
    return std::nullopt;
}

bool SimLoginItems::approve()
{
    if (current != LoginItemStatus::requiresApproval)
        return false;
    current = LoginItemStatus::enabled;
    return true;
}

} // namespace quarrow::sim
