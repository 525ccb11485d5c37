// A Qt file dialog for the desktop tests: Qt's own (not the platform's) dialog, so its widgets are on the
// accessibility bus, opened in the folder given as the first argument. When accepted it prints the chosen path on
// standard output and exits 0; when rejected it exits 1.
#include <QApplication>
#include <QFileDialog>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFileDialog dialog(nullptr, QStringLiteral("Open a file"), argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 1;
    std::printf("%s\n", dialog.selectedFiles().front().toLocal8Bit().constData());
    std::fflush(stdout);
    return 0;
}
