#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Dialogs.h"

namespace quarrow::gui {

/** The dialogs of a program running on a real desktop: alerts as message boxes, Open and Save panels as the
    desktop's file dialogs, the list of versions as an item dialog. Each is shown modally from a later turn of the Qt
    event loop, so the call returns at once and the answer arrives as its own task; `parent` (which may be null)
    centres them. Main (GUI) thread only. */
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);

    void runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer) override;
    void runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer) override;
    void runListChoice(
        ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer) override;

private:
    QPointer<QWidget> parent;
};

} // namespace quarrow::gui
