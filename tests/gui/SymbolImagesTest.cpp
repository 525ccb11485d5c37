/*
 * Checks symbol drawing by reading pixels back, and icon and tint choices by comparing names and
 * colours. The helpers ahead of the test class measure a drawn image or lay many symbols out on
 * one sheet. Qt Test runs the private slots in the order of declaration, after initTestCase has
 * decided whether there are glyphs to test. The colour tests pass palettes in, so light and dark
 * are both covered in a single run.
 */
#include "gui/SymbolImages.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <memory>
#include <vector>

#include "folders/FolderInfoContext.h"
#include "platform/Localization.h"
#include "runtime/QueueSupport.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "support/ProgramSymbols.h"

namespace quarrow::gui {

/// How many pixels of an image are at least half opaque.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
    return count;
}

/// The smallest rectangle holding every pixel that is not fully transparent.
QRect inkBounds(const QImage& image)
{
    // A default rectangle is empty and uniting it with another gives the other, so the bounds
    // start at the first inked pixel. Ink at (3, 4) and (7, 5) gives x 3, y 4, width 5 and height
    // 2; an image without ink gives an empty rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

/** Every symbol the program draws, in rows of `columns`, in the label colour and in red, on a light half and a
    dark half: the sheet to look at when the glyph set or its drawing changes. */
QImage symbolSheet(const std::vector<SymbolImage>& images, qreal ratio)
{
    const int columns = 12;
    const qreal cell = 28;
    // Rounds up so that a part-filled row still gets its space: 25 images give (25 + 11) / 12 = 3
    // rows. Each row is two cells high, so a half is then 336 by 168 points and the whole sheet
    // 672 by 168.
    const int rows = int((images.size() + columns - 1) / columns);
    const QSizeF half(columns * cell, rows * cell * 2);
    QImage sheet((QSizeF(half.width() * 2, half.height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that all coordinates below are in points and the ratio
    // only adds pixels.
    sheet.setDevicePixelRatio(ratio);
    QPainter painter(&sheet);
    // The second colour differs between the halves: the light one uses the system red, which is
    // resolved against the palette, the dark one a fixed sRGB colour.
    const struct {
        QColor background;
        QColor label;
        TintColor tint;
    } appearances[] = {{Qt::white, QColor(0, 0, 0, 217), TintColor::system(TintColor::Kind::red)},
        {QColor(30, 30, 30), QColor(255, 255, 255, 217), TintColor::sRGB(87.0 / 255, 188.0 / 255, 233.0 / 255)}};
    for (int side = 0; side < 2; ++side) {
        QPalette palette;
        palette.setColor(QPalette::Window, appearances[side].background);
        palette.setColor(QPalette::WindowText, appearances[side].label);
        const qreal left = side * half.width();
        painter.fillRect(QRectF(QPointF(left, 0), half), appearances[side].background);
        for (std::size_t i = 0; i < images.size(); ++i) {
            // Symbol 14 falls in column 2 of row 1: its x is 56 from the half's left edge and its
            // y is 56, with the tinted copy one cell lower at 84.
            const qreal x = left + qreal(i % columns) * cell;
            const qreal y = qreal(i / columns) * cell * 2;
            images[i].paint(painter, QRectF(x, y, cell, cell), appearances[side].label);
            images[i].paint(painter, QRectF(x, y + cell, cell, cell), resolvedColor(appearances[side].tint, palette));
        }
    }
    return sheet;
}

class SymbolImagesTest final : public QObject {
    Q_OBJECT

private slots:
    // A skip in this slot skips every test of the class, so a build without glyphs does not report
    // failures.
    void initTestCase()
    {
        if (!QUARROW_HAS_SYMBOL_SET)
            QSKIP("the build generated no symbol set (no icon package): there are no glyphs to draw");
    }

    void knownNameGivesATemplateAtThirteenPoints()
    {
        const auto folder = symbolImage("folder");
        QVERIFY(folder.has_value());
        QCOMPARE(folder->pointSize(), 13.0);
        QCOMPARE(folder->size(), QSizeF(16, 16));

        const QImage plain = folder->templateImage(1);
        const QImage sharp = folder->templateImage(2);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(16, 16));
        // A shape with empty corners, drawn anew at each ratio rather than scaled up.
        QVERIFY(opaquePixels(plain) > 20);
        // Twice the ratio means about four times the pixels. Asking for more than three times
        // leaves room for edge pixels that fall on the other side of the half-opaque limit.
        QVERIFY(opaquePixels(sharp) > 3 * opaquePixels(plain));
        QCOMPARE(qAlpha(sharp.pixel(0, 0)), 0);
    }

    void imagesTakeTheirColourWhenDrawn()
    {
        const auto star = symbolImage("star.fill");
        QVERIFY(star.has_value());
        const QImage red = star->image(QColor(255, 0, 0), 2);
        const QColor centre = red.pixelColor(red.width() / 2, red.height() / 2);
        QCOMPARE(centre.alpha(), 255);
        QCOMPARE(centre.red(), 255);
        QCOMPARE(centre.green(), 0);

        // Centred on whole points in the target, at the painter's pixel ratio.
        QImage canvas(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
        // The canvas is now 32 by 32 points, while the checks below count pixels. A 16-point
        // symbol centred in it spans pixels 16 to 48, so (32, 32) lies inside and (4, 4) outside.
        canvas.setDevicePixelRatio(2);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        star->paint(painter, QRectF(0, 0, 32, 32), Qt::black);
        // Finishes the painting before the pixels are read.
        painter.end();
        QCOMPARE(qAlpha(canvas.pixel(32, 32)), 255);
        QCOMPARE(qAlpha(canvas.pixel(4, 4)), 0);
    }

    void unknownNamesHaveNoImageAndFallBackToTheFolder()
    {
        QVERIFY(!symbolImage("no.such.symbol").has_value());
        QVERIFY(!symbolImage("").has_value());
        // Unlike symbolImage, which answers an unknown name with no value, this lookup always has
        // something to draw.
        QCOMPARE(symbolImageOrFolder("no.such.symbol").name(), QString("folder"));
        QVERIFY(SymbolImage().isNull());
        QVERIFY(SymbolImage().templateImage(2).isNull());
    }

    void standardAndFolderIconsFollowThePath()
    {
        sim::SimSystemInfo system{"/Users/ann"};
        sim::SimVolumes volumes;
        volumes.addMount({"/", "/dev/disk3s1s1", true, "apfs"});
        volumes.addMount({"/Volumes/Card", "/dev/disk5s1", true, "msdos"});
        // The name is that of the card's mount above without "/dev/", so the two entries describe
        // the same disk.
        volumes.addDisk("disk5s1", {false, true, "CARD"});
        BaseLocalizer localizer;
        // The services passed by name are locals declared earlier, so they outlive the context
        // built on them.
        FolderInfoContext context(system, volumes, localizer, std::make_unique<MutexLock>());

        struct Row {
            const char* url;
            const char* symbol;
        };
        // Only the root of the card gets the card's symbol; a folder inside it is a plain folder,
        // and so is a text that is no address.
        const Row rows[] = {
            {"file:///Users/ann/Downloads/", "arrow.down.circle"},
            {"file:///Volumes/Card/", "sdcard"},
            {"file:///Volumes/Card/Photos/", "folder"},
            {"quarrow:network", "network"},
            {"quarrow:server/nas", "server.rack"},
            {"not a url", "folder"},
        };
        for (const auto& row : rows)
            QCOMPARE(standardIcon(context, row.url).name(), QString(row.symbol));
        // Takes a plain path, not an address. The simulated home is /Users/ann, and the trailing
        // slash does not keep it from being recognised.
        QCOMPARE(folderIcon(context, "/Users/ann/").name(), QString("house"));
    }

    void everySymbolTheProgramDrawsIsThereAndCentred()
    {
        std::vector<SymbolImage> images;
        for (const auto& name : test::programSymbolNames()) {
            const auto image = symbolImage(name);
            // A failed check leaves the slot at once with the symbol's name, so the image is
            // dereferenced only when present, and the sheet further down is written only when
            // every symbol has passed.
            QVERIFY2(image.has_value(), name.c_str());
            images.push_back(*image);
            // The glyph's ink sits in the middle of its square, within a point either way.
            const QImage drawn = image->templateImage(2);
            const QRect ink = inkBounds(drawn);
            QVERIFY2(ink.width() > 8 && ink.height() > 8, name.c_str());
            // Measured in pixels at ratio 2, so the limit of 2 is one point. QRectF keeps halves
            // that QRect::center() would round away: ink from x 6 with width 20 has its centre at
            // 16, the middle of a 32-pixel image, for an offset of 0.
            const QPointF offset = QRectF(ink).center() - QRectF(drawn.rect()).center();
            QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2, name.c_str());
        }
        // QUARROW_SYMBOL_SHEET=sheet.png keeps a picture of them all, light and dark, at twice the pixel ratio.
        if (const QString path = qEnvironmentVariable("QUARROW_SYMBOL_SHEET"); !path.isEmpty())
            QVERIFY(symbolSheet(images, 2).save(path));
    }

    void tintsResolveForTheAppearance()
    {
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);

        // No tint and an unknown tint name both give the palette's text colour. Red changes with
        // the palette, while blue stays the same in both.
        QCOMPARE(symbolColor(std::nullopt, light), QColor(Qt::black));
        QCOMPARE(symbolColor(std::string("mauve"), dark), QColor(Qt::white));
        QCOMPARE(symbolColor(std::string("red"), light), QColor(255, 59, 48));
        QCOMPARE(symbolColor(std::string("red"), dark), QColor(255, 69, 58));
        const QColor blue = symbolColor(std::string("blue"), dark);
        // Compared through rgb(), which rounds to 8 bits a channel; QColor's own comparison looks
        // at finer values, where a colour made from fractions can differ slightly.
        QCOMPARE(blue.rgb(), QColor(87, 188, 233).rgb());
        QCOMPARE(symbolColor(std::string("blue"), light).rgb(), blue.rgb());
    }
};

} // namespace quarrow::gui

// The macro defines main(), so it stands outside the namespace and names the class in full.
QTEST_MAIN(quarrow::gui::SymbolImagesTest)
#include "SymbolImagesTest.moc"
