/*
 * Compares a drawing with its stored reference pixel by pixel and puts the outcome into a message.
 * `checkAgainstReference` loads the reference, has `difference` count and paint the differing
 * pixels, and lets `isWithin` judge the count. A tolerance works at two levels: how far one pixel
 * may stray, and how many pixels may stray further.
 */
#include "ReferencePicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarrow::gui::pictures {

namespace {

// The largest of the three channel differences, ignoring alpha. (10, 20, 30) against (12, 60, 30)
// gives 2, 40 and 0, so 40, which the default tolerance still accepts.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

/// A pixel of the drawing as the difference picture shows it where nothing differs: pale grey, its shapes still
/// readable.
QRgb faded(QRgb pixel)
{
    // Squeezes grey 0 to 255 into 150 to 255: black becomes 150, 128 becomes 202, white stays 255.
    const int grey = 150 + qGray(pixel) * 105 / 255;
    return qRgb(grey, grey, grey);
}

const QRgb differingColour = qRgb(255, 0, 0);
/// Pixels that differ, but within the tolerance: anti-aliasing at work.
const QRgb nearlyColour = qRgb(255, 200, 120);

// Takes a share, not a percentage: 0.00005 becomes "0.005%".
std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f%%", share * 100);
    return text;
}

} // namespace

Difference difference(const QImage& drawn, const QImage& reference, const Tolerance& tolerance)
{
    // One 32-bit format for both lets the loop read their lines as QRgb values.
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    Difference found;
    found.sizeDiffers = a.size() != b.size();
    // Widened before multiplying, so a large picture cannot overflow `int`.
    found.total = static_cast<long long>(width) * height;
    found.picture = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* lineA = y < a.height() ? reinterpret_cast<const QRgb*>(a.constScanLine(y)) : nullptr;
        const auto* lineB = y < b.height() ? reinterpret_cast<const QRgb*>(b.constScanLine(y)) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(found.picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool inA = lineA && x < a.width();
            const bool inB = lineB && x < b.width();
            // A pixel outside either picture differs whatever its colour. 100x50 against 100x52
            // gives at least 200 differing pixels of 5200.
            if (!inA || !inB) {
                ++found.differing;
                out[x] = differingColour;
                continue;
            }
            const int distance = channelDistance(lineA[x], lineB[x]);
            if (distance > tolerance.channel) {
                ++found.differing;
                out[x] = differingColour;
            } else {
                out[x] = distance > 0 ? nearlyColour : faded(lineA[x]);
            }
        }
    }
    return found;
}

// Different sizes never match, however few pixels differ, and neither do two empty pictures. At
// 410x300 the default share allows 6.15 of 123000 pixels, so 6 pass and 7 fail.
bool isWithin(const Difference& found, const Tolerance& tolerance)
{
    return !found.sizeDiffers && found.total > 0
        && static_cast<double>(found.differing) <= tolerance.share * static_cast<double>(found.total);
}

void holdDrawingSteady()
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

std::string checkAgainstReference(
    const QImage& drawn, const QString& drawnPath, const QString& referencePath, const Tolerance& tolerance)
{
    const std::string update = std::string("; if the change is meant, take it into the references with ")
        + updateCommand + " and look at the pictures it changes";
    const QImage reference(referencePath);
    // A null image means the file is missing or could not be decoded.
    if (reference.isNull())
        return "no reference picture " + referencePath.toStdString() + " for " + drawnPath.toStdString() + update;
    const Difference found = difference(drawn, reference, tolerance);
    const QFileInfo info(drawnPath);
    // `completeBaseName` cuts at the last dot, so "menu.dark.png" gives "menu.dark-diff.png".
    const QString diffPath = info.dir().filePath(info.completeBaseName() + QStringLiteral("-diff.png"));
    if (isWithin(found, tolerance)) {
        // A difference left by an earlier run would belong to another drawing.
        QFile::remove(diffPath);
        return {};
    }
    const bool wroteDiff = found.picture.save(diffPath);
    std::string message = drawnPath.toStdString() + " differs from " + referencePath.toStdString() + ": ";
    if (found.sizeDiffers)
        message += "it is " + std::to_string(drawn.width()) + "x" + std::to_string(drawn.height())
            + " pixels, the reference " + std::to_string(reference.width()) + "x" + std::to_string(reference.height())
            + "; ";
    // The total cannot be zero here, since the loaded reference is not null.
    message += std::to_string(found.differing) + " of " + std::to_string(found.total) + " pixels ("
        + percent(double(found.differing) / double(found.total)) + ") differ by more than "
        + std::to_string(tolerance.channel) + " in a channel, " + percent(tolerance.share) + " may; "
        + (wroteDiff ? "the differing pixels are red in " + diffPath.toStdString()
                     : "the difference could not be written to " + diffPath.toStdString())
        + update;
    return message;
}

} // namespace quarrow::gui::pictures
