#pragma once

#include "navigation/NavigationPorts.h"
#include "navigation/Navigator.h"

namespace quarrow {

/** The navigator of the macOS strategy: Finder windows by Finder scripts, Open/Save dialogs by their Go-to-folder
    field, Go shortcuts and sidebar, Maya dialogs by their Qt fields, and new Finder windows for desktop clicks.

    Both entry points do their work before they return, on the calling queue (the click router's accessibility
    queue), blocking it for as long as the waits allow: at most a few seconds, plus Finder's script time-outs. A
    click in any other context does nothing. Every failure ends in a log line; nothing is shown to the user. */
class MacNavigator final : public Navigator {
public:
    /// The ports must outlive the navigator.
    MacNavigator(const Detection::Ports& ports, EventTaps& events, Clock& clock);
    MacNavigator(const MacNavigator&) = delete;
    MacNavigator& operator=(const MacNavigator&) = delete;

    void navigateToFolder(const std::string& url, const Detection::Result& target) override;
    void navigateToPlace(const Place& place, const Detection::Result& target) override;

private:
    NavigationPorts ports;
};

} // namespace quarrow
