#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/Geometry.h"

namespace quarrow {
class SetupView;
}
namespace quarrow::sim {
class SimProgram;
class World;
} // namespace quarrow::sim

namespace quarrow::gui {

class IconPickerWindow;
class QtPanel;
class SetupWindow;

/** The screen of a simulated Mac drawn into a widget, one widget point to one point of the world, with the
    program's real panel and icon picker inside it at their frames and the program's real setup window drawn in its
   window's place among the others (when there is a program). The setup window is never on screen itself: the window of
   the world stands for it, sized to its content. Takes no input itself. Main thread only; the world and the program
   must outlive it. */
class ScreenCanvas : public QWidget {
public:
    /// Without a program, the screen of a Mac the program does not run on.
    ScreenCanvas(sim::World& world, sim::SimProgram* program, QWidget* parent = nullptr);
    ~ScreenCanvas() override;
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;

    void setDark(bool isDark);
    bool isDark() const { return dark; }
    /// The program's panel; null without a program.
    QtPanel* panel() { return qtPanel.get(); }
    /// The program's icon picker; null without a program.
    IconPickerWindow* picker() { return pickerWindow.get(); }
    /// The widget point of a point of the world.
    QPoint widgetPoint(Point p) const;
    /// The program's setup window while the program shows it; null otherwise.
    SetupWindow* setupWindow() { return setup.get(); }
    /// Makes or drops the setup window as the program shows it, and sizes its window in the world to its content.
    void followProgramWindows();
    /// Draws the screen now into an image of the widget's size, the panel and the setup window included.
    QImage snapshot();

protected:
    void paintEvent(QPaintEvent* event) override;
    Point worldPoint(const QPointF& local) const;

    sim::World& world;
    sim::SimProgram* program;
    /// The menu-bar extra shows highlighted.
    bool isMenuOpen = false;
    /// What has been typed into the password dialog of a share.
    QString password;

private:
    QPointF origin;
    bool dark = false;
    std::unique_ptr<QtPanel> qtPanel;
    std::unique_ptr<IconPickerWindow> pickerWindow;
    std::unique_ptr<SetupWindow> setup;
    SetupView* setupShown = nullptr;
};

} // namespace quarrow::gui
