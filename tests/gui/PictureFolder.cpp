/*
 * Turns a command line into an output folder and a mode, then writes pictures there under those
 * settings. `fromArguments` settles mode and folders once, and `save` reads them on later calls.
 * The drawing is written before its reference is touched, so a picture that fails the comparison
 * can still be looked at.
 */
#include "PictureFolder.h"

#include <QFileInfo>
#include <iostream>
#include <string_view>
#include <utility>

namespace quarrow::gui::pictures {

PictureFolder::PictureFolder(QDir out, Mode mode, QDir references)
    : out(std::move(out))
    , mode(mode)
    , references(std::move(references))
{
}

std::optional<PictureFolder> PictureFolder::fromArguments(int argc, char** argv)
{
    const std::string program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString() : "";
    Mode mode = Mode::draw;
    // `argc` counts the program itself: 2 is DIRECTORY alone, 4 adds an option and its folder.
    // Three, or four with an unknown option, ends in the usage text.
    if (argc == 4 && std::string_view(argv[2]) == "--references")
        mode = Mode::check;
    else if (argc == 4 && std::string_view(argv[2]) == "--update-references")
        mode = Mode::update;
    else if (argc != 2) {
        std::cerr << "usage: " << program << " DIRECTORY [--references FOLDER | --update-references FOLDER]\n";
        return std::nullopt;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir references(mode == Mode::draw ? QString() : QString::fromLocal8Bit(argv[3]));
    // The references folder is made only for an update. When checking, a missing folder surfaces
    // later, as a missing reference for the picture being compared.
    for (const QDir* folder : {&out, mode == Mode::update ? &references : nullptr}) {
        if (folder && !QDir().mkpath(folder->path())) {
            std::cerr << program << ": cannot make " << folder->path().toStdString() << '\n';
            return std::nullopt;
        }
    }
    return PictureFolder(out, mode, references);
}

bool PictureFolder::save(const QImage& picture, const QString& name, bool hasReference, const Tolerance& tolerance)
{
    const QString path = out.filePath(name);
    if (!picture.save(path)) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << '\n';
    if (!hasReference || mode == Mode::draw)
        return true;
    const QString reference = references.filePath(name);
    if (mode == Mode::update) {
        if (!picture.save(reference)) {
            std::cerr << "cannot write " << reference.toStdString() << '\n';
            return false;
        }
        std::cout << "  reference: " << reference.toStdString() << '\n';
        return true;
    }
    // An empty answer means a match; otherwise it is the message to print.
    const std::string differs = checkAgainstReference(picture, path, reference, tolerance);
    if (differs.empty())
        return true;
    std::cerr << differs << '\n';
    return false;
}

} // namespace quarrow::gui::pictures
