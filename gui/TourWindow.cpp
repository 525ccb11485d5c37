/*
 * Shows the tour's cards in a window of fixed width and passes every action on to the TourView. A
 * button or Return calls the view, and the view's onChange leads back to refresh, which copies the
 * current content into the labels, dots and buttons and fits the height. Separately, a looping
 * animation serves as the clock: each tick repaints the scene, whose paint event asks currentFrame
 * for the moment to draw. Holding a scene pauses that clock and shows a chosen time instead.
 */
#include "gui/TourWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "gui/FormControls.h"
#include "gui/TourScenePainter.h"
#include "ui/TourView.h"

namespace quarrow::gui {

namespace {

using Layout = TourView::Layout;

constexpr int bodySize = 13;
constexpr int title2Size = 17;
/// The window's clock runs this many seconds before it starts again from 0; each scene's loop divides it.
constexpr double clockSeconds = 3600;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QFont fontOf(int pixelSize, bool isBold = false)
{
    return FormControls::formFont(pixelSize, false, isBold ? QFont::Bold : QFont::Normal);
}

QColor accentFor(const QPalette& palette)
{
    return FormControls::isDark(palette) ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

// Writes a colour for a style sheet, its alpha as a fraction with two decimals: black at 0.7 gives
// "rgba(0,0,0,0.70)".
QString colorText(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

} // namespace

/// The card's scene, drawn at the moment the window's clock (or the held time) gives.
class TourWindow::SceneView final : public QWidget {
public:
    explicit SceneView(TourWindow& window)
        : QWidget(&window)
        , window(window)
    {
        setFixedSize(int(Layout::sceneSize.width), int(Layout::sceneSize.height));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Keeps no scene state of its own; the frame is fetched anew for each paint, so an
        // update() is enough to show a change.
        QPainter painter(this);
        paintTourScene(painter, window.currentFrame(), FormControls::isDark(window.palette()));
    }

private:
    TourWindow& window;
};

/// One dot per card, the current one in the label colour.
class TourWindow::PageDots final : public QWidget {
public:
    explicit PageDots(QWidget* parent)
        : QWidget(parent)
    {
    }

    void show(std::size_t index, std::size_t count)
    {
        current = index;
        total = count;
        // A gap goes between dots only, so 4 dots take four sizes and three gaps. The test for 0
        // is needed because `count - 1` is unsigned and would wrap to a huge number.
        const double width = double(count) * Layout::dotSize + double(count > 0 ? count - 1 : 0) * Layout::dotSpacing;
        // Rounded up, so a fractional width doesn't cut into the last dot.
        setFixedSize(int(std::ceil(width)), int(Layout::dotSize));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor label = palette().color(QPalette::WindowText);
        QColor other = label;
        other.setAlphaF(FormControls::isDark(palette()) ? 0.3 : 0.22);
        for (std::size_t i = 0; i < total; ++i) {
            painter.setBrush(i == current ? label : other);
            painter.drawEllipse(
                QRectF(double(i) * (Layout::dotSize + Layout::dotSpacing), 0, Layout::dotSize, Layout::dotSize));
        }
    }

private:
    std::size_t current = 0;
    std::size_t total = 0;
};

// CustomizeWindowHint drops the default window buttons and leaves just the title and the close
// button asked for. The view is kept by reference and must outlive the window, whose destructor
// still writes to it.
TourWindow::TourWindow(TourView& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , view(view)
{
    setWindowTitle(qs(view.windowTitle()));
    setFont(fontOf(bodySize));
    // Set before anything is measured, because the height that refresh works out depends on this
    // width.
    setFixedWidth(int(Layout::width + 2 * Layout::inset));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(Layout::inset), int(Layout::inset), int(Layout::inset), int(Layout::inset));
    column->setSpacing(int(Layout::spacing));

    scene = new SceneView(*this);
    column->addWidget(scene, 0, Qt::AlignHCenter);
    title = new QLabel(this);
    title->setFont(fontOf(title2Size, true));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    text = new QLabel(this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Reserves room for short texts, so cards with less text than this keep the same height.
    text->setMinimumHeight(int(Layout::textMinHeight));
    column->addWidget(text);
    dots = new PageDots(this);
    column->addWidget(dots, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    skip = new QPushButton(this);
    skip->setFlat(true);
    skip->setCursor(Qt::PointingHandCursor);
    skip->setAutoDefault(false);
    back = new QPushButton(this);
    back->setAutoDefault(false);
    next = new QPushButton(this);
    // This marks the button only. The window is a plain widget and not a QDialog, so Return
    // elsewhere in it is handled by keyPressEvent.
    next->setDefault(true);
    for (auto* button : {back, next})
        button->setMinimumWidth(80);
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(next);
    column->addLayout(buttons);

    // Inside the lambdas the member needs `this->`, as the plain name would mean the constructor's
    // parameter, which they don't capture.
    connect(skip, &QPushButton::clicked, this, [this] { this->view.close(); });
    connect(back, &QPushButton::clicked, this, [this] { this->view.back(); });
    connect(next, &QPushButton::clicked, this, [this] { this->view.pressDefault(); });

    clock = new QVariantAnimation(this);
    clock->setStartValue(0.0);
    clock->setEndValue(clockSeconds);
    // 3600 seconds are 3,600,000 milliseconds, well within an int. The value rises linearly from 0
    // to 3600, so it reads directly as seconds.
    clock->setDuration(int(clockSeconds * 1000));
    // -1 repeats the animation without end.
    clock->setLoopCount(-1);
    connect(clock, &QVariantAnimation::valueChanged, scene, [this] { scene->update(); });
    clock->start();

    // Set once all widgets exist, as refresh uses them all.
    view.onChange = [this] { refresh(); };
    // Colours come before the first refresh because the style sheet also sets the default button's
    // padding and minimum height, which refresh then measures.
    applyColors();
    refresh();
}

TourWindow::~TourWindow()
{
    // The callback holds a pointer to this window, so it is cleared before a later change in the
    // view could call into a destroyed object.
    view.onChange = nullptr;
}

double TourWindow::now() const
{
    return clock->currentValue().toDouble();
}

TourScene::Frame TourWindow::currentFrame() const
{
    if (held)
        return TourScene::frameAt(view.content().scene, *held);
    // Read once, so that the scene is chosen and its frame computed for the same moment.
    const double at = now();
    return view.sceneShown(at).frame(at);
}

// Makes the same choice as currentFrame, so the time reported matches the frame being drawn.
double TourWindow::sceneTime() const
{
    if (held)
        return *held;
    const double at = now();
    return view.sceneShown(at).time(at);
}

// A value freezes the scene at that time, and nullopt lets it run again. The clock stands still
// meanwhile, so it goes on from where it was paused and not from the held time.
void TourWindow::holdScene(std::optional<double> sceneTime)
{
    held = sceneTime;
    if (held)
        clock->pause();
    else
        clock->resume();
    // A paused clock sends no ticks, so the change has to ask for its own repaint.
    scene->update();
}

void TourWindow::refresh()
{
    const auto content = view.content();
    title->setText(qs(content.title));
    text->setText(qs(content.text));
    dots->show(content.index, content.count);
    // A button without a title is hidden, and its text is emptied so that no label from an earlier
    // card remains.
    skip->setVisible(content.skipTitle.has_value());
    skip->setText(qs(content.skipTitle.value_or("")));
    back->setVisible(content.backTitle.has_value());
    back->setText(qs(content.backTitle.value_or("")));
    next->setText(qs(content.defaultTitle));
    // The scene of a card starts its loop when the card first shows.
    view.sceneShown(now());
    scene->update();
    // Makes the layout take in the new texts and hidden buttons before it is measured; otherwise
    // the height could still be that of the previous card.
    layout()->activate();
    // The wrapped text makes the height depend on the width, so it is asked for at the window's
    // fixed width; the size hint serves only a layout without that dependence.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    setFixedHeight(height);
}

// Builds the style sheets from the current palette. They hold plain colour values that don't
// follow a palette change, so this has to run again after each one.
void TourWindow::applyColors()
{
    const QColor accent = accentFor(palette());
    skip->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }"
                                       "QPushButton:pressed { color: %2; }")
                            .arg(colorText(accent), colorText(accent.darker(130))));
    // The default button in the accent colour, as Return would press it.
    next->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                       " padding: 4px 18px; min-height: 18px; }"
                                       "QPushButton:pressed { background: %2; }"
                                       "QPushButton:focus { border: none; }")
                            .arg(colorText(accent), colorText(accent.darker(120))));
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(FormControls::isDark(palette()) ? 0.72 : 0.7);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colorText(secondary)));
}

void TourWindow::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go on to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        view.pressDefault();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TourWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        // The scene and the dots read the palette while painting, so for them a repaint is enough.
        scene->update();
        dots->update();
    }
}

} // namespace quarrow::gui
