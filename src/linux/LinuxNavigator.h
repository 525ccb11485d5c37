#pragma once

#include "linux/LinuxPlaces.h"
#include "navigation/NavigationPorts.h"
#include "navigation/Navigator.h"

namespace quarrow {

class FileManagerService;
class WindowActions;

/** The navigator of the Linux strategy: file managers' windows (Thunar, Nautilus, Nemo, PCManFM, Caja, PCManFM-Qt)
    through their location bar, GTK 3 and GTK 4 file choosers (whichever process shows them) through their location
    entry (opened with Control-L), Qt file dialogs through their "File name:" field accepted with Return. The path goes
    in as the field's whole text through the accessibility interface, never through a shell or as keystrokes, so any
    folder name reaches exactly its folder (but for a double quote, which a Qt dialog's field cannot carry); then the
    field is activated and the arrival read back from the window. The accessibility interface carries UTF-8 text only: a
    path in another encoding is refused with a log line naming its folder's URL, before the window is touched. A field
    that held the user's text (a Save chooser's Name field, a Qt dialog's "File name:") holds it again once the window
    has moved. A Nautilus window is asked first through its own `open-location` action (the window actions' port), with
    the folder's URI as data; the location bar is its way when the window does not offer the action. Dolphin's windows
    and KDE's file dialog go through KDE's location bar, its entry shown with Control-L; its entry is one line, so a
    path with a line break is refused there. A pick on the desktop asks the file manager service for a new window at
    the folder. The URIs encode every byte of a name, so these two ways reach any folder.

    A place goes into Thunar's location bar the same way, as its location (`LinuxPlaces`), a server's mounted first.

    Both entry points do their work before they return, on the calling queue, for at most a few seconds (and the
    mount of a server). A window of any other kind, a place without a location and any place in a file chooser are
    left alone with a log line saying why. */
class LinuxNavigator final : public Navigator {
public:
    /// How long the navigator waits for the entry to take the focus, and for the window to arrive (a file manager
    /// still starting its services, Nautilus its search indexer, takes seconds for its first folders).
    static constexpr Duration focusLimit = seconds(2);
    static constexpr Duration arrivalLimit = seconds(8);

    /** The ports must outlive the navigator; `places` reaches the places (by default: servers cannot be reached);
        without a file manager service desktop picks open nothing; without window actions Nautilus windows go
        through their location bar. */
    LinuxNavigator(const Detection::Ports& ports, EventTaps& events, Clock& clock, LinuxPlaces places = {},
        FileManagerService* fileManager = nullptr, WindowActions* windowActions = nullptr);
    LinuxNavigator(const LinuxNavigator&) = delete;
    LinuxNavigator& operator=(const LinuxNavigator&) = delete;

    void navigateToFolder(const std::string& url, const Detection::Result& target) override;
    void navigateToPlace(const Place& place, const Detection::Result& target) override;

private:
    NavigationPorts ports;
    LinuxPlaces places;
    FileManagerService* fileManager;
    WindowActions* windowActions;
};

} // namespace quarrow
