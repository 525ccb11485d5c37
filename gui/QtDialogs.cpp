/*
 * Turns each request into a Qt dialog built on the stack inside a zero-delay timer callback. The
 * callback owns the request and the answer function and captures nothing of the `QtDialogs`
 * itself, so a queued dialog does not depend on that object still existing. `exec` holds the
 * callback in a nested event loop until the user is done. The result is then translated into a
 * button position, a path or a list index, and passed to `onAnswer`.
 */
#include "gui/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace quarrow::gui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

/// The name filter of the content types the simulated and real systems know; empty for any file.
QString nameFilter(const std::vector<std::string>& contentTypes)
{
    // Unknown types add no pattern, so a list of only unknown types leaves the panel unfiltered.
    // JSON and plain text together give "Documents (*.json *.txt)".
    QStringList patterns;
    for (const auto& type : contentTypes) {
        if (type == "public.json")
            patterns << QStringLiteral("*.json");
        else if (type == "public.plain-text")
            patterns << QStringLiteral("*.txt");
    }
    if (patterns.isEmpty())
        return {};
    return QObject::tr("Documents (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

QtDialogs::QtDialogs(QWidget* parent)
    : parent(parent)
{
}

void QtDialogs::runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer)
{
    // The copied `parent` is a `QPointer`: if the widget is destroyed before this callback starts,
    // it reads null and the box opens without a parent.
    QTimer::singleShot(0, [parent = parent, request = std::move(request), onAnswer = std::move(onAnswer)] {
        QMessageBox box(request.isWarning ? QMessageBox::Warning : QMessageBox::Information, QString(),
            qs(request.message), QMessageBox::NoButton, parent);
        box.setInformativeText(qs(request.informativeText));
        auto buttons = request.buttons;
        // An empty list still needs one button, because `made.front()` below requires an element;
        // the answer is then 0.
        if (buttons.empty())
            buttons.push_back("OK");
        std::vector<QPushButton*> made;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const bool isCancel = buttons[i] == "Cancel";
            // The first button accepts whatever its text is. "Replace", "Cancel", "Keep Both" get
            // the accept, reject and action roles. Cancel is recognised by its exact text and also
            // becomes the button that Escape presses.
            auto role
                = i == 0 ? QMessageBox::AcceptRole : (isCancel ? QMessageBox::RejectRole : QMessageBox::ActionRole);
            made.push_back(box.addButton(qs(buttons[i]), role));
            if (isCancel)
                box.setEscapeButton(made.back());
        }
        box.setDefaultButton(made.front());
        box.exec();
        // The answer is the position in the request's list, which `made` mirrors one to one:
        // clicking "Keep Both" in "Replace", "Cancel", "Keep Both" answers 2. Starting from 0
        // makes the first button the fallback.
        std::size_t answer = 0;
        for (std::size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i])
                answer = i;
        // Closed without a button: the Cancel button when there is one, else the default.
        if (!box.clickedButton())
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] == "Cancel")
                    answer = i;
        onAnswer(answer);
    });
}

void QtDialogs::runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer)
{
    QTimer::singleShot(0, [parent = parent, request = std::move(request), onAnswer = std::move(onAnswer)] {
        QFileDialog dialog(parent, qs(request.title));
        if (request.startingFolder)
            dialog.setDirectory(qs(*request.startingFolder));
        if (request.kind == FilePanelRequest::Kind::save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.selectFile(qs(request.suggestedName));
            // Only the first type decides the suffix: a name typed as "plan" comes back as
            // "plan.json", while a name that already has a suffix keeps it.
            if (!request.allowedContentTypes.empty() && request.allowedContentTypes.front() == "public.json")
                dialog.setDefaultSuffix(QStringLiteral("json"));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(request.isFoldersOnly ? QFileDialog::Directory : QFileDialog::ExistingFile);
            if (request.isFoldersOnly)
                dialog.setOption(QFileDialog::ShowDirsOnly);
        }
        // Read-only mode takes away the dialog's folder creation, but also renaming and deleting.
        // It is turned on for Open panels only; a Save panel stays writable even when
        // `canCreateFolders` is false.
        if (!request.canCreateFolders)
            dialog.setOption(QFileDialog::ReadOnly, request.kind == FilePanelRequest::Kind::open);
        if (const auto filter = nameFilter(request.allowedContentTypes); !filter.isEmpty() && !request.isFoldersOnly)
            dialog.setNameFilter(filter);
        if (!request.prompt.empty())
            dialog.setLabelText(QFileDialog::Accept, qs(request.prompt));
        if (!request.message.empty())
            dialog.setLabelText(QFileDialog::LookIn, qs(request.message));
        // Cancelling and accepting without a selection both answer with no path, which also keeps
        // `front()` off an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return onAnswer(std::nullopt);
        onAnswer(dialog.selectedFiles().front().toStdString());
    });
}

void QtDialogs::runListChoice(ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer)
{
    QTimer::singleShot(0, [parent = parent, request = std::move(request), onAnswer = std::move(onAnswer)] {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(qs(request.title));
        dialog.setLabelText(qs(request.message));
        QStringList items;
        for (const auto& item : request.items)
            items << qs(item);
        dialog.setComboBoxItems(items);
        dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
        dialog.setOkButtonText(qs(request.confirmTitle));
        dialog.setCancelButtonText(QObject::tr("Cancel"));
        if (dialog.exec() != QDialog::Accepted)
            return onAnswer(std::nullopt);
        // The dialog gives back the chosen text, not its position, so the index is looked up in
        // request order: choosing B from A, B, C answers 1. Of two equal texts, the first position
        // is answered.
        const auto index = items.indexOf(dialog.textValue());
        onAnswer(index < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(index)));
    });
}

} // namespace quarrow::gui
