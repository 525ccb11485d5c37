#pragma once

namespace quarrow {

/** What a click landed on, raw values 0 to 4 in this order: a file manager's folder window, a file dialog of the
    system's own, a file dialog an application draws itself (with its own fields), the desktop, anything else. Each
    strategy's detector names them in its own words (`Detector::description`). */
enum class ClickContext { fileManagerWindow, fileDialog, appFileDialog, desktop, other };

} // namespace quarrow
