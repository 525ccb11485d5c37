// The tour window drawn from its view: its buttons and Return drive the view, and the scene moves on its own.

#include "gui/TourWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "platform/Localization.h"
#include "ui/TourView.h"

using namespace quarrow;

class TourWindowTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsAndReturnDriveTheView()
    {
        BaseLocalizer localizer;
        TourView view(localizer);
        int closes = 0;
        view.onClose = [&] { ++closes; };
        gui::TourWindow window(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The first card: "Skip" and "Next", no "Back".
        QVERIFY(window.skipButton()->isVisible());
        QVERIFY(!window.backButton()->isVisible());
        QCOMPARE(window.nextButton()->text(), QStringLiteral("Next"));
        QCOMPARE(window.titleLabel()->text(), QStringLiteral("Open the panel"));

        QTest::mouseClick(window.nextButton(), Qt::LeftButton);
        QCOMPARE(view.index(), std::size_t(1));
        QCOMPARE(window.titleLabel()->text(), QString::fromStdString(view.cards()[1].title));
        QVERIFY(window.backButton()->isVisible());
        QTest::mouseClick(window.backButton(), Qt::LeftButton);
        QCOMPARE(view.index(), std::size_t(0));

        // Return advances to the last card, which offers "Back" and "Done" but no "Skip", and closes there.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(view.index(), std::size_t(5));
        QCOMPARE(window.nextButton()->text(), QStringLiteral("Done"));
        QVERIFY(!window.skipButton()->isVisible());
        QVERIFY(window.backButton()->isVisible());
        QCOMPARE(closes, 0);
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(closes, 1);
        QTest::mouseClick(window.nextButton(), Qt::LeftButton);
        QCOMPARE(closes, 2);

        // "Skip" closes from any card that shows it.
        QTest::mouseClick(window.backButton(), Qt::LeftButton);
        QVERIFY(window.skipButton()->isVisible());
        QTest::mouseClick(window.skipButton(), Qt::LeftButton);
        QCOMPARE(closes, 3);
        QCOMPARE(view.index(), std::size_t(4));
    }

    void theSceneMovesAndCanBeHeld()
    {
        BaseLocalizer localizer;
        TourView view(localizer);
        gui::TourWindow window(view);
        window.show();
        const double first = window.sceneTime();
        QTRY_VERIFY(window.sceneTime() > first + 0.05);
        window.holdScene(1.5);
        QCOMPARE(window.sceneTime(), 1.5);
        window.holdScene(std::nullopt);
        QTRY_VERIFY(window.sceneTime() != 1.5);
    }
};

QTEST_MAIN(TourWindowTest)
#include "TourWindowTest.moc"
