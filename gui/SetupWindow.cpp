/*
 * Draws a window with two permission rows and, below them, either help with trouble or a starter
 * choice and a closing button, as the view's content says. The constructor builds the widgets
 * once; refresh then sets their texts, states and visibility and fits the window's height. Clicks
 * and toggles go to the view, whose onChange runs refresh again, while isRefreshing keeps the
 * check marks set there from being reported as the user's. Colours come partly from style sheets
 * in applyColors and partly from symbols tinted in refresh, so a palette change runs both.
 */
#include "gui/SetupWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "gui/FormControls.h"
#include "gui/SymbolImages.h"
#include "ui/SetupView.h"

namespace quarrow::gui {

namespace {

/** `text` as `button` shows it within `width`: broken onto further lines after a comma where one line would be
    wider (a list of folder names). */
QString wrappedToFit(const QAbstractButton& button, const QString& text, int width)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    // The room the radio button's circle and the gap after it take from the width.
    const int indicator = button.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, &button)
        + button.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, &button);
    const QFontMetrics metrics(button.font());
    QString wrapped;
    QString line;
    for (const auto& part : text.split(QStringLiteral(", "))) {
        const QString longer = line.isEmpty() ? part : line + QStringLiteral(", ") + part;
        // The comma is measured too, since a broken line ends with one. With room for 20
        // characters, "Desktop, Documents, Downloads" becomes "Desktop, Documents," and
        // "Downloads". A line breaks only once it holds something, so a single name that is too
        // wide stays whole.
        if (!line.isEmpty() && indicator + metrics.horizontalAdvance(longer + QLatin1Char(',')) > width) {
            wrapped += line + QStringLiteral(",\n");
            line = part;
        } else {
            line = longer;
        }
    }
    return wrapped + line;
}

using Layout = SetupView::Layout;

/// Text sizes in points, drawn as device-independent pixels: the body, a headline, a callout, a second-level title.
constexpr int bodySize = 13;
constexpr int calloutSize = 12;
constexpr int title2Size = 17;
constexpr qreal rowSymbolSize = 20;
/// Room added beside a push button's title, which the style draws close to its edges.
constexpr int buttonPadding = 16;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QFont fontOf(int pixelSize, bool isBold = false)
{
    return FormControls::formFont(pixelSize, false, isBold ? QFont::Bold : QFont::Normal);
}

// The colours for one palette. Text on a light background takes a deeper green than symbols do; on
// a dark one both greens are the same.
struct Colors {
    QColor label;
    QColor secondary;
    QColor green;
    QColor greenText;
    QColor accent;
    QColor divider;
};

// Secondary text and the divider are the palette's text colour made partly transparent, so they
// follow whatever text colour the palette has. The greens and the accent are fixed pairs, one for
// light and one for dark.
Colors colorsFor(const QPalette& palette)
{
    const bool isDark = FormControls::isDark(palette);
    Colors colors;
    colors.label = palette.color(QPalette::WindowText);
    colors.secondary = colors.label;
    colors.secondary.setAlphaF(isDark ? 0.55 : 0.5);
    colors.green = isDark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    colors.greenText = isDark ? QColor(48, 209, 88) : QColor(36, 138, 61);
    colors.accent = isDark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    colors.divider = colors.label;
    colors.divider.setAlphaF(isDark ? 0.15 : 0.12);
    return colors;
}

