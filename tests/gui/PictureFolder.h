#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <optional>

#include "ReferencePicture.h"

namespace quarrow::gui::pictures {

/** Where a program of pictures writes what it draws, read from its command line:
    `DIRECTORY [--references FOLDER | --update-references FOLDER]`. With `--references` each picture that has a
    reference is compared with the picture of the same name in FOLDER; with `--update-references` it is written there
    as the new reference. */
class PictureFolder final {
public:
    /// The folder the command line names, made if missing; nothing (and the usage on standard error) when the
    /// command line is wrong or the folder cannot be made.
    static std::optional<PictureFolder> fromArguments(int argc, char** argv);

    /** Writes `picture` as `name` (a PNG file name) in the folder and prints its path. A picture that `hasReference`
        is then compared with its reference (printing what differs, and where its difference is drawn) or written
        as the new reference. Answers false when a file cannot be written or the picture differs. */
    bool save(const QImage& picture, const QString& name, bool hasReference = true, const Tolerance& tolerance = {});

    const QDir& folder() const { return out; }

private:
    enum class Mode { draw, check, update };
    PictureFolder(QDir out, Mode mode, QDir references);

    QDir out;
    Mode mode;
    QDir references;
};

} // namespace quarrow::gui::pictures
