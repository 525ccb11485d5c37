#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

namespace quarrow {
class SpecialFoldersView;
}

namespace quarrow::gui {

namespace FormControls {
class CheckBox;
}

/** The special-folders window: draws the core's view (a tick box with an icon per special folder, under their
    section headers, and the note) and hands every tick to it. Follows the palette it is given, light or dark. Main
    thread only; the view must outlive it. */
class SpecialFoldersWindow final : public QWidget {
public:
    explicit SpecialFoldersWindow(SpecialFoldersView& view, QWidget* parent = nullptr);
    ~SpecialFoldersWindow() override;

    /// Shows the view's ticks as they stand now.
    void refresh();
    /// The tick box of a row; null when there is none.
    QAbstractButton* box(const QString& title) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    SpecialFoldersView& view;
    /// Expires with the view: a window dropped after its view says nothing to it.
    std::weak_ptr<const bool> viewAlive;
    QLabel* intro = nullptr;
    QLabel* note = nullptr;
    std::vector<QLabel*> headers;
    std::map<std::string, FormControls::CheckBox*> boxes;
};

} // namespace quarrow::gui