// Writes a colour for a style sheet, with alpha as a fraction: QColor(0, 122, 255) becomes
// rgba(0,122,255,1.00). Alpha must be kept, as it is what sets the secondary and divider colours
// apart from the label's.
QString colorText(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

/// The application's icon: a folder on a rounded blue square, as the Dock shows it.
QPixmap applicationIcon(qreal devicePixelRatio)
{
    const qreal side = Layout::iconSize;
    // Sized in device pixels and marked with the ratio, so the drawing below stays in logical
    // units: a side of 64 at ratio 2 would give 128 pixels.
    QPixmap pixmap(QSize(int(side * devicePixelRatio), int(side * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(4, 4, side - 8, side - 8);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(90, 170, 255));
    fill.setColorAt(1, QColor(20, 100, 230));
    painter.setPen(Qt::NoPen);
    // The shadow goes first: the same square one unit lower in faint black, of which the tile
    // painted over it leaves just the bottom edge in sight.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(tile.translated(0, 1), 12, 12);
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 12, 12);
    if (auto symbol = symbolImage("arrow.forward.folder", 30))
        symbol->paint(painter, tile, Qt::white);
    return pixmap;
}

/// What a reader of `markdown` hears: its words without the marks that set them in bold or italics.
QString plainOf(const QString& markdown)
{
    // Parsing the text and reading it back drops the marks: "Press **Go**" comes out as "Press
    // Go".
    QTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText().trimmed();
}

// Set to plain text because a QLabel otherwise guesses the format, and words that look like markup
// would be taken for it.
QLabel* wrappingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Reached with the Tab key, but a click does not take the focus from another control. The link
// colours come from applyColors.
QPushButton* linkButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

SetupWindow::SetupWindow(SetupView& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , view(view)
{
    setWindowTitle(qs(view.windowTitle()));
    setFont(fontOf(bodySize));
    // The inset is added twice because the column's margins take it off again on both sides,
    // leaving Layout::width for the content.
    setFixedWidth(int(Layout::width + 2 * Layout::inset));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(Layout::inset), int(Layout::inset), int(Layout::inset), int(Layout::inset));
    column->setSpacing(int(Layout::spacing));

    // The header: the icon beside the welcome.
    auto* header = new QHBoxLayout;
    header->setSpacing(int(Layout::headerGap));
    icon = new QLabel(this);
    icon->setFixedSize(int(Layout::iconSize), int(Layout::iconSize));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* welcomeColumn = new QVBoxLayout;
    welcomeColumn->setSpacing(int(Layout::headerTextSpacing));
    // This stretch and the one after the intro share the spare height, which centres the two texts
    // beside the icon.
    welcomeColumn->addStretch();
    welcome = new QLabel(this);
    welcome->setFont(fontOf(title2Size, true));
    intro = wrappingLabel(this);
    welcomeColumn->addWidget(welcome);
    welcomeColumn->addWidget(intro);
    welcomeColumn->addStretch();
    header->addLayout(welcomeColumn, 1);
    column->addLayout(header);

    column->addWidget(makeGrantRow(accessibility, &SetupView::pressAccessibility));
    column->addWidget(makeGrantRow(finder, &SetupView::pressFinder));

    divider = new QFrame(this);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    // Not ready: help when the grants are on but do not work.
    trouble = new QWidget(this);
    auto* troubleRow = new QHBoxLayout(trouble);
    troubleRow->setContentsMargins(0, 0, 0, 0);
    troubleRow->setSpacing(8);
    troubleText = new QLabel(trouble);
    reset = linkButton(trouble);
    help = linkButton(trouble);
    quit = new QPushButton(trouble);
    // The list's type is spelled out because labels and buttons give no common type to deduce.
    for (auto* widget : std::initializer_list<QWidget*>{troubleText, reset, help, quit})
        widget->setFont(fontOf(calloutSize));
    troubleRow->addWidget(troubleText);
    troubleRow->addWidget(reset);
    troubleRow->addWidget(help);
    troubleRow->addStretch();
    troubleRow->addWidget(quit);
    column->addWidget(trouble);
    // Here `this->view` is the member; plain `view` would name the constructor's parameter, which
    // the lambda does not capture.
    connect(reset, &QPushButton::clicked, this, [this] { this->view.resetPermissions(); });
    connect(help, &QPushButton::clicked, this, [this] { this->view.openHelp(); });
    connect(quit, &QPushButton::clicked, this, [this] { this->view.quit(); });

    // Ready: the starter choice (when offered), the closing words and "Go".
    starter = new QWidget(this);
    auto* choice = new QGridLayout(starter);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->setHorizontalSpacing(0);
    choice->setVerticalSpacing(int(Layout::starterSpacing));
    // Column 0 holds the leading label and keeps at least this width, so the options line up in
    // column 1. refresh takes the same indent off the width when it wraps the basic option.
    choice->setColumnMinimumWidth(0, int(Layout::sectionsIndent));
    startWith = new QLabel(starter);
    // The two radio buttons share a parent, which makes Qt treat them as one exclusive group:
    // checking one unchecks the other.
    basic = new QRadioButton(starter);
    sidebar = new QRadioButton(starter);
    choice->addWidget(startWith, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    choice->addWidget(basic, 0, 1);
    choice->addWidget(sidebar, 1, 1);
    auto* sections = new QHBoxLayout;
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(int(Layout::sectionsSpacing));
    favorites = new QCheckBox(starter);
    locations = new QCheckBox(starter);
    tags = new QCheckBox(starter);
    sections->addWidget(favorites);
    sections->addWidget(locations);
    sections->addWidget(tags);
    sections->addStretch();
    choice->addLayout(sections, 2, 1);
    choice->setColumnStretch(1, 1);
    startWith->setContentsMargins(0, 0, 8, 0);
    column->addWidget(starter);
    // toggled fires for the button that goes off as well as for the one that comes on, so testing
    // `on` leaves one call per switch. It fires for setChecked too, hence the test of
    // isRefreshing.
    connect(basic, &QRadioButton::toggled, this, [this](bool on) {
        if (!isRefreshing && on)
            this->view.setUseSidebar(false);
    });
    connect(sidebar, &QRadioButton::toggled, this, [this](bool on) {
        if (!isRefreshing && on)
            this->view.setUseSidebar(true);
    });
    // Whichever box changes, the states of all three are sent, in the order favorites, locations,
    // tags. The tags box counts even while it is hidden.
    for (auto* box : {favorites, locations, tags})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!isRefreshing)
                this->view.setSections({favorites->isChecked(), locations->isChecked(), tags->isChecked()});
        });

    ready = new QWidget(this);
    auto* readyRow = new QHBoxLayout(ready);
    readyRow->setContentsMargins(0, 0, 0, 0);
    readyRow->setSpacing(12);
    allSet = new QLabel(ready);
    allSet->setWordWrap(true);
    allSet->setTextFormat(Qt::MarkdownText);
    go = new QPushButton(ready);
    go->setDefault(true);
    go->setAutoDefault(true);
    go->setMinimumWidth(72);
    readyRow->addWidget(allSet, 1);
    readyRow->addWidget(go, 0, Qt::AlignVCenter);
    column->addWidget(ready);
    connect(go, &QPushButton::clicked, this, [this] { this->view.go(); });

    // Set after the widgets are built, since refresh writes to all parts of the window.
    view.onChange = [this] { refresh(); };
    applyColors();
    refresh();
}

