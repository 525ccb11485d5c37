/*
 * Builds a column of tick boxes from one reading of the view's content, then keeps only their
 * ticks up to date. A click goes to the view by row title, and the view's onChange brings
 * refresh() back, which finds each box by that same title. Rows, headers and texts are not
 * rebuilt, so they stay as they were when the window was made.
 */
#include "gui/SpecialFoldersWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/FormControls.h"
#include "ui/SpecialFoldersView.h"

namespace quarrow::gui {

using namespace FormControls;

SpecialFoldersWindow::SpecialFoldersWindow(SpecialFoldersView& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , view(view)
    , viewAlive(view.watch())
{
    using Layout = SpecialFoldersView::Layout;
    setWindowTitle(QString::fromStdString(view.windowTitle()));
    setFont(formFont(bodySize));
    setAutoFillBackground(true);
    setFixedWidth(int(Layout::width + 2 * Layout::inset));
    auto* column = new QVBoxLayout(this);
    const int inset = int(Layout::inset);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(int(Layout::spacing));

    const auto content = view.content();
    intro = new QLabel(QString::fromStdString(content.intro), this);
    column->addWidget(intro);
    for (const auto& section : content.sections) {
        auto* part = new QVBoxLayout;
        part->setSpacing(int(Layout::rowSpacing));
        if (section.header) {
            auto* header = new QLabel(QString::fromStdString(*section.header), this);
            header->setFont(formFont(subheadlineSize, true));
            part->addWidget(header);
            headers.push_back(header);
        }
        for (const auto& row : section.rows) {
            auto* box = new CheckBox(this);
            box->setText(QString::fromStdString(row.title));
            box->setSymbol(row.icon);
            // Measured after the text and symbol are set, since the size hint is fixed from them
            // here.
            box->setFixedHeight(box->sizeHint().height());
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(int(Layout::rowIndent), 0, 0, 0);
            indented->addWidget(box);
            indented->addStretch(1);
            part->addLayout(indented);
            // Copied because `content` ends with the constructor while the connection lives on.
            const auto title = row.title;
            // clicked comes from the user and not from setChecked(), so refresh() can set ticks
            // without a guard flag.
            connect(box, &QAbstractButton::clicked, this, [this, title](bool on) { this->view.setTicked(title, on); });
            // Titles must be unique across sections: for a repeated one the map keeps the first
            // box, and refresh() and box() do not reach the second.
            boxes.emplace(row.title, box);
        }
        column->addLayout(part);
    }
    note = new QLabel(QString::fromStdString(content.note), this);
    note->setWordWrap(true);
    note->setFont(formFont(calloutSize));
    column->addWidget(note);

    view.onChange = [this] { refresh(); };
    applyColors();
    refresh();
}

SpecialFoldersWindow::~SpecialFoldersWindow()
{
    // The weak pointer is tested because even clearing the callback would write to a view that may
    // be gone.
    if (!viewAlive.expired())
        view.onChange = nullptr;
}

void SpecialFoldersWindow::refresh()
{
    if (viewAlive.expired())
        return;
    // A row whose title has no box is skipped.
    for (const auto& section : view.content().sections)
        for (const auto& row : section.rows)
            if (auto it = boxes.find(row.title); it != boxes.end())
                it->second->setChecked(row.isTicked);
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

QAbstractButton* SpecialFoldersWindow::box(const QString& title) const
{
    if (auto it = boxes.find(title.toStdString()); it != boxes.end())
        return it->second;
    return nullptr;
}

// The intro is left out and keeps the palette's text colour.
void SpecialFoldersWindow::applyColors()
{
    const auto c = colors(palette());
    const QString secondary = QStringLiteral("color: %1;").arg(css(c.secondary));
    note->setStyleSheet(secondary);
    for (auto* header : headers)
        header->setStyleSheet(secondary);
}

void SpecialFoldersWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Ticks do not depend on the palette, so a repaint is enough and refresh() is not called.
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        update();
    }
}

} // namespace quarrow::gui
