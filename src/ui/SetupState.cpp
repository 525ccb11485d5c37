/*
 * Reads both grants without prompting and reports only differences: grant changes first, then a
 * readiness change.
 */
#include "ui/SetupState.h"

namespace quarrow {

SetupState::SetupState(PrivacyGrants::Ports ports)
    : grants(ports)
{
}

void SetupState::refresh()
{
    bool changed = false;
    if (const bool trusted = PrivacyGrants::isTrusted(grants, false); trusted != isTrusted) {
        isTrusted = trusted;
        changed = true;
    }
    if (const auto access = PrivacyGrants::finderAccess(grants, false); access != finderAccess) {
        finderAccess = access;
        changed = true;
    }
    if (changed && onChange)
        onChange();
    if (changed)
        observers.notify();
    // Stored before the callback runs, so a `refresh` made from inside `onReadyChange` does not
    // report the same change twice.
    if (const bool ready = isReady(); ready != reportedReady) {
        reportedReady = ready;
        if (onReadyChange)
            onReadyChange(ready);
    }
}

} // namespace quarrow
