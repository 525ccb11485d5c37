// Draws the settings window and the special-folders window as a user sees them and writes the pictures as PNG files,
// light and dark: the whole settings window (both columns, every section), the same with the folder icon's popover
// open, and the special-folders window. Each picture puts the window, with a title bar as the window system draws
// it, over a plain desktop at twice the point size.
//
// usage: settings_screenshots DIRECTORY

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <iostream>
#include <memory>

#include "app/AppDelegate.h"
#include "gui/SettingsWindow.h"
#include "gui/SpecialFoldersWindow.h"
#include "settings/AppSettings.h"
#include "sim/SimDefaults.h"
#include "sim/SimPermissions.h"
#include "sim/program/SimAppShell.h"
#include "support/SimulatedProgram.h"
#include "ui/SettingsView.h"
#include "ui/SpecialFoldersView.h"

namespace {

using namespace quarrow;

constexpr double scale = 2;
constexpr int titleBar = 28;
constexpr int margin = 40;

QPalette paletteFor(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(40, 40, 42) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 217);
    const QColor button = dark ? QColor(92, 92, 96) : QColor(255, 255, 255);
    const QColor base = dark ? QColor(84, 84, 88) : QColor(255, 255, 255);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, dark ? QColor(110, 110, 114) : QColor(255, 255, 255));
    palette.setColor(QPalette::Midlight, dark ? QColor(80, 80, 84) : QColor(245, 245, 245));
    palette.setColor(QPalette::Mid, dark ? QColor(60, 60, 64) : QColor(200, 200, 200));
    palette.setColor(QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    QColor disabled = text;
    disabled.setAlphaF(0.3);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    return palette;
}

/// The window over a desktop, with its title bar, shadow and rounded corners.
QImage compose(QWidget& window, bool dark)
{
    QApplication::processEvents();
    const QPixmap content = window.grab();
    const QSize size(window.width(), window.height() + titleBar);
    QImage picture(QSize(int((size.width() + 2 * margin) * scale), int((size.height() + 2 * margin) * scale)),
        QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width() + 2 * margin, size.height() + 2 * margin);
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, dark ? QColor(28, 38, 64) : QColor(150, 190, 230));
    sky.setColorAt(1, dark ? QColor(60, 30, 70) : QColor(235, 200, 215));
    painter.fillRect(area, sky);

    const QRectF frame(margin, margin, size.width(), size.height());
    for (int i = 12; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, dark ? 10 : 6));
        painter.drawRoundedRect(frame.adjusted(-i, -i + 6, i, i + 6), 10 + i, 10 + i);
    }
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 10, 10);
    painter.setClipPath(rounded);
    const QColor windowColor = window.palette().color(QPalette::Window);
    painter.fillRect(frame, windowColor);
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), titleBar),
        dark ? windowColor.lighter(115) : windowColor.darker(104));
    const QColor lights[] = {{255, 95, 87}, {254, 188, 46}, {40, 200, 64}};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 0 ? lights[i] : (dark ? QColor(80, 80, 84) : QColor(208, 208, 208)));
        painter.drawEllipse(QPointF(frame.left() + 18 + 20 * i, frame.top() + titleBar / 2.0), 6, 6);
    }
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("Inter"), QStringLiteral("Helvetica Neue"), QStringLiteral("DejaVu Sans")});
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(window.palette().color(QPalette::WindowText));
    painter.drawText(QRectF(frame.left(), frame.top(), frame.width(), titleBar), Qt::AlignCenter, window.windowTitle());
    painter.drawPixmap(QPointF(frame.left(), frame.top() + titleBar), content);
    painter.setClipping(false);
    painter.setPen(QColor(0, 0, 0, dark ? 160 : 50));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: settings_screenshots DIRECTORY\n";
        return 2;
    }
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    int failures = 0;
    auto save = [&](QWidget& window, const QString& name, bool dark) {
        const auto path = folder.filePath(QString("%1-%2.png").arg(name, dark ? "dark" : "light"));
        if (!compose(window, dark).save(path)) {
            std::cerr << "could not write " << path.toStdString() << '\n';
            ++failures;
        } else {
            std::cout << path.toStdString() << '\n';
        }
    };
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        test::SimulatedProgram mac;
        auto& defaults = mac.world.defaults().standard();
        defaults.set(AppSettings::starterChoiceMade, PlistValue(true));
        defaults.set(AppSettings::modifierClick, PlistValue("option"));
        defaults.set(AppSettings::worksOnDesktop, PlistValue(false));
        defaults.set(AppSettings::defaultGroupIconTint, PlistValue("orange"));
        mac.world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::denied);
        mac.launch().app().showSettingsWindow();
        auto* view = mac.program().shell().settingsView();
        {
            gui::SettingsWindow window(*view);
            window.setPalette(paletteFor(dark));
            window.show();
            save(window, QStringLiteral("settings"), dark);
            view->folderIcon().toggle();
            save(window, QStringLiteral("settings-icons"), dark);
            view->folderIcon().close();
        }
        mac.program().app().showSpecialFoldersWindow();
        if (auto* special = mac.program().shell().specialFoldersView()) {
            gui::SpecialFoldersWindow window(*special);
            window.setPalette(paletteFor(dark));
            window.show();
            save(window, QStringLiteral("special-folders"), dark);
        }
    }
    return failures == 0 ? 0 : 1;
}
