#pragma once

namespace quarrow {

/** What a click landed on, raw values 0 to 4 in this order: a file manager's folder window, a file dialog of the
    system's own, a file dialog an application draws itself (with its own fields), the desktop, anything else. Each
    strategy's detector names them in its own words (`Detector::description`). */
enum class ClickContext { fileManagerWindow, fileDialog, appFileDialog, desktop, other };

/// An Open/Save dialog, the system's or an application's own.
constexpr bool isDialog(ClickContext context)
{
    return context == ClickContext::fileDialog || context == ClickContext::appFileDialog;
}

/// A window that shows a folder: a file manager's or a dialog.
constexpr bool isFileWindow(ClickContext context)
{
    return context == ClickContext::fileManagerWindow || isDialog(context);
}

} // namespace quarrow
