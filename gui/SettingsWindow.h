#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/FormControls.h"
#include "gui/IconChooserPopover.h"
#include "ui/SettingsView.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quarrow {
class IconChooser;
} // namespace quarrow

namespace quarrow::gui {

/** The settings window: draws the core's settings view as two columns of grouped sections (rounded boxes, switches,
    a pop-up button, icon choosers with their popover, the favorites file's menu) and the footer's links, and hands
    every change and press to the view. It decides nothing: what shows and in which state comes from
    `SettingsView::content()`, read again whenever the view reports a change. Menus and the popover open inside the
    window, so the window works the same when it is drawn into the simulated desktop. Follows the palette it is
    given, light or dark. Main thread only; the view must outlive it. */
class SettingsWindow final : public QWidget {
public:
    explicit SettingsWindow(SettingsView& view, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    /// Shows the view's content as it stands now.
    void refresh();

    // The controls, for tests and the simulated desktop.
    /// The switch or pop-up button bound to a setting key; null when none shows.
    QAbstractButton* control(const std::string& key) const;
    /// The icon chooser's button of a symbol key ("defaultFolderIcon", "defaultGroupIcon").
    QAbstractButton* iconButton(const std::string& key) const;
    /// A visible button or link with that title; null when none shows.
    QAbstractButton* button(const QString& title) const;
    /// The "More favorites options" button.
    QAbstractButton* moreButton() const;
    /// The open icon popover; null when none is open.
    IconChooserPopover* popover() const;
    /// The open menu; null when none is open.
    FormControls::MenuPanel* openMenu() const;
    /// The texts of the notes shown.
    QStringList notes() const;

protected:
    void changeEvent(QEvent* event) override;
    /// While the shortcut's recorder records, keys go to it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RowWidgets {
        QWidget* widget = nullptr;
        QLabel* label = nullptr;
        QLabel* text = nullptr;
        QLabel* symbol = nullptr;
        QAbstractButton* control = nullptr;
        std::vector<QPushButton*> buttons;
        QPushButton* more = nullptr;
        IconChooser* chooser = nullptr;
    };
    struct SectionWidgets {
        QWidget* widget = nullptr;
        QLabel* title = nullptr;
        QWidget* box = nullptr;
        QVBoxLayout* rows = nullptr;
    };

    void applyColors();
    RowWidgets& rowFor(const std::string& id, int kind);
    void openChooser(IconChooser& chooser, QWidget* anchor);
    void openMenu(const SettingsView::OpenMenu& menu, QWidget* anchor);
    void closeOverlay();

    SettingsView& view;
    /// Expires with the view: a window dropped after its view says nothing to it.
    std::weak_ptr<const bool> viewAlive;
    std::vector<SectionWidgets> leftSections;
    std::vector<SectionWidgets> rightSections;
    QVBoxLayout* leftColumn = nullptr;
    QVBoxLayout* rightColumn = nullptr;
    std::map<std::string, RowWidgets> rows;
    std::vector<QPushButton*> links;
    QLabel* version = nullptr;
    FormControls::Overlay* overlay = nullptr;
    IconChooserPopover* shownPopover = nullptr;
    IconChooser* popoverChooser = nullptr;
    FormControls::MenuPanel* shownMenu = nullptr;
    /// The row whose menu shows.
    std::string menuRow;
    bool isRefreshing = false;
};

} // namespace quarrow::gui
