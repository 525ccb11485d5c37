#include "gui/SettingsWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "gui/SymbolImages.h"
#include "ui/IconChooser.h"
#include "ui/SettingsView.h"

namespace quarrow::gui {

using namespace FormControls;
using Kind = SettingsView::RowKind;

namespace {

/// The grouped form's measures: boxes inset 20 from a column's sides, sections 18 apart, their titles 6 above.
constexpr int formInset = 20;
constexpr int sectionSpacing = 18;
constexpr int titleGap = 6;
constexpr int boxRadius = 8;
constexpr int rowInset = 10;
constexpr int rowPadding = 7;
constexpr int popoverArrow = 8;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

/// The rounded box behind a section's rows, with a line between each two rows that show.
class SectionBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto c = colors(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.boxEdge, 1));
        p.setBrush(c.box);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
        QWidget* previous = nullptr;
        for (int i = 0; layout() && i < layout()->count(); ++i) {
            auto* child = layout()->itemAt(i)->widget();
            if (!child || !child->isVisible())
                continue;
            if (previous && previous->geometry().bottom() < child->geometry().top()) {
                const qreal y = (previous->geometry().bottom() + child->geometry().top() + 1) / 2.0;
                p.setPen(QPen(c.separator, 1));
                p.drawLine(QPointF(rowInset, y), QPointF(width() - rowInset, y));
            }
            previous = child;
        }
    }
};

/// The face of an icon chooser: a bezel with the symbol in its tint.
class IconFaceButton final : public QPushButton {
public:
    IconFaceButton(IconChooser& chooser, QWidget* parent)
        : QPushButton(parent)
        , chooser(chooser)
    {
        setAutoDefault(false);
        setFixedSize(int(IconChooser::Layout::faceWidth) + 20, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto c = colors(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bezel = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
        p.setPen(QPen(c.bezelEdge, 0.8));
        p.setBrush(isDown() || chooser.isShowing()
                ? (isDark(palette()) ? QColor(255, 255, 255, 60) : QColor(225, 225, 225))
                : c.bezel);
        p.drawRoundedRect(bezel, 5, 5);
        const auto tint = chooser.faceColor();
        const QColor color = tint ? resolvedColor(*tint, palette()) : c.label;
        const QRectF face(bezel.center().x() - IconChooser::Layout::faceWidth / 2,
            bezel.center().y() - IconChooser::Layout::faceHeight / 2, IconChooser::Layout::faceWidth,
            IconChooser::Layout::faceHeight);
        symbolImageOrFolder(chooser.symbol()).paint(p, face, color);
    }

private:
    IconChooser& chooser;
};

} // namespace

/// The popover's grid: 8 columns of cells, the current symbol's on a faint accent background.
class SymbolGrid final : public QWidget {
public:
    using Layout = IconChooser::Layout;

    explicit SymbolGrid(IconChooser& chooser, QWidget* parent)
        : QWidget(parent)
        , chooser(chooser)
    {
        setMouseTracking(true);
    }

    void setSymbols(std::vector<std::string> names)
    {
        symbols = std::move(names);
        const int rows = (int(symbols.size()) + Layout::columns - 1) / Layout::columns;
        setFixedSize(int(Layout::columns * Layout::cell + (Layout::columns - 1) * Layout::cellSpacing),
            std::max(1, int(rows * Layout::cell + std::max(0, rows - 1) * Layout::cellSpacing)));
        update();
    }

    QRectF cellRect(int index) const
    {
        const int row = index / Layout::columns;
        const int column = index % Layout::columns;
        return {column * (Layout::cell + Layout::cellSpacing), row * (Layout::cell + Layout::cellSpacing), Layout::cell,
            Layout::cell};
    }

