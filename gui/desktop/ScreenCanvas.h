#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string_view>

#include "platform/Geometry.h"

namespace quarrow {
class SettingsView;
class SetupView;
class SpecialFoldersView;
class TourView;
} // namespace quarrow
namespace quarrow::sim {
class SimProgram;
class World;
} // namespace quarrow::sim

namespace quarrow::gui {

class IconPickerWindow;
class QtPanel;
class SettingsWindow;
class SetupWindow;
class SpecialFoldersWindow;
class TourWindow;

/** The screen of a simulated Mac drawn into a widget, scaled to fit it whole with its proportions kept and centred,
    the rest of the widget left in the window's background. The program's real panel and icon picker are drawn at
    their frames and the program's real setup, settings, special-folders and tour windows in their windows' places
    among the others (when there is a program). None of those is on screen itself: the panel and the picker live in a
    world-sized stage kept off the screen, and the windows of the world stand for the others, sized to their content.
    Everything is painted through the scale, so it stays sharp at any size and pixel ratio. Takes no input itself.
    Main thread only; the world and the program must outlive it. */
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
    /// The widget point of a point of the world, and back.
    QPoint widgetPoint(Point p) const;
    Point worldPoint(const QPointF& local) const;
    /// Widget points per point of the world.
    double screenScale() const;
    /// Where the screen is drawn in the widget.
    QRectF screenRect() const;
    /// Whether the program's menu-bar extra is in the menu bar: the program runs and keeps it inserted.
    bool isStatusItemShown() const;
    /// One widget point for each point of the world.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The program's setup window while the program shows it; null otherwise.
    SetupWindow* setupWindow() { return setup.get(); }
    /// The program's tour window while the program shows it; null otherwise.
    TourWindow* tourWindow() { return tour.get(); }
    /// The program's settings and special-folders windows while the program shows them; null otherwise.
    SettingsWindow* settingsWindow() { return settings.get(); }
    SpecialFoldersWindow* specialFoldersWindow() { return special.get(); }
    /// The Qt window drawn in the place of the world's window `id`; null for a window drawn otherwise.
    QWidget* programWindow(std::string_view id);
    /// Makes or drops the setup, settings, special-folders and tour windows as the program shows them, and sizes
    /// their windows in the world to their content.
    void followProgramWindows();
    /// Draws the screen now into an image of one pixel for each point of the world, whatever the widget's size, the
    /// panel and the program's windows included.
    QImage snapshot();

protected:
    void paintEvent(QPaintEvent* event) override;

    /// Keeps the system's alerts sized to their text.
    void followDialogs();

    sim::World& world;
    sim::SimProgram* program;
    /// The menu-bar extra shows highlighted.
    bool isMenuOpen = false;
    /// What has been typed into the password dialog of a share.
    QString password;

private:
    void followSetupWindow();
    void followTourWindow();
    void followSettingsWindows();
    /// Sizes the world's window `id` to hold `content` below its title bar, keeping its centre.
    void fitWindow(std::string_view id, const QWidget& content);
    /// Draws the screen, its top-left corner at the painter's origin, one painter unit for each point of the world.
    void paintScreen(QPainter& painter);

    QPointF origin;
    Size screenSize;
    /// The host of the panel's and the picker's windows, one point for each point of the world from `origin`.
    std::unique_ptr<QWidget> stage;
    bool dark = false;
    std::unique_ptr<QtPanel> qtPanel;
    std::unique_ptr<IconPickerWindow> pickerWindow;
    std::unique_ptr<SetupWindow> setup;
    SetupView* setupShown = nullptr;
    /// The tour window draws this view, kept while it does.
    std::shared_ptr<TourView> tourShown;
    std::unique_ptr<TourWindow> tour;
    std::unique_ptr<SettingsWindow> settings;
    SettingsView* settingsShown = nullptr;
    std::unique_ptr<SpecialFoldersWindow> special;
    SpecialFoldersView* specialShown = nullptr;
};

} // namespace quarrow::gui
