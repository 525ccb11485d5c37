#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/PanelPainter.h"
#include "panel/PanelModel.h"

namespace quarrow {
class UserDefaults;
}

class QLineEdit;
class QWidget;

namespace quarrow::gui {

class PanelWindow;
struct PanelAppearance;

/** The favorites panel on screen: one `PanelWindow` per panel of the model's chain, each placed at the frame the
    model gives and drawn from its snapshot, in the light or dark appearance. The model decides everything; this
    class follows its `onChange`, shows the row and up-button tool tips after the registered delay, and hands the
    windows' input to the model. Windows are made on first use and kept. Main thread only. */
class QtPanel final {
public:
    struct Options {
        /// How long the pointer rests on a row before its tool tip shows, in milliseconds.
        int toolTipDelay = 400;
        /// The tool tips' font size, in points.
        double toolTipFontSize = 13;
        /// The symbol of a folder row that shows its folder's standard icon; absent: a plain folder.
        PanelPainter::StandardSymbol standardSymbol;
        /// The desktop icon theme's names for folder rows in the standard style; absent: they draw symbols.
        PanelPainter::ThemeIconName themeIconName;
        /** A widget the panels are drawn inside instead of as windows of their own (the simulated desktop), with
            the global point its top-left corner stands for. Embedded panels take no mouse events and no focus: the
            host hands them what its input reaches. */
        QWidget* host = nullptr;
        QPointF hostOrigin;
        /** Whether the screen shows what lies beneath a window's clear pixels (a compositing manager runs). Without,
            each window is cut to the panel's rounded body and its shadow is left out. */
        bool showsTranslucency = true;
        /** Asked each time the panel opens: whether the desktop now asks for the dark appearance (nothing: it does not
            say). Absent, or saying nothing, the appearance stays as the application's palette was at the start or as
            `setDark` last set it. */
        std::function<std::optional<bool>()> prefersDark;
    };

    /** The options the platform defaults register: "NSInitialToolTipDelay" (milliseconds) and "NSToolTipsFontSize"
        (points); a missing or non-numeric value keeps the built-in one. */
    static Options optionsFrom(const UserDefaults& defaults);

    /// Takes the model's `onChange` until destroyed, calling what was there before first; gives it back then.
    explicit QtPanel(PanelModel& model);
    QtPanel(PanelModel& model, Options options);
    ~QtPanel();
    QtPanel(const QtPanel&) = delete;
    QtPanel& operator=(const QtPanel&) = delete;

    PanelModel& model() const { return panelModel; }
    const Options& options() const { return settings; }

    /// Draws in the dark appearance, or the light one. Starts as the application's palette is.
    void setDark(bool isDark);
    const PanelAppearance& appearance() const;

    /// The window of panel `index` of the chain, made on first use; null before it was ever shown.
    PanelWindow* window(std::size_t index) const;
    std::size_t windowCount() const { return windows.size(); }

    /// Brings every window in line with the model's snapshot. Runs on every change of the model.
    void render();

    /// The text field of the key panel that takes typing now (the rename field, else the filter field); null for none.
    QLineEdit* keyField() const;

    /// The tool tip that shows, or is about to show, for what the pointer rests on; empty for none.
    QString pendingToolTip() const { return toolTip; }

private:
    void followToolTip(const PanelSnapshot& snapshot);

    PanelModel& panelModel;
    Options settings;
    std::function<void()> previousOnChange;
    bool isDark = false;
    std::vector<std::unique_ptr<PanelWindow>> windows;
    QTimer toolTipTimer;
    /// What the pointer rests on: a panel index and a row id, or the up button.
    QString toolTipTarget;
    QString toolTip;
    std::size_t toolTipWindow = 0;
};

} // namespace quarrow::gui
