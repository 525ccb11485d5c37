#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/Geometry.h"

namespace quarrow {
class PanelModel;
}
namespace quarrow::sim {
class SimContextMenus;
class World;
} // namespace quarrow::sim

namespace quarrow::gui {

class QtPanel;

/** The screen of a simulated Mac drawn into a widget, one widget point to one point of the world, with the
    program's real panel inside it at the panel's frames (when there is a program). Takes no input itself. Main
    thread only; the world, the panel model and the menus must outlive it. */
class ScreenCanvas : public QWidget {
public:
    /// Without a panel model and menus, the screen of a Mac the program does not run on.
    ScreenCanvas(sim::World& world, PanelModel* panel, sim::SimContextMenus* menus, QWidget* parent = nullptr);
    ~ScreenCanvas() override;
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;

    void setDark(bool isDark);
    bool isDark() const { return dark; }
    /// The program's panel; null without a program.
    QtPanel* panel() { return qtPanel.get(); }
    /// The widget point of a point of the world.
    QPoint widgetPoint(Point p) const;
    /// Draws the screen now into an image of the widget's size, the panel included.
    QImage snapshot();

protected:
    void paintEvent(QPaintEvent* event) override;
    Point worldPoint(const QPointF& local) const;

    sim::World& world;
    sim::SimContextMenus* menus;
    /// The menu-bar extra shows highlighted.
    bool isMenuOpen = false;
    /// What has been typed into the password dialog of a share.
    QString password;

private:
    QPointF origin;
    bool dark = false;
    std::unique_ptr<QtPanel> qtPanel;
};

} // namespace quarrow::gui
