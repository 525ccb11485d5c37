/*
 * Builds a two-column form from the view's content and keeps it in step with that content. The
 * constructor makes the columns, sections, links and overlay once; refresh reads the content
 * again, has rowFor build a row's widgets when its id first turns up, and reuses them from the
 * rows map afterwards. Clicks and recorded keys go to the view, and its onChange leads back to
 * refresh. The overlay holds a menu or a popover, tracked by shownMenu, menuRow, shownPopover and
 * popoverChooser, which refresh compares with what the view says is open.
 */
#include "gui/SettingsWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "gui/IconFaceButton.h"
#include "gui/QtKeys.h"
#include "gui/SectionBox.h"
#include "gui/SymbolImages.h"
#include "ui/IconChooser.h"

namespace quarrow::gui {

using namespace FormControls;
using Kind = SettingsView::RowKind;

namespace {

/// The grouped form's measures: boxes inset 20 from a column's sides, sections 18 apart, their titles 6 above; rows
/// inset as far as the lines between them.
constexpr int formInset = 20;
constexpr int sectionSpacing = 18;
constexpr int titleGap = 6;
constexpr int rowInset = SectionBox::lineInset;
constexpr int rowPadding = 7;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

SettingsWindow::SettingsWindow(SettingsView& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , view(view)
    , viewAlive(view.watch())
{
    using Layout = SettingsView::Layout;
    setWindowTitle(qs(view.windowTitle()));
    setFont(formFont(bodySize));
    setAutoFillBackground(true);
    setFixedWidth(int(Layout::width));

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto makeColumn = [&](QVBoxLayout*& column, int bottom) {
        auto* holder = new QWidget(this);
        holder->setFixedWidth(int(Layout::columnWidth));
        column = new QVBoxLayout(holder);
        column->setContentsMargins(formInset, formInset, formInset, bottom);
        column->setSpacing(sectionSpacing);
        columns->addWidget(holder, 0, Qt::AlignTop);
        return holder;
    };
    makeColumn(leftColumn, formInset);
    // The right column ends with the footer, which keeps its own distance from the bottom.
    auto* right = makeColumn(rightColumn, 0);
    // Takes back the top alignment makeColumn gave, so that this holder fills the window's height
    // and its stretch can push the footer to the bottom even when the left column is the taller
    // one.
    columns->setAlignment(right, Qt::Alignment());

    const auto content = view.content();
    // The number of sections is settled here: refresh fills the ones made now and adds none, so
    // titles and rows may change later but not the count.
    auto makeSections = [&](const std::vector<SettingsView::Section>& sections, QVBoxLayout* column,
                            std::vector<SectionWidgets>& made) {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            SectionWidgets section;
            section.widget = new QWidget(this);
            auto* stack = new QVBoxLayout(section.widget);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(titleGap);
            section.title = new QLabel(section.widget);
            section.title->setFont(formFont(bodySize, true));
            section.title->setContentsMargins(rowInset, 0, 0, 0);
            stack->addWidget(section.title);
            section.box = new SectionBox(section.widget);
            section.rows = new QVBoxLayout(section.box);
            section.rows->setContentsMargins(0, 2, 0, 2);
            // The one pixel left between rows is where SectionBox draws its line; without it the
            // line would lie on the seam of two pixel rows and blur.
            section.rows->setSpacing(1);
            stack->addWidget(section.box);
            column->addWidget(section.widget);
            made.push_back(section);
        }
    };
    makeSections(content.left, leftColumn, leftSections);
    leftColumn->addStretch(1);
    makeSections(content.right, rightColumn, rightSections);
    rightColumn->addStretch(1);

    // The footer at the bottom of the right column: the links, then the version.
    auto* footer = new QHBoxLayout;
    // The column's margins already hold formInset, so it is taken off here: a side inset of 30,
    // say, leaves a margin of 10.
    footer->setContentsMargins(int(Layout::footerSideInset) - formInset, 0, int(Layout::footerSideInset) - formInset,
        int(Layout::footerBottomInset));
    footer->setSpacing(int(Layout::footerSpacing));
    for (const auto& link : content.links) {
        auto* button = linkButton(this);
        button->setFont(formFont(calloutSize));
        button->setText(qs(link.title));
        // Copied because the handler outlives `content`, which ends with the constructor. In the
        // handler `this->view` is the member; plain `view` would name the constructor's parameter,
        // which is not captured.
        const auto command = link.command;
        connect(button, &QPushButton::clicked, this, [this, command] { this->view.press(command); });
        footer->addWidget(button);
        links.push_back(button);
    }
    footer->addStretch(1);
    version = new QLabel(this);
    version->setFont(formFont(calloutSize));
    footer->addWidget(version);
    rightColumn->addLayout(footer);

    overlay = new Overlay(this);
    overlay->onClose = [this] {
        // Still shown: a click beside it closed it, which the view is told; closing it on the view's word does not.
        const bool wasShown = shownMenu || shownPopover;
        // Cleared before the view hears of it: if dismissOverlay reports a change, refresh must
        // find nothing recorded as open.
        shownMenu = nullptr;
        shownPopover = nullptr;
        popoverChooser = nullptr;
        menuRow.clear();
        if (wasShown)
            this->view.dismissOverlay();
    };

    // Set once the widgets that refresh writes to exist. The callback holds `this`, so the
    // destructor has to take it out again.
    view.onChange = [this] { refresh(); };
    applyColors();
    refresh();
}

SettingsWindow::~SettingsWindow()
{
    // With the view gone the reference must not be touched; with the view alive the callback has
    // to go, or a later change would call into a destroyed window.
    if (!viewAlive.expired())
        view.onChange = nullptr;
}

// Returns the widgets kept under `id`, building them on first use. The kind counts only then: an
// id found again keeps the widgets it was made with. Texts, states and the commands of push
// buttons are left to refresh. The reference stays good while further rows are added, as a
// std::map does not move its elements.
SettingsWindow::RowWidgets& SettingsWindow::rowFor(const std::string& id, int kindValue)
{
    if (auto it = rows.find(id); it != rows.end())
        return it->second;
    const auto kind = Kind(kindValue);
    RowWidgets row;
    row.widget = new QWidget(this);
    // Notes and notices get a text but no label, which is how notes() tells them from the other
    // rows.
    if (kind == Kind::note || kind == Kind::notice) {
        auto* stack = new QVBoxLayout(row.widget);
        stack->setContentsMargins(rowInset, rowPadding - 2, rowInset, rowPadding);
        stack->setSpacing(6);
        row.text = new QLabel(row.widget);
        row.text->setWordWrap(true);
        row.text->setFont(formFont(calloutSize));
        stack->addWidget(row.text);
        if (kind == Kind::notice) {
            auto* buttons = new QHBoxLayout;
            buttons->addStretch(1);
            stack->addLayout(buttons);
            for (int i = 0; i < 2; ++i) {
                auto* button = new BezelButton(BezelButton::Kind::push, row.widget);
                buttons->addWidget(button);
                row.buttons.push_back(button);
            }
        }
        return rows.emplace(id, row).first->second;
    }
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(rowInset, rowPadding, rowInset, rowPadding);
    line->setSpacing(8);
    row.label = new QLabel(row.widget);
    row.label->setTextFormat(Qt::RichText);
    // A long label takes a second line rather than running under the control.
    row.label->setWordWrap(true);
    line->addWidget(row.label, 1);
    switch (kind) {
    case Kind::toggle: {
        auto* control = new Switch(row.widget);
        // Qt emits clicked for a press but not for setChecked, so refresh can set the switch
        // without calling setOn.
        connect(control, &QAbstractButton::clicked, this, [this, id](bool on) { view.setOn(id, on); });
        row.control = control;
        line->addWidget(control);
        break;
    }
    case Kind::popUp: {
        auto* control = new BezelButton(BezelButton::Kind::popUp, row.widget);
        connect(control, &QPushButton::clicked, this, [this, id] { view.openMenu(id); });
        row.control = control;
        line->addWidget(control);
        break;
    }
    // The chooser comes with the row's content, which is not passed in here, so refresh adds the
    // button.
    case Kind::icon:
        break;
    case Kind::permission: {
        row.symbol = new QLabel(row.widget);
        row.text = new QLabel(row.widget);
        line->addWidget(row.symbol);
        line->addWidget(row.text);
        auto* button = new BezelButton(BezelButton::Kind::push, row.widget);
        line->addWidget(button);
        row.buttons.push_back(button);
        break;
    }
    case Kind::buttons:
    case Kind::configFile: {
        auto* button = new BezelButton(BezelButton::Kind::push, row.widget);
        line->addWidget(button);
        row.buttons.push_back(button);
        if (kind == Kind::configFile) {
            row.more = new QPushButton(row.widget);
            row.more->setFlat(true);
            row.more->setAutoDefault(false);
            row.more->setCursor(Qt::PointingHandCursor);
            row.more->setFixedSize(22, 22);
            line->addWidget(row.more);
            connect(row.more, &QPushButton::clicked, this, [this, id] { view.openMenu(id); });
        }
        break;
    }
    case Kind::shortcut: {
        auto* control = new BezelButton(BezelButton::Kind::push, row.widget);
        connect(control, &QPushButton::clicked, this, [this] {
            view.toggleRecording();
            // Moves the focus from the button to the window, whose keyPressEvent feeds the
            // recording. A focused push button would take Space as a press.
            setFocus(Qt::OtherFocusReason);
        });
        row.control = control;
        line->addWidget(control);
        break;
    }
    case Kind::note:
    case Kind::notice:
        break;
    }
    return rows.emplace(id, row).first->second;
}

// Keys reach the view only during a recording and only if keyCodeOf knows a code for them; the
// rest take QWidget's usual way. The lifetime test comes first, as a view that is gone cannot be
// asked whether it records.
void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!viewAlive.expired() && view.isRecordingShortcut())
        if (const auto code = QtKeys::keyCodeOf(*event)) {
            view.recordKey(*code, QtKeys::desktopFlagsOf(event->modifiers()));
            event->accept();
            return;
        }
    QWidget::keyPressEvent(event);
}

