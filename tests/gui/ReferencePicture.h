#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace quarrow::gui::pictures {

/// How far a drawing may stray from its reference picture and still count as the same drawing.
struct Tolerance {
    /// The largest difference of one colour channel (0 to 255) between two pixels that still counts as the same
    /// pixel: the room anti-aliasing takes along an edge drawn a little differently.
    int channel = 40;
    /// The share of pixels that may differ by more than `channel`: a few stray pixels of text or a curve.
    double share = 0.00005;
};

/// Where a drawing differs from its reference picture.
struct Difference {
    /// Pixels whose colours differ by more than the tolerance's channel, counting every pixel that only one of the two
    /// pictures covers.
    long long differing = 0;
    /// Pixels of both pictures taken together (the larger width by the larger height).
    long long total = 0;
    /// Whether the two pictures have different sizes.
    bool sizeDiffers = false;
    /// The drawing faded, with every differing pixel in red.
    QImage picture;
};

/// The pixels of `drawn` that differ from `reference` by more than `tolerance.channel` in a channel. Both are read as
/// opaque RGB; pictures of different sizes are laid over each other from their top-left corners.
Difference difference(const QImage& drawn, const QImage& reference, const Tolerance& tolerance);

/// Whether `found` stays within `tolerance`.
bool isWithin(const Difference& found, const Tolerance& tolerance);

/** Compares the drawing `drawn`, written at `drawnPath`, with the reference picture at `referencePath`. Answers an
    empty string when they match within `tolerance` (and removes a difference an earlier run left). Otherwise writes
    the difference beside the drawing (`NAME-diff.png`) and answers a message naming the three files, how much differs,
   and the command that takes a deliberate change into the references. A missing or unreadable reference is a difference
   too. */
std::string checkAgainstReference(
    const QImage& drawn, const QString& drawnPath, const QString& referencePath, const Tolerance& tolerance = {});

/** Makes the drawings of this process independent of the machine and of the moment: widgets that take the
    application's font get Inter (which scripts/bootstrap installs) rather than whatever the font configuration falls
    back to, and a text field's caret stays on rather than blinking. Call once the application exists. */
void holdDrawingSteady();

/// The command that draws the pictures again and copies them into the references folders of the source tree.
inline constexpr const char* updateCommand = "cmake --build --preset debug --target update-references";

} // namespace quarrow::gui::pictures