    int indexOf(const std::string& name) const
    {
        for (int i = 0; i < int(symbols.size()); ++i)
            if (symbols[std::size_t(i)] == name)
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto c = colors(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto current = chooser.symbol();
        const auto tint = chooser.faceColor();
        const QColor color = tint ? resolvedColor(*tint, palette()) : c.label;
        for (int i = 0; i < int(symbols.size()); ++i) {
            const QRectF cell = cellRect(i);
            if (symbols[std::size_t(i)] == current || i == hovered) {
                QColor fill = c.accent;
                fill.setAlphaF(symbols[std::size_t(i)] == current ? Layout::selectionOpacity : 0.1);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(cell, Layout::selectionRadius, Layout::selectionRadius);
            }
            if (auto image = symbolImage(symbols[std::size_t(i)], Layout::cellSymbolSize))
                image->paint(p, cell, color);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int index = at(event->position());
        if (index != hovered) {
            hovered = index;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int index = at(event->position());
        if (index >= 0)
            chooser.choose(symbols[std::size_t(index)]);
    }

    void leaveEvent(QEvent*) override
    {
        hovered = -1;
        update();
    }

private:
    int at(QPointF point) const
    {
        for (int i = 0; i < int(symbols.size()); ++i)
            if (cellRect(i).contains(point))
                return i;
        return -1;
    }

    IconChooser& chooser;
    std::vector<std::string> symbols;
    int hovered = -1;
};

/// The popover's swatches: one filled circle per tint, the current one ringed.
class SwatchRow final : public QWidget {
public:
    using Layout = IconChooser::Layout;

    explicit SwatchRow(IconChooser& chooser, QWidget* parent)
        : QWidget(parent)
        , chooser(chooser)
    {
        const int step = int(Layout::swatch + 2 * Layout::swatchPadding);
        setFixedSize(step * int(chooser.swatches().size()), step);
    }

    QRectF swatchRect(int index) const
    {
        const qreal step = Layout::swatch + 2 * Layout::swatchPadding;
        return {index * step + Layout::swatchPadding, Layout::swatchPadding, Layout::swatch, Layout::swatch};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto c = colors(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto list = chooser.swatches();
        for (int i = 0; i < int(list.size()); ++i) {
            const QRectF circle = swatchRect(i);
            p.setPen(Qt::NoPen);
            p.setBrush(resolvedColor(list[std::size_t(i)].color, palette()));
            p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
            if (list[std::size_t(i)].isCurrent) {
                QColor ring = c.label;
                ring.setAlphaF(Layout::ringOpacity);
                p.setPen(QPen(ring, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const auto list = chooser.swatches();
        for (int i = 0; i < int(list.size()); ++i)
            if (swatchRect(i).adjusted(-2, -2, 2, 2).contains(event->position())) {
                chooser.chooseTint(list[std::size_t(i)].name);
                return;
            }
    }

private:
    IconChooser& chooser;
};

IconChooserPopover::IconChooserPopover(IconChooser& chooser, QWidget* parent)
    : QWidget(parent)
    , chooser(chooser)
{
    using Layout = IconChooser::Layout;
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    const int inset = int(Layout::inset);
    column->setContentsMargins(inset, inset + popoverArrow, inset, inset);
    column->setSpacing(int(Layout::spacing));

    search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("Search icons"));
    search->setFont(formFont(bodySize));
    search->setClearButtonEnabled(false);
    column->addWidget(search);
    connect(search, &QLineEdit::textEdited, this,
        [this](const QString& text) { this->chooser.setQuery(text.toStdString()); });

    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(false);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    scroller->setAutoFillBackground(false);
    grid = new SymbolGrid(chooser, scroller);
    grid->setAutoFillBackground(false);
    scroller->setWidget(grid);
    const int gridWidth = int(Layout::columns * Layout::cell + (Layout::columns - 1) * Layout::cellSpacing);
    scroller->setFixedSize(gridWidth + 12, int(Layout::gridHeight));
    column->addWidget(scroller);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    standard = new BezelButton(BezelButton::Kind::push, this);
    standard->setText(QStringLiteral("Standard"));
    standard->setFixedSize(standard->sizeHint());
    bottom->addWidget(standard);
    bottom->addStretch();
    swatches = new SwatchRow(chooser, this);
    bottom->addWidget(swatches);
    column->addLayout(bottom);
    connect(standard, &QPushButton::clicked, this, [this] { this->chooser.chooseStandard(); });
    search->setFixedWidth(gridWidth + 12);
    refresh();
}

QSize IconChooserPopover::sizeHint() const
{
    return layout()->sizeHint();
}

void IconChooserPopover::setArrowX(int x)
{
    arrowX = x;
    update();
}

void IconChooserPopover::refresh()
{
    const auto c = colors(palette());
    search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 2px 6px; }")
                              .arg(css(isDark(palette()) ? QColor(255, 255, 255, 20) : QColor(255, 255, 255)),
                                  css(c.label), css(c.bezelEdge)));
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    if (search->text().toStdString() != chooser.query())
        search->setText(qs(chooser.query()));
    grid->setSymbols(chooser.symbols());
    grid->update();
    swatches->update();
}

bool IconChooserPopover::clickSymbol(const std::string& symbol)
{
    const int index = grid->indexOf(symbol);
    if (index < 0)
        return false;
    const QPointF at = grid->cellRect(index).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &release);
    return true;
}

bool IconChooserPopover::clickSwatch(const std::string& name)
{
    const auto list = chooser.swatches();
    for (int i = 0; i < int(list.size()); ++i)
        if (list[std::size_t(i)].name.value_or("") == name) {
            const QPointF at = swatches->swatchRect(i).center();
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(swatches, &release);
            return true;
        }
    return false;
}

void IconChooserPopover::paintEvent(QPaintEvent*)
{
    const auto c = colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, popoverArrow + 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, 10, 10);
    const qreal tip = std::clamp<qreal>(arrowX, 18, width() - 18);
    QPainterPath arrow;
    arrow.moveTo(tip - popoverArrow - 1, body.top() + 0.5);
    arrow.lineTo(tip, 0.5);
    arrow.lineTo(tip + popoverArrow + 1, body.top() + 0.5);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDark(palette()) ? 70 : 28));
    p.drawPath(shape.translated(0, 1.5));
    p.setPen(QPen(c.menuEdge, 1));
    p.setBrush(c.menu);
    p.drawPath(shape);
}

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
    columns->setAlignment(right, Qt::Alignment());