// Hides the known rows, lays out and fills those the content has, matches the overlay to the view
// and fits the height. A row that drops out of the content stays in the map, hidden, and returns
// with the same widgets.
void SettingsWindow::refresh()
{
    if (viewAlive.expired())
        return;
    // A call that arrives while the rows are being rebuilt returns at once, since a nested run
    // would empty the row layouts under the outer one.
    if (isRefreshing)
        return;
    isRefreshing = true;
    const auto content = view.content();
    const auto c = colors(palette());
    const QString secondaryCss = QStringLiteral("color: %1;").arg(css(c.secondary));
    for (auto& [id, row] : rows)
        row.widget->setVisible(false);

    // Rows are known by their setting, else their label; notes by their place among the notes (a note's widget shows
    // whatever text the note at its place has).
    int noteCount = 0;
    // One counter serves both prefixes: a note, a notice and a note, in that order, become note#0,
    // notice#1 and note#2. The left column is filled first, so its notes get the lower numbers.
    auto idOf = [&noteCount](const SettingsView::Row& row) {
        if (auto id = row.id(); !id.empty())
            return id;
        return std::string(row.kind == Kind::notice ? "notice#" : "note#") + std::to_string(noteCount++);
    };
    auto fill = [&](const std::vector<SettingsView::Section>& sections, std::vector<SectionWidgets>& made) {
        for (std::size_t s = 0; s < sections.size() && s < made.size(); ++s) {
            const auto& section = sections[s];
            auto& widgets = made[s];
            widgets.title->setText(qs(section.title));
            widgets.title->setStyleSheet(secondaryCss);
            // Empties the layout so that the rows can be added in the content's order. Only the
            // layout items are deleted; the row widgets belong to their parent and stay in the
            // map. Going from the end keeps the remaining indexes valid.
            for (int i = widgets.rows->count() - 1; i >= 0; --i)
                delete widgets.rows->takeAt(i);
            for (const auto& shown : section.rows) {
                auto& row = rowFor(idOf(shown), int(shown.kind));
                // A new row starts as a child of the window. Setting a parent hides a widget,
                // which the setVisible at the end of this loop makes good.
                if (row.widget->parentWidget() != widgets.box)
                    row.widget->setParent(widgets.box);
                widgets.rows->addWidget(row.widget);
                row.widget->setToolTip(qs(shown.tooltip));
                if (row.label) {
                    // The label is rich text, so its words are escaped: the "<" in "A<B" must not
                    // start a tag.
                    QString label = qs(shown.label).toHtmlEscaped();
                    // Colour and hint go in with one arg call, so a "%1" that stands in the hint
                    // itself is left as text.
                    if (!shown.hint.empty())
                        label += QStringLiteral("\u2003<span style=\"font-size:%1px; color:%2;\">(%3)</span>")
                                     .arg(calloutSize)
                                     .arg(css(c.secondary), qs(shown.hint).toHtmlEscaped());
                    row.label->setText(label);
                }
                switch (shown.kind) {
                case Kind::toggle:
                    row.control->setChecked(shown.isOn);
                    break;
                case Kind::popUp:
                    // When no choice has the selected value, the button keeps the text it had.
                    for (const auto& choice : shown.choices)
                        if (choice.value == shown.selected)
                            row.control->setText(qs(choice.label));
                    row.control->setFixedSize(row.control->sizeHint());
                    break;
                case Kind::icon:
                    // Made when the row first shows; later refreshes just repaint it. The chooser
                    // is kept in the row because the search for the popover's anchor below goes by
                    // it. The key is copied, as `shown` ends with this refresh.
                    if (!row.control) {
                        row.chooser = shown.chooser;
                        auto* face = new IconFaceButton(*shown.chooser, row.widget);
                        face->setToolTip(QStringLiteral("Change icon"));
                        static_cast<QHBoxLayout*>(row.widget->layout())->addWidget(face);
                        connect(
                            face, &QPushButton::clicked, this, [this, key = shown.key] { view.pressIconFace(key); });
                        row.control = face;
                    }
                    row.control->update();
                    break;
                case Kind::permission:
                    row.symbol->setVisible(!shown.symbol.empty());
                    row.text->setVisible(!shown.text.empty());
                    row.text->setText(qs(shown.text));
                    row.text->setStyleSheet(QStringLiteral("color: %1;").arg(css(c.secondary)));
                    // When symbolImage gives nothing, the label keeps its earlier picture.
                    if (auto image = symbolImage(shown.symbol, 13))
                        row.symbol->setPixmap(image->pixmap(c.green, devicePixelRatioF()));
                    // The button exists from the start, so a permission row without one in its
                    // content has to hide it.
                    row.buttons.front()->setVisible(!shown.buttons.empty());
                    break;
                case Kind::shortcut:
                    if (!shown.buttons.empty())
                        row.control->setText(qs(shown.buttons.front().title));
                    row.control->setFixedSize(row.control->sizeHint());
                    break;
                case Kind::note:
                case Kind::notice:
                    row.text->setText(qs(shown.text));
                    row.text->setStyleSheet(secondaryCss);
                    break;
                case Kind::buttons:
                case Kind::configFile:
                    // A plain buttons row has no `more`, so this part is for the config file's
                    // row.
                    if (row.more) {
                        row.more->setToolTip(qs(shown.menuTooltip));
                        if (auto image = symbolImage(shown.symbol, 15))
                            row.more->setIcon(image->icon(c.label));
                        row.more->setStyleSheet(
                            QStringLiteral("QPushButton { border: none; background: transparent; }"));
                    }
                    break;
                }
                // Stops at the shorter list. A shortcut row shows its first title on its control
                // and has nothing in row.buttons, so the handler rowFor gave it stays connected.
                for (std::size_t b = 0; b < row.buttons.size() && b < shown.buttons.size(); ++b) {
                    auto* button = row.buttons[b];
                    button->setText(qs(shown.buttons[b].title));
                    button->setEnabled(shown.buttons[b].isEnabled);
                    button->setFixedSize(button->sizeHint());
                    // Drops the connection made by the refresh before; otherwise they would pile
                    // up, and after three refreshes one click would send three commands. It finds
                    // the lambda because that is connected with `this` as its context.
                    button->disconnect(this);
                    const auto command = shown.buttons[b].command;
                    connect(button, &QPushButton::clicked, this, [this, command] { view.press(command); });
                }
                row.widget->setVisible(true);
            }
            widgets.box->update();
        }
    };
    fill(content.left, leftSections);
    fill(content.right, rightSections);
    // The titles alone are renewed; a link keeps the command it was connected with in the
    // constructor.
    for (std::size_t i = 0; i < links.size() && i < content.links.size(); ++i)
        links[i]->setText(qs(content.links[i].title));
    version->setText(qs(content.version));
    version->setStyleSheet(secondaryCss);

    // The popover and the menu follow the view's.
    IconChooser* open = view.shownChooser();
    const auto menu = view.shownMenu();
    // Closes what no longer matches the view: a popover whose chooser is not the open one, or a
    // menu that has gone or belongs to another row. A menu still on its row stays as it is, with
    // the items it opened with.
    if ((shownPopover && popoverChooser != open) || (shownMenu && (!menu || menu->row != menuRow)))
        closeOverlay();
    // The popover hangs from the row that holds the open chooser; if no row has it, nothing opens.
    if (open && !shownPopover)
        for (auto& [id, row] : rows)
            if (row.chooser == open && row.control)
                openChooser(*open, row.control);
    // A row with a small extra button opens its menu under that one, other rows under their
    // control.
    if (menu && !shownMenu)
        if (auto it = rows.find(menu->row); it != rows.end())
            if (QWidget* anchor = it->second.more ? it->second.more : it->second.control)
                openMenu(*menu, anchor);
    if (shownPopover)
        shownPopover->refresh();

    isRefreshing = false;
    // Activated first, so that the size hint counts the rows just shown and hidden.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
    // The overlay is in no layout, so it has to be given the window's new size by hand.
    if (overlay->isVisible())
        overlay->setGeometry(rect());
}

