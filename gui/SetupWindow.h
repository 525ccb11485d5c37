#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quarrow {
class SetupView;
}

namespace quarrow::gui {

/** The setup window: draws the core's setup view (the two grants, the help row, the starter choice and "Go") with Qt
    widgets at the view's measures, and hands every press to the view. It decides nothing: what shows, what a button
    says and whether it takes clicks all come from `SetupView::content()`, read again whenever the view reports a
    change. Follows the palette it is given, light or dark. Main thread only; the view must outlive it. */
class SetupWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SetupWindow(SetupView& view, QWidget* parent = nullptr);
    ~SetupWindow() override;

    /// Shows the view's content as it stands now.
    void refresh();

    // The controls, for tests.
    QPushButton* accessibilityButton() const { return accessibility.button; }
    QPushButton* finderButton() const { return finder.button; }
    QPushButton* goButton() const { return go; }
    QWidget* troubleshootingRow() const { return trouble; }
    QWidget* starterChoice() const { return starter; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct GrantRowWidgets {
        QLabel* symbol = nullptr;
        QLabel* title = nullptr;
        QLabel* detail = nullptr;
        QLabel* granted = nullptr;
        QPushButton* button = nullptr;
    };
    QWidget* makeGrantRow(GrantRowWidgets& row, void (SetupView::*press)());
    void applyColors();

    SetupView& view;
    QLabel* icon = nullptr;
    QLabel* welcome = nullptr;
    QLabel* intro = nullptr;
    GrantRowWidgets accessibility;
    GrantRowWidgets finder;
    QFrame* divider = nullptr;
    QWidget* trouble = nullptr;
    QLabel* troubleText = nullptr;
    QPushButton* reset = nullptr;
    QPushButton* help = nullptr;
    QPushButton* quit = nullptr;
    QWidget* starter = nullptr;
    QLabel* startWith = nullptr;
    QRadioButton* basic = nullptr;
    QRadioButton* sidebar = nullptr;
    QCheckBox* favorites = nullptr;
    QCheckBox* locations = nullptr;
    QCheckBox* tags = nullptr;
    QWidget* ready = nullptr;
    QLabel* allSet = nullptr;
    QPushButton* go = nullptr;
    bool isRefreshing = false;
};

} // namespace quarrow::gui
