#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/UpdateService.h"

namespace quarrow {
class Runtime;
class UserDefaults;
} // namespace quarrow

namespace quarrow::sim {

/// How a simulated update check ends, and what its result window shows.
struct UpdateCheckResult {
    enum class Kind {
        /// "You’re up to date."
        noUpdate,
        /// A newer version, `detail`, is offered; its window stays until the simulated user dismisses it.
        updateFound,
        /// The check failed with the message `detail`.
        failed,
    };
    Kind kind = Kind::noUpdate;
    std::string detail;

    friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};

/** The simulated self-update service.

    It can check once started, while no check or update window is in progress, and while the control surface does
    not block it. A check takes the check duration, then shows its result: a found update keeps the session (and
    so `canCheckForUpdates` false) until the window is dismissed; no update or a failure ends it. Observers are
    called on the service's own serial queue. The automatic-checks setting lives in `defaults` (the program's
    standard domain) under `automaticChecksKey` and reads as on when absent; no background checks are made.
    Safe to use from any queue; the runtime and defaults must outlive it. */
class SimUpdateService final : public UpdateService {
public:
    static constexpr const char* automaticChecksKey = "updaterAutomaticallyChecks";

    SimUpdateService(Runtime& runtime, UserDefaults& defaults);
    ~SimUpdateService() override;
    SimUpdateService(const SimUpdateService&) = delete;
    SimUpdateService& operator=(const SimUpdateService&) = delete;

    void start() override;
    bool isStarted() const override;
    bool canCheckForUpdates() const override;
    [[nodiscard]] std::unique_ptr<ObservationToken> observeCanCheckForUpdates(
        std::function<void(bool)> onChange) override;
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;

    // Control surface.
    /// What the next checks find (no update unless set).
    void setNextCheckResult(UpdateCheckResult result);
    /// How long a check takes (1 s unless set).
    void setCheckDuration(Duration duration);
    /// Blocks user-initiated checks while false, whatever else holds.
    void setCanCheck(bool allowed);
    /// Dismisses an open update window, ending the session; false when none is open.
    bool dismissUpdateWindow();
    bool isUpdateWindowShowing() const;
    /// How many checks started.
    int checkCount() const;
    /// The result windows shown so far, in order.
    std::vector<UpdateCheckResult> shownResults() const;

private:
    struct State;
    class Token;
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