// Centres the popover under the anchor: one 40 wide at x 100 has its middle at 120, so a popover
// 200 wide is asked to start at 20. The arrow is set from the place the popover really got, so it
// points at the anchor's middle even if that differs.
void SettingsWindow::openChooser(IconChooser& chooser, QWidget* anchor)
{
    closeOverlay();
    auto* made = new IconChooserPopover(chooser, overlay);
    made->setPalette(palette());
    made->refresh();
    const QPoint below = anchor->mapTo(this, QPoint(anchor->width() / 2, anchor->height()));
    const QSize size = made->sizeHint();
    overlay->present(made, QPoint(below.x() - size.width() / 2, below.y() + 2));
    made->setArrowX(below.x() - made->x());
    shownPopover = made;
    popoverChooser = &chooser;
}

// Lines the menu's left edge up with the anchor's. The chosen index goes back to the view as it
// is, so the panel's items must keep the order of menu.items.
void SettingsWindow::openMenu(const SettingsView::OpenMenu& menu, QWidget* anchor)
{
    closeOverlay();
    std::vector<MenuPanel::Item> items;
    for (const auto& item : menu.items)
        items.push_back({qs(item.title), item.isChecked});
    auto* made = new MenuPanel(std::move(items), overlay);
    made->setPalette(palette());
    const QPoint below = anchor->mapTo(this, QPoint(0, anchor->height() + 2));
    overlay->present(made, below);
    made->onChoose = [this](int index) { view.chooseMenuItem(std::size_t(index)); };
    shownMenu = made;
    menuRow = menu.row;
}