    const auto content = view.content();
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
    footer->setContentsMargins(int(Layout::footerSideInset) - formInset, 0, int(Layout::footerSideInset) - formInset,
        int(Layout::footerBottomInset));
    footer->setSpacing(int(Layout::footerSpacing));
    for (const auto& link : content.links) {
        auto* button = linkButton(this);
        button->setFont(formFont(calloutSize));
        button->setText(qs(link.title));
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
        shownMenu = nullptr;
        shownPopover = nullptr;
        popoverChooser = nullptr;
        menuRow.clear();
        if (wasShown)
            this->view.dismissOverlay();
    };

    view.onChange = [this] { refresh(); };
    applyColors();
    refresh();
}

SettingsWindow::~SettingsWindow()
{
    if (!viewAlive.expired())
        view.onChange = nullptr;
}

SettingsWindow::RowWidgets& SettingsWindow::rowFor(const std::string& id, int kindValue)
{
    if (auto it = rows.find(id); it != rows.end())
        return it->second;
    const auto kind = Kind(kindValue);
    RowWidgets row;
    row.widget = new QWidget(this);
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
    line->addWidget(row.label, 1);
    switch (kind) {
    case Kind::toggle: {
        auto* control = new Switch(row.widget);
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
    case Kind::note:
    case Kind::notice:
        break;
    }
    return rows.emplace(id, row).first->second;
}

void SettingsWindow::refresh()
{
    if (viewAlive.expired())
        return;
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
            for (int i = widgets.rows->count() - 1; i >= 0; --i)
                delete widgets.rows->takeAt(i);
            for (const auto& shown : section.rows) {
                auto& row = rowFor(idOf(shown), int(shown.kind));
                if (row.widget->parentWidget() != widgets.box)
                    row.widget->setParent(widgets.box);
                widgets.rows->addWidget(row.widget);
                row.widget->setToolTip(qs(shown.tooltip));
                if (row.label) {
                    QString label = qs(shown.label).toHtmlEscaped();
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
                    for (const auto& choice : shown.choices)
                        if (choice.value == shown.selected)
                            row.control->setText(qs(choice.label));
                    row.control->setFixedSize(row.control->sizeHint());
                    break;
                case Kind::icon:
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
                    if (auto image = symbolImage(shown.symbol, 13))
                        row.symbol->setPixmap(image->pixmap(c.green, devicePixelRatioF()));
                    row.buttons.front()->setVisible(!shown.buttons.empty());
                    break;
                case Kind::note:
                case Kind::notice:
                    row.text->setText(qs(shown.text));
                    row.text->setStyleSheet(secondaryCss);
                    break;
                case Kind::buttons:
                case Kind::configFile:
                    if (row.more) {
                        row.more->setToolTip(qs(shown.menuTooltip));
                        if (auto image = symbolImage(shown.symbol, 15))
                            row.more->setIcon(image->icon(c.label));
                        row.more->setStyleSheet(
                            QStringLiteral("QPushButton { border: none; background: transparent; }"));
                    }
                    break;
                }
                for (std::size_t b = 0; b < row.buttons.size() && b < shown.buttons.size(); ++b) {
                    auto* button = row.buttons[b];
                    button->setText(qs(shown.buttons[b].title));
                    button->setEnabled(shown.buttons[b].isEnabled);
                    button->setFixedSize(button->sizeHint());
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
    for (std::size_t i = 0; i < links.size() && i < content.links.size(); ++i)
        links[i]->setText(qs(content.links[i].title));
    version->setText(qs(content.version));
    version->setStyleSheet(secondaryCss);

    // The popover and the menu follow the view's.
    IconChooser* open = view.shownChooser();
    const auto menu = view.shownMenu();
    if ((shownPopover && popoverChooser != open) || (shownMenu && (!menu || menu->row != menuRow)))
        closeOverlay();
    if (open && !shownPopover)
        for (auto& [id, row] : rows)
            if (row.chooser == open && row.control)
                openChooser(*open, row.control);
    if (menu && !shownMenu)
        if (auto it = rows.find(menu->row); it != rows.end())
            if (QWidget* anchor = it->second.more ? it->second.more : it->second.control)
                openMenu(*menu, anchor);
    if (shownPopover)
        shownPopover->refresh();

    isRefreshing = false;
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
    if (overlay->isVisible())
        overlay->setGeometry(rect());
}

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

void SettingsWindow::closeOverlay()
{
    shownMenu = nullptr;
    shownPopover = nullptr;
    popoverChooser = nullptr;
    menuRow.clear();
    overlay->dismiss();
}

QAbstractButton* SettingsWindow::control(const std::string& key) const
{
    if (auto it = rows.find(key); it != rows.end() && it->second.widget->isVisible())
        return it->second.control;
    return nullptr;
}

QAbstractButton* SettingsWindow::iconButton(const std::string& key) const
{
    return control(key);
}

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

QStringList SettingsWindow::notes() const
{
    QStringList texts;
    for (const auto& [id, row] : rows)
        if (!row.label && row.text && row.widget->isVisible())
            texts << row.text->text();
    return texts;
}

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
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        refresh();
        if (shownPopover)
            shownPopover->setPalette(palette());
    }
}

} // namespace quarrow::gui
