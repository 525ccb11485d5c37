/*
 * Compares small plain pictures with references and checks which pixels count as different, when a
 * drawing still passes and what is left on disk. The first tests call `difference` and hand its
 * result to `isWithin`. The later ones go through `checkAgainstReference`, which works on files
 * and answers with a message that is empty when the drawing passes. Those tests keep their files
 * in a temporary folder of their own.
 */
#include "ReferencePicture.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace quarrow::gui::pictures {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

QImage plain(int width, int height, QRgb colour = qRgb(200, 200, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct ToleranceCase {
    const char* name;
    /// How far each changed pixel's red channel moves.
    int step;
    int changedPixels;
    long long differing;
    bool isWithin;
};

class ReferencePictureTolerance : public ::testing::TestWithParam<ToleranceCase> { };

// A 100 by 100 picture against its reference, with 5 pixels (0.05%) allowed to differ by more than 40.
TEST_P(ReferencePictureTolerance, CountsOnlyPixelsPastTheChannelStep)
{
    const auto& row = GetParam();
    // 0.0005 of 10,000 pixels is 5, and the limit itself still passes: 5 stray pixels are within
    // it, 6 are not.
    const Tolerance tolerance{40, 0.0005};
    const QImage reference = plain(100, 100);
    QImage drawn = reference;
    // 7 shares no factor with 100, so the first 100 steps land in 100 different columns and no
    // pixel is hit twice: 100 changes give exactly 100 differing pixels. From i = 100 the
    // positions repeat.
    for (int i = 0; i < row.changedPixels; ++i)
        drawn.setPixel(i * 7 % 100, i * 13 % 100, qRgb(200 - row.step, 200, 200));
    const Difference found = difference(drawn, reference, tolerance);
    EXPECT_EQ(found.differing, row.differing);
    EXPECT_EQ(found.total, 10000);
    EXPECT_EQ(isWithin(found, tolerance), row.isWithin);
}

// A step of 40 equals the channel limit and counts for nothing, while 41 counts, so the cases sit
// on both sides of that edge.
INSTANTIATE_TEST_SUITE_P(Cases, ReferencePictureTolerance,
    ::testing::Values(ToleranceCase{"Identical", 0, 0, 0, true},
        ToleranceCase{"AntiAliasingEverywhereWithinTheStep", 40, 400, 0, true},
        ToleranceCase{"AFewStrayPixels", 41, 5, 5, true}, ToleranceCase{"OneTooMany", 41, 6, 6, false},
        ToleranceCase{"AWrongColourOverARow", 120, 100, 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReferencePicture, APictureOfAnotherSizeDiffersAndItsDifferenceCoversBoth)
{
    const Difference found = difference(plain(10, 8), plain(8, 10), {});
    EXPECT_TRUE(found.sizeDiffers);
    // A share of 1 lets the whole picture differ, so the sizes alone must make this fail.
    EXPECT_FALSE(isWithin(found, {0, 1}));
    EXPECT_EQ(found.picture.size(), QSize(10, 10));
    // What only one of them covers: two columns of the drawing's 8 rows, two rows of the reference's 8 columns, and
    // the corner neither covers.
    EXPECT_EQ(found.differing, 2 * 8 + 2 * 8 + 4);
}

TEST(ReferencePicture, ADifferenceIsDrawnBesideTheDrawingAndNamedInTheMessage)
{
    test::TempDir folder;
    const QString drawnPath = QString::fromStdString((folder.path() / "panel-light.png").string());
    const QString referencePath = QString::fromStdString((folder.path() / "reference.png").string());
    // The difference takes the drawing's name with `-diff` before the extension.
    const QString diffPath = QString::fromStdString((folder.path() / "panel-light-diff.png").string());
    ASSERT_TRUE(plain(20, 20).save(referencePath));
    QImage drawn = plain(20, 20);
    // Red falls from 200 to 0, far past the step of 40, and with a share of 0 this one pixel is
    // enough to fail.
    drawn.setPixel(3, 4, qRgb(0, 0, 0));

    const std::string message = checkAgainstReference(drawn, drawnPath, referencePath, {40, 0});
    EXPECT_THAT(message,
        AllOf(HasSubstr(drawnPath.toStdString()), HasSubstr(referencePath.toStdString()),
            HasSubstr(diffPath.toStdString()), HasSubstr("1 of 400 pixels"), HasSubstr(updateCommand)));
    const QImage diff(diffPath);
    ASSERT_FALSE(diff.isNull());
    EXPECT_EQ(diff.pixel(3, 4), qRgb(255, 0, 0));
    // Pure red marks a differing pixel, so a matching one must come out in another colour.
    EXPECT_NE(diff.pixel(0, 0), qRgb(255, 0, 0));

    // Once the drawing matches again, the difference of the earlier run is gone.
    EXPECT_EQ(checkAgainstReference(plain(20, 20), drawnPath, referencePath, {40, 0}), "");
    EXPECT_FALSE(QFile::exists(diffPath));
}

TEST(ReferencePicture, AMissingReferenceIsAFailureThatSaysHowToMakeIt)
{
    test::TempDir folder;
    const QString missing = QString::fromStdString((folder.path() / "none.png").string());
    const std::string message
        = checkAgainstReference(plain(4, 4), QString::fromStdString((folder.path() / "a.png").string()), missing);
    EXPECT_THAT(message, AllOf(HasSubstr("no reference picture"), HasSubstr(updateCommand)));
}

} // namespace
} // namespace quarrow::gui::pictures