// Forgets what is open before dismissing it, so that onClose, if it runs, finds nothing shown and
// does not report back to the view, whose state this call follows.
void SettingsWindow::closeOverlay()
{
    shownMenu = nullptr;
    shownPopover = nullptr;
    popoverChooser = nullptr;
    menuRow.clear();
    overlay->dismiss();
}

// Looks the key up as a row id. Gives null for an unknown id, a hidden row and a row without a
// control; since isVisible also depends on the window, it gives null until the window itself
// shows.
QAbstractButton* SettingsWindow::control(const std::string& key) const
{
    if (auto it = rows.find(key); it != rows.end() && it->second.widget->isVisible())
        return it->second.control;
    return nullptr;
}

// An icon row keeps its face button as its control, so the same lookup finds it.
QAbstractButton* SettingsWindow::iconButton(const std::string& key) const
{
    return control(key);
}

// Rows are searched before links and in the order of their ids, so among equal titles the first id
// wins.
QAbstractButton* SettingsWindow::button(const QString& title) const
{
    for (const auto& [id, row] : rows)
        if (row.widget->isVisible())
            for (auto* each : row.buttons)
                if (each->isVisible() && each->text() == title)
                    return each;
    for (auto* link : links)
        if (link->text() == title)
            return link;
    return nullptr;
}

