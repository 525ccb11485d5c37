#pragma once

#include <QWidget>
#include <optional>

#include "ui/TourScene.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace quarrow {
class TourView;
}

namespace quarrow::gui {

/** The quick tour's window: draws the core's tour view (the card's animated scene, its title and text, the page dots
    and the buttons) at the view's measures, and hands every press, and Return, to the view. It decides nothing: what
    a card says, which buttons it shows and what they do come from `TourView::content()`, read again whenever the view
    reports a change. The scene moves with a looping animation of the window's clock, from which the view's scene
    takes its time. Follows the palette it is given, light or dark. Main thread only; the view must outlive it. */
class TourWindow final : public QWidget {
    Q_OBJECT

public:
    explicit TourWindow(TourView& view, QWidget* parent = nullptr);
    ~TourWindow() override;

    /// Shows the card as the view has it now.
    void refresh();
    /// Stops the animation and shows every scene `sceneTime` seconds into its loop (for pictures); absent: moving.
    void holdScene(std::optional<double> sceneTime);

    // The parts, for tests.
    QPushButton* skipButton() const { return skip; }
    QPushButton* backButton() const { return back; }
    QPushButton* nextButton() const { return next; }
    QLabel* titleLabel() const { return title; }
    /// The scene's time shown now, in seconds into its loop.
    double sceneTime() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class SceneView;
    class PageDots;
    void applyColors();
    /// The window's clock, in seconds.
    double now() const;
    /// What the scene shows now.
    TourScene::Frame currentFrame() const;

    TourView& view;
    SceneView* scene = nullptr;
    QLabel* title = nullptr;
    QLabel* text = nullptr;
    PageDots* dots = nullptr;
    QPushButton* skip = nullptr;
    QPushButton* back = nullptr;
    QPushButton* next = nullptr;
    QVariantAnimation* clock = nullptr;
    std::optional<double> held;
};

} // namespace quarrow::gui