SetupWindow::~SetupWindow()
{
    // The callback holds `this` and must not outlast the window. The view is used without a test
    // here, so it has to live longer than the window.
    view.onChange = nullptr;
}

// Builds one permission row and leaves its widgets in `row`, where refresh and applyColors find
// them; the caller puts the returned widget into the column. `press` is the view's method the
// button calls, which lets one function serve both rows. Texts and symbol stay empty until
// refresh.
QWidget* SetupWindow::makeGrantRow(GrantRowWidgets& row, void (SetupView::*press)())
{
    auto* widget = new QWidget(this);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(Layout::rowSymbolGap));
    row.symbol = new QLabel(widget);
    // A fixed size makes the texts of both rows start at the same x, however wide their symbols
    // are.
    row.symbol->setFixedSize(26, 26);
    row.symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(row.symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(Layout::rowTextSpacing));
    row.title = new QLabel(widget);
    row.title->setFont(fontOf(bodySize, true));
    row.detail = wrappingLabel(widget);
    row.detail->setFont(fontOf(calloutSize));
    texts->addWidget(row.title);
    texts->addWidget(row.detail);
    layout->addLayout(texts, 1);
    row.granted = new QLabel(widget);
    row.granted->setFont(fontOf(bodySize, true));
    row.button = new QPushButton(widget);
    row.button->setAutoDefault(false);
    layout->addWidget(row.granted, 0, Qt::AlignTop);
    layout->addWidget(row.button, 0, Qt::AlignTop);
    connect(row.button, &QPushButton::clicked, this, [this, press] { (view.*press)(); });
    return widget;
}

// Writes the palette's colours into style sheets as fixed values, which do not follow a later
// palette by themselves. It touches widgets from all parts of the window, so it must not run
// before the constructor has made them.
void SetupWindow::applyColors()
{
    const auto colors = colorsFor(palette());
    const QString secondary = QStringLiteral("color: %1;").arg(colorText(colors.secondary));
    intro->setStyleSheet(secondary);
    troubleText->setStyleSheet(secondary);
    for (auto* row : {&accessibility, &finder}) {
        row->detail->setStyleSheet(secondary);
        row->granted->setStyleSheet(QStringLiteral("color: %1;").arg(colorText(colors.greenText)));
    }
    const QString link = QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }"
                                        "QPushButton:pressed { color: %2; }")
                             .arg(colorText(colors.accent), colorText(colors.accent.darker(130)));
    reset->setStyleSheet(link);
    help->setStyleSheet(link);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colorText(colors.divider)));
    // The default button in the accent colour, as Return would press it.
    go->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                     " padding: 4px 18px; min-height: 18px; }"
                                     "QPushButton:pressed { background: %2; }"
                                     "QPushButton:focus { border: none; }")
                          .arg(colorText(colors.accent), colorText(colors.accent.darker(120))));
    // The icon does not depend on the content, so it is drawn here and not at each refresh.
    icon->setPixmap(applicationIcon(devicePixelRatioF()));
}

void SetupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyColors covers the style sheets, and refresh then draws the permission symbols again in
    // the new tints.
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        refresh();
    }
}

// Writes the whole content into the widgets, hidden ones included, so a caller need not say what
// changed.
void SetupWindow::refresh()
{
    // setChecked below fires toggled. Without this flag the handlers would send the view a
    // half-written state, such as the new favorites mark with the old tags mark.
    isRefreshing = true;
    const auto content = view.content();
    const auto colors = colorsFor(palette());
    welcome->setText(qs(content.welcome));
    intro->setText(qs(content.intro));

    auto show = [&](GrantRowWidgets& row, const SetupView::GrantRow& grant) {
        row.title->setText(qs(grant.title));
        row.detail->setText(qs(grant.detail));
        const QColor tint = grant.symbolTint == SetupView::Tint::green ? colors.green : colors.secondary;
        // When symbolImage gives nothing, the label keeps the picture it had.
        if (auto symbol = symbolImage(grant.symbol, rowSymbolSize))
            row.symbol->setPixmap(symbol->pixmap(tint, devicePixelRatioF()));
        // The granted text and the button are separate optionals, and each shows just when the
        // content has it.
        row.granted->setVisible(grant.grantedText.has_value());
        row.granted->setText(qs(grant.grantedText.value_or("")));
        row.button->setVisible(grant.button.has_value());
        if (grant.button) {
            row.button->setText(qs(grant.button->title));
            row.button->setEnabled(grant.button->isEnabled);
            // Follows the title just set: a size hint of 60 gives a minimum of 76.
            row.button->setMinimumWidth(row.button->sizeHint().width() + buttonPadding);
        }
    };
    show(accessibility, content.accessibility);
    show(finder, content.finder);

    trouble->setVisible(content.showsTroubleshooting);
    troubleText->setText(qs(content.troubleshootingText));
    reset->setVisible(content.showsReset);
    reset->setText(qs(content.resetTitle));
    help->setText(qs(content.helpTitle));
    quit->setText(qs(content.quitTitle));
    quit->setMinimumWidth(quit->sizeHint().width() + buttonPadding);

    starter->setVisible(content.showsStarterChoice);
    startWith->setText(qs(content.startWithLabel));
    // A radio button does not wrap its text, so the line breaks are put in beforehand, for the
    // width left beside the indent.
    basic->setText(wrappedToFit(*basic, qs(content.basicOption), int(Layout::width - Layout::sectionsIndent)));
    sidebar->setText(qs(content.sidebarOption));
    // Qt does not let the checked button of an exclusive group be unchecked directly, so when the
    // choice moves to the sidebar it is the next line, checking the other button, that clears this
    // one.
    basic->setChecked(!content.useSidebar);
    sidebar->setChecked(content.useSidebar);
    favorites->setText(qs(content.favoritesTitle));
    locations->setText(qs(content.locationsTitle));
    tags->setText(qs(content.tagsTitle));
    tags->setVisible(content.showsTags);
    favorites->setChecked(content.sections.favorites);
    locations->setChecked(content.sections.locations);
    tags->setChecked(content.sections.tags);
    // Disabled boxes keep the marks just set, so the chosen sections can still be read.
    for (auto* box : {favorites, locations, tags})
        box->setEnabled(content.sectionsEnabled);

    ready->setVisible(content.showsGo);
    allSet->setText(qs(content.allSetText));
    // Screen readers get the words alone, as the label shows them.
    allSet->setAccessibleName(plainOf(qs(content.allSetText)));
    go->setText(qs(content.goTitle));
    isRefreshing = false;
    // Sized to the content at the window's fixed width, as the parts that show change.
    layout()->activate();
    // The wrapping labels need more lines the narrower they are, so the height is asked for at the
    // window's actual width. The plain size hint serves a layout whose height does not depend on
    // its width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    setFixedHeight(height);
}

} // namespace quarrow::gui
