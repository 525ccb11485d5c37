// Draws the quick tour as a user sees it and writes the pictures as PNG files, light and dark: each of its six cards,
// its scene held at a moment in the middle of the animation. Each picture puts the window, with a title bar as the
// window system draws it, over a plain desktop at twice the point size.
//
// usage: tour_screenshots DIRECTORY

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <iostream>

#include "WindowPicture.h"
#include "gui/TourWindow.h"
#include "platform/Localization.h"
#include "ui/TourView.h"

namespace {

using namespace quarrow;
using namespace gui::pictures;

struct Shot {
    const char* name;
    /// Seconds into the scene's loop: where its story is told best.
    double sceneTime;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tour_screenshots DIRECTORY\n";
        return 2;
    }
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    const Shot shots[] = {
        {"tour-1-open", 1.35},
        {"tour-2-jump", 1.65},
        {"tour-3-add", 1.95},
        {"tour-4-edit", 2.2},
        {"tour-5-rearrange", 1.9},
        {"tour-6-menu-bar", 2.5},
    };
    int failures = 0;
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        for (std::size_t card = 0; card < std::size(shots); ++card) {
            BaseLocalizer localizer;
            TourView view(localizer);
            for (std::size_t i = 0; i < card; ++i)
                view.next();
            gui::TourWindow window(view);
            window.setPalette(paletteFor(dark));
            window.holdScene(shots[card].sceneTime);
            window.show();
            const auto path = folder.filePath(QString("%1-%2.png").arg(shots[card].name, dark ? "dark" : "light"));
            if (!compose(window, dark).save(path)) {
                std::cerr << "could not write " << path.toStdString() << '\n';
                ++failures;
            } else {
                std::cout << path.toStdString() << '\n';
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
