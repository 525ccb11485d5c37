/*
 * Keeps a row of windows in step with the model's snapshot. The constructor hooks the model's
 * change callback, so each change runs `render`, which presents the visible panels, hides the
 * other windows and then works out which tool tip is due. A single-shot timer shows that tip
 * later, from the text and window index stored by `followToolTip`.
 */
#include "gui/QtPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QToolTip>

#include "gui/PanelAppearance.h"
#include "gui/PanelWindow.h"
#include "platform/UserDefaults.h"

namespace quarrow::gui {

QtPanel::Options QtPanel::optionsFrom(const UserDefaults& defaults)
{
    Options options;
    const auto number = [&](const char* key) -> std::optional<double> {
        const auto value = defaults.object(key);
        return value ? value->number() : std::nullopt;
    };
    // A delay of zero is accepted, a font size of zero is not. Fractions of a millisecond are cut:
    // 250.9 gives 250.
    if (const auto delay = number("NSInitialToolTipDelay"); delay && *delay >= 0)
        options.toolTipDelay = int(*delay);
    if (const auto size = number("NSToolTipsFontSize"); size && *size > 0)
        options.toolTipFontSize = *size;
    return options;
}

QtPanel::QtPanel(PanelModel& model)
    : QtPanel(model, Options())
{
}

QtPanel::QtPanel(PanelModel& model, Options options)
    : panelModel(model)
    , settings(std::move(options))
    , isDark(QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
{
    // Every tool tip of the program uses the registered size: the panel sets it for all of them.
    QFont font = PanelAppearance::light().menuFont;
    font.setPixelSize(int(settings.toolTipFontSize));
    QToolTip::setFont(font);

    toolTipTimer.setSingleShot(true);
    // The window is looked up again when the timer fires, because the panel may have been hidden
    // during the delay.
    QObject::connect(&toolTipTimer, &QTimer::timeout, [this] {
        PanelWindow* shown = window(toolTipWindow);
        if (!toolTip.isEmpty() && shown && shown->isVisible())
            QToolTip::showText(QCursor::pos(), toolTip, shown);
    });
    previousOnChange = std::move(panelModel.onChange);
    panelModel.onChange = [this] {
        if (previousOnChange)
            previousOnChange();
        render();
    };
}

QtPanel::~QtPanel()
{
    // The installed callback captures `this`, so it must not outlive the panel. Putting the
    // earlier one back also drops whatever was set on the model since.
    panelModel.onChange = std::move(previousOnChange);
}

void QtPanel::setDark(bool dark)
{
    if (isDark == dark)
        return;
    isDark = dark;
    render();
}

const PanelAppearance& QtPanel::appearance() const
{
    return PanelAppearance::of(isDark);
}

PanelWindow* QtPanel::window(std::size_t index) const
{
    return index < windows.size() ? windows[index].get() : nullptr;
}

void QtPanel::render()
{
    const PanelSnapshot& snapshot = panelModel.snapshot();
    // Worked out before any window is presented: once the root window is visible this is false, so
    // the desktop's preference is asked once per opening and not on each change.
    const bool opens = !snapshot.panels.empty() && snapshot.panels.front().isVisible
        && (windows.empty() || !windows.front()->isVisible());
    if (opens && settings.prefersDark)
        isDark = settings.prefersDark().value_or(isDark);
    for (std::size_t i = 0; i < snapshot.panels.size(); ++i) {
        const PanelView& view = snapshot.panels[i];
        if (!view.isVisible)
            continue;
        // Fills gaps as well, so that `windows[i]` belongs to panel i: with one window made and
        // panel 2 visible, windows 1 and 2 are both created.
        while (windows.size() <= i)
            windows.push_back(std::make_unique<PanelWindow>(*this, windows.size()));
        windows[i]->present(view, snapshot.rename);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const bool isShown = i < snapshot.panels.size() && snapshot.panels[i].isVisible;
        if (!isShown && windows[i]->isVisible())
            windows[i]->hide();
    }
    followToolTip(snapshot);
}

QLineEdit* QtPanel::keyField() const
{
    const PanelSnapshot& snapshot = panelModel.snapshot();
    for (std::size_t i = 0; i < snapshot.panels.size() && i < windows.size(); ++i) {
        const PanelView& view = snapshot.panels[i];
        if (!view.isVisible || !view.isKey)
            continue;
        // An open rename wins over the filter field, even when the filter is marked as focused.
        if (snapshot.rename && snapshot.rename->panel == i)
            return &windows[i]->renameField();
        if (view.topBar.isShown && view.topBar.showsFilter && view.topBar.filterHasFocus)
            return &windows[i]->filterField();
    }
    return nullptr;
}

void QtPanel::followToolTip(const PanelSnapshot& snapshot)
{
    QString target;
    QString text;
    std::size_t where = 0;
    // The first panel with a hovered target wins. The inner break leaves only the row loop; the
    // `target.isEmpty()` condition then ends the outer one.
    for (std::size_t i = 0; i < snapshot.panels.size() && target.isEmpty(); ++i) {
        const PanelView& view = snapshot.panels[i];
        if (view.topBar.isShown && view.topBar.isUpHovered) {
            target = QStringLiteral("%1/up").arg(i);
            text = QString::fromStdString(view.topBar.upToolTip);
            where = i;
            break;
        }
        if (view.topBar.isShown && view.topBar.isBackHovered) {
            target = QStringLiteral("%1/back").arg(i);
            text = QString::fromStdString(view.topBar.backToolTip);
            where = i;
            break;
        }
        for (const PanelRow& row : view.rows) {
            if (row.isHovered) {
                target = QStringLiteral("%1/%2").arg(i).arg(QString::fromStdString(row.id));
                text = QString::fromStdString(row.toolTip);
                where = i;
                break;
            }
        }
    }
    if (snapshot.isDragging || snapshot.isMenuOpen) {
        target.clear();
        text.clear();
    }
    // Renders happen on every model change, so an unchanged target must leave the running timer
    // alone; restarting it each time would keep postponing the tip.
    if (target == toolTipTarget)
        return;
    toolTipTarget = target;
    toolTip = text;
    toolTipWindow = where;
    QToolTip::hideText();
    toolTipTimer.stop();
    if (!text.isEmpty())
        toolTipTimer.start(settings.toolTipDelay);
}

} // namespace quarrow::gui
