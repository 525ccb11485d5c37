#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Duration.h"
#include "platform/Geometry.h"

namespace quarrow::sim {

class ElementNode;
class World;

/// How a Maya file dialog starts out.
struct MayaDialogSetup {
    /// The world's window id.
    std::string id{};
    Rect frame{};
    /// The folder shown.
    std::string path = "/";
    /// Whether the Look-in combo holds an editable text field.
    bool hasLookIn = true;
    /// Whether that field takes a typed path; when not, it refuses every value written to it.
    bool isLookInEditable = true;
    bool hasFileName = true;
    std::string fileName{};
};

/** Autodesk Maya on the simulated Mac (bundle id `bundleId`) with its Qt file dialogs.

    A dialog is an "AXWindow" of subrole "AXDialog" whose direct children carry Qt object names as identifiers: a
    combo box ending in "QFileDialog.lookInCombo" that holds an "AXTextField" showing the folder's path (left out
    without `hasLookIn`), a list of the folder's entries in a scroll area, and a text field ending in
    "QFileDialog.fileNameEdit" (left out without `hasFileName`).

    Return in the Look-in field with the path of a folder ("~" is the home folder) takes the dialog there after
    `navigationDelay`; any other text is replaced by the folder shown, `setRejectDelay` later (`navigationDelay`
    until set). Return in the File name field with a folder
    path (absolute, "~", or inside the folder shown) takes the dialog there and empties the field; any other text is
    left alone. After a move the Look-in field shows the new folder's path. A Look-in field that is not editable
    refuses every "AXValue" written to it (`attributeUnsupported`).

    Thread safety: every method may be called from the driver or any queue; each takes the world's lock. */
class Maya final {
public:
    static constexpr std::string_view bundleId = "com.autodesk.Maya.2025";
    static constexpr std::string_view appName = "Maya";
    static constexpr Duration navigationDelay = seconds(0.05);

    explicit Maya(World& world);
    ~Maya();
    Maya(const Maya&) = delete;
    Maya& operator=(const Maya&) = delete;

    /** Opens a dialog (launching Maya when it does not run), activates Maya and focuses the File name field, else
        the list. Answers the dialog window. Throws std::invalid_argument for a window id in use. */
    ElementNode& openDialog(MayaDialogSetup setup);
    bool close(std::string_view id);
    /// How long a dialog takes to refuse a path that names no folder.
    void setRejectDelay(Duration delay);
    bool owns(std::string_view id) const;

    /// The folder the dialog shows; absent for an unknown id.
    std::optional<std::string> target(std::string_view id) const;
    /// The Look-in field's text; absent without the field.
    std::optional<std::string> lookInText(std::string_view id) const;
    /// The File name field's text; absent without the field.
    std::optional<std::string> fileNameText(std::string_view id) const;

    struct State;
    struct Dialog;

private:
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