// Null until refresh has met a config file row, as its button is made with the row.
QAbstractButton* SettingsWindow::moreButton() const
{
    for (const auto& [id, row] : rows)
        if (row.more)
            return row.more;
    return nullptr;
}

IconChooserPopover* SettingsWindow::popover() const
{
    return shownPopover;
}

MenuPanel* SettingsWindow::openMenu() const
{
    return shownMenu;
}

// A permission row has a text too, but also a label, and is left out. The texts come in the string
// order of their ids, so note#10 stands before note#2.
QStringList SettingsWindow::notes() const
{
    QStringList texts;
    for (const auto& [id, row] : rows)
        if (!row.label && row.text && row.widget->isVisible())
            texts << row.text->text();
    return texts;
}

// Colours the links only; the other coloured texts get theirs in refresh, so a new palette needs
// both.
void SettingsWindow::applyColors()
{
    const auto c = colors(palette());
    for (auto* link : links)
        link->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }"
                           "QPushButton:pressed { color: %2; }")
                .arg(css(c.accent), css(c.accent.darker(130))));
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheets hold colours as fixed values, so they are written again from the new
    // palette. The open popover is handed the palette explicitly, as it was when it opened.
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        refresh();
        if (shownPopover)
            shownPopover->setPalette(palette());
    }
}

} // namespace quarrow::gui
