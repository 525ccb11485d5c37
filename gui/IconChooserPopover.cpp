/*
 * Ties a search field, a scrolling grid of symbols, a "Standard" button and a row of swatches to
 * one shared chooser. Typed text and the button go straight to the chooser, while the grid and the
 * swatch row are handed the same chooser when they are made. State comes back through refresh(),
 * which copies the query and symbols into the widgets; within this code only the constructor calls
 * it, so a later change in the chooser shows once the popover's user calls it again. Painting
 * covers just the bubble and its arrow.
 */
#include "gui/IconChooserPopover.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/FormControls.h"
#include "gui/SwatchRow.h"
#include "gui/SymbolGrid.h"
#include "ui/IconChooser.h"

namespace quarrow::gui {

using namespace FormControls;

namespace {

/// How tall the arrow above the popover's body is.
constexpr int arrowHeight = 8;

} // namespace

IconChooserPopover::IconChooserPopover(IconChooser& chooser, QWidget* parent)
    : QWidget(parent)
    , chooser(chooser)
{
    using Layout = IconChooser::Layout;
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    const int inset = int(Layout::inset);
    // The top margin is larger by the arrow's height because paintEvent draws the arrow inside
    // this same widget, above the body.
    column->setContentsMargins(inset, inset + arrowHeight, inset, inset);
    column->setSpacing(int(Layout::spacing));

    search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("Search icons"));
    search->setFont(formFont(bodySize));
    search->setClearButtonEnabled(false);
    column->addWidget(search);
    // textEdited fires for the user's typing but not for setText, so the setText in refresh() does
    // not come back here as a new query.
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
    // There is one gap fewer than there are columns: were there 8 columns of 30 with gaps of 4,
    // this would be 8 * 30 + 7 * 4 = 268, and the scroller and search field would both be 280
    // wide.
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
    // Has to come last, since refresh() uses the field, scroller, grid and swatches, which are
    // null until made above.
    refresh();
}

QSize IconChooserPopover::sizeHint() const
{
    return layout()->sizeHint();
}

void IconChooserPopover::setArrowX(int x)
{
    // Kept as given; paintEvent limits it to the width at that moment.
    arrowX = x;
    update();
}

void IconChooserPopover::refresh()
{
    const auto c = colors(palette());
    // The colours are written into the style sheet as text, so the field follows a palette change
    // only at the next refresh(), whereas paintEvent reads the palette each time.
    search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 2px 6px; }")
                              .arg(css(isDark(palette()) ? QColor(255, 255, 255, 20) : QColor(255, 255, 255)),
                                  css(c.label), css(c.bezelEdge)));
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Setting equal text would still move the cursor to the end, disturbing someone typing in the
    // middle.
    if (search->text().toStdString() != chooser.query())
        search->setText(QString::fromStdString(chooser.query()));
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
    // Only a release is sent, with the cell's centre in the grid's own coordinates, so a cell
    // scrolled out of view can be clicked too. sendEvent delivers before it returns and takes no
    // ownership, so the event may live on the stack.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &release);
    return true;
}

bool IconChooserPopover::clickSwatch(const std::string& name)
{
    const auto list = chooser.swatches();
    // A swatch without a name compares as "", so an empty `name` finds it. The position in the
    // list doubles as the index for swatchRect.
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
    const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, 10, 10);
    // Keeps the arrow away from the ends: at width 300, an arrowX of 5 becomes 18 and 295 becomes
    // 282. std::clamp needs its lower bound not above the upper, so the width must be at least 36.
    const qreal tip = std::clamp<qreal>(arrowX, 18, width() - 18);
    QPainterPath arrow;
    // The arrow's base lies half a pixel inside the body, so that united() merges the two into one
    // outline with no line between them.
    arrow.moveTo(tip - arrowHeight - 1, body.top() + 0.5);
    arrow.lineTo(tip, 0.5);
    arrow.lineTo(tip + arrowHeight + 1, body.top() + 0.5);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDark(palette()) ? 70 : 28));
    // The shadow is the same shape moved down 1.5, drawn first so that the body lies over it.
    p.drawPath(shape.translated(0, 1.5));
    p.setPen(QPen(c.menuEdge, 1));
    p.setBrush(c.menu);
    p.drawPath(shape);
}
} // namespace quarrow::gui
