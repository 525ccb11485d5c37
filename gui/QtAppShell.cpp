#include "gui/QtAppShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "gui/SettingsWindow.h"
#include "gui/SetupWindow.h"
#include "gui/SpecialFoldersWindow.h"
#include "gui/TourWindow.h"
#include "platform/BuildSettings.h"
#include "ui/SettingsView.h"
#include "ui/SetupView.h"
#include "ui/SpecialFoldersView.h"
#include "ui/TourView.h"

namespace quarrow::gui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Puts the window's frame in the middle of the primary screen's available area.
void centerOnScreen(QWidget& window)
{
    window.adjustSize();
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

/// Shows a top-level window in front of the others and gives it the keyboard.
void bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

/** Makes the window of `view`, or keeps the one drawing it; a window of another view is replaced. Answers the window,
    centered when it was made. */
template <class Window, class View>
Window& follow(std::unique_ptr<Window>& window, View*& shown, View& view, const std::string& title)
{
    if (window && shown != &view)
        window.reset();
    shown = &view;
    if (!window) {
        window = std::make_unique<Window>(view);
        window->setWindowTitle(qs(title));
        centerOnScreen(*window);
    }
    return *window;
}

} // namespace

QtAppShell::QtAppShell() = default;

QtAppShell::~QtAppShell()
{
    *alive = false;
    closeAll();
    delete about.data();
}

void QtAppShell::showSetupWindow(SetupView& view)
{
    auto& window = follow(setup, setupShown, view, view.windowTitle());
    // The content grows and shrinks with the grants: the window follows it.
    window.adjustSize();
    bringToFront(window);
}

void QtAppShell::closeSetupWindow()
{
    if (setup)
        setup->hide();
}

bool QtAppShell::isSetupWindowShown() const
{
    return setup && setup->isVisible();
}

void QtAppShell::showSettingsWindow(SettingsView& view)
{
    bringToFront(follow(settings, settingsShown, view, view.windowTitle()));
}

bool QtAppShell::isSettingsWindowShown() const
{
    return settings && settings->isVisible();
}

void QtAppShell::showSpecialFoldersWindow(SpecialFoldersView& view)
{
    bringToFront(follow(special, specialShown, view, view.windowTitle()));
}

bool QtAppShell::isSpecialFoldersWindowShown() const
{
    return special && special->isVisible();
}

void QtAppShell::showTourWindow(std::unique_ptr<TourView> view)
{
    tour.reset();
    tourView = std::move(view);
    tour = std::make_unique<TourWindow>(*tourView);
    tour->setWindowTitle(qs(tourView->windowTitle()));
    // The view asks for its window to close from inside one of its own calls: the window hides, both stay.
    tourView->onClose = [window = QPointer<QWidget>(tour.get())] {
        if (window)
            window->hide();
    };
    centerOnScreen(*tour);
    bringToFront(*tour);
}

void QtAppShell::showAboutPanel(const std::string& applicationName)
{
    if (!about) {
        about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About %1").arg(qs(applicationName)),
            QStringLiteral("<b>%1</b>").arg(qs(applicationName).toHtmlEscaped()), QMessageBox::Ok);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->setInformativeText(QStringLiteral("Version %1 (%2)\nYour favorite folders, a middle-click away.")
                                      .arg(qs(build::version), qs(build::buildVersion)));
        about->setModal(false);
    }
    bringToFront(*about);
}

void QtAppShell::terminate()
{
    QTimer::singleShot(0, qApp, [this, isAlive = alive] {
        if (!*isAlive)
            return;
        if (onTerminate)
            onTerminate();
        else
            QCoreApplication::quit();
    });
}

void QtAppShell::closeAll()
{
    tour.reset();
    tourView.reset();
    special.reset();
    specialShown = nullptr;
    settings.reset();
    settingsShown = nullptr;
    setup.reset();
    setupShown = nullptr;
    if (about)
        about->close();
}

} // namespace quarrow::gui
