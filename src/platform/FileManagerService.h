#pragma once

#include <string>
#include <vector>

namespace quarrow {

/** The desktop's file manager as a service: what the program asks of it without a window to drive (a pick on the
    desktop). Safe to use from any queue; each call blocks the calling queue for at most a few seconds. */
class FileManagerService {
public:
    virtual ~FileManagerService() = default;
    /** Opens a new file-manager window at each folder, given as directory file URLs ("file:///home/alex/Music/"),
        each an argument of its own. False, when no file manager took the request (none runs or can be started, or
        it answered with an error). */
    virtual bool showFolders(const std::vector<std::string>& folderURLs) = 0;
    /** Shows each file, given as a file URL ("file:///home/alex/My%20Notes.txt"), selected in a file-manager window
        at its folder, and brings that window to the front. False, as for `showFolders`, when no file manager took
        the request. */
    virtual bool showItems(const std::vector<std::string>& fileURLs) = 0;
};

} // namespace quarrow
