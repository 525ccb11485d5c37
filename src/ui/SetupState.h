#pragma once

#include <functional>
#include <memory>

#include "platform/ChangeObservers.h"
#include "platform/Runtime.h"
#include "ui/PrivacyGrants.h"

namespace quarrow {

/** Watches the program's two grants and tells the application when the program becomes ready (the accessibility
    permission granted and Finder control granted) or stops being ready. One per run, owned by the application;
    main queue only.

    A fresh state reads neither grant and is not ready; `refresh` reads them. Readiness changes are reported once,
    through `onReadyChange`; any change of either grant is reported through `onChange`. */
class SetupState final {
public:
    explicit SetupState(PrivacyGrants::Ports ports);
    SetupState(const SetupState&) = delete;
    SetupState& operator=(const SetupState&) = delete;

    /// The accessibility permission is granted.
    bool accessibility() const { return isTrusted; }
    /// Finder automation consent.
    PrivacyGrants::FinderAccess finder() const { return finderAccess; }
    /// Both grants are there.
    bool isReady() const { return isTrusted && finderAccess == PrivacyGrants::FinderAccess::granted; }
    /// The readiness last reported.
    bool wasReady() const { return reportedReady; }

    /** Reads both grants without asking the user, then, when readiness differs from what was last reported, reports
        the new readiness through `onReadyChange`. */
    void refresh();

    /// The repeating refresh timer, kept for the life of the state.
    void setTimer(std::unique_ptr<Timer> refreshTimer) { timer = std::move(refreshTimer); }
    const PrivacyGrants::Ports& ports() const { return grants; }

    /// Told the new readiness when it changes.
    std::function<void(bool)> onReadyChange;
    /// Told after either grant changed (views showing them redraw).
    std::function<void()> onChange;
    /// Tells `observer` after either grant changed, like `onChange`, until the token is dropped.
    [[nodiscard]] std::unique_ptr<ObservationToken> observe(std::function<void()> observer)
    {
        return observers.add(std::move(observer));
    }

private:
    PrivacyGrants::Ports grants;
    bool isTrusted = false;
    PrivacyGrants::FinderAccess finderAccess = PrivacyGrants::FinderAccess::unknown;
    bool reportedReady = false;
    std::unique_ptr<Timer> timer;
    ChangeObservers observers;
};

} // namespace quarrow
