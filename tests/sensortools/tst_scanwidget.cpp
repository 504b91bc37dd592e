// The busy overlay of the sensor window.
#include "CScreenshot.h"
#include "ScanWidget.h"

#include <QtTest>

// Drives the busy overlay through its life: built hidden, brought up, shown by its first tick,
// brought down. The spinner angle serves as a tick counter, starting at -90 and reading -70 after
// one tick. The static image helpers are checked apart, on a tiny image.
class TestScanWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsHiddenWithItsForm();
    void upAndDownWithinATickShowsNothing();
    void firstFrameAndText();
    void imageOperations();
};

void TestScanWidget::startsHiddenWithItsForm()
{
    ScanWidget cOverlay(nullptr);
    QVERIFY(!cOverlay.isVisible());
    QCOMPARE(cOverlay.size(), QSize(390, 110));
    QCOMPARE(cOverlay.text(), QString("Scanning\nfor available sensors ..."));
    QCOMPARE(cOverlay.windowFlags() & (Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint),
             Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    QCOMPARE(cOverlay.angle(), -90.0);
}

void TestScanWidget::upAndDownWithinATickShowsNothing()
{
    ScanWidget cOverlay(nullptr);
    cOverlay.BringUp("Self Test\nin progress...");
    QTest::qWait(30);
    cOverlay.BringDown();
    // Runs the event loop well past the first tick, so a tick still pending after BringDown would
    // show the overlay or turn the angle here.
    QTest::qWait(150);
    QVERIFY(!cOverlay.isVisible());
    QCOMPARE(cOverlay.angle(), -90.0);
    // A second BringDown on an already hidden overlay must be harmless.
    cOverlay.BringDown();
}

void TestScanWidget::firstFrameAndText()
{
    ScanWidget cOverlay(nullptr);
    cOverlay.BringUp("Initializing Sensor\nZRM18S, 100937 and a rather long tail of text");
    QTRY_VERIFY_WITH_TIMEOUT(cOverlay.isVisible(), 2000);
    // Shown at the first tick, which has turned the spinner once.
    QCOMPARE(cOverlay.angle(), -70.0);
    QCOMPARE(cOverlay.size(), QSize(390, 110));
    const QString sShot = saveScreenshot(cOverlay, "scan-overlay");
    QVERIFY2(sShot.isEmpty(), qPrintable(sShot));

    // An empty text keeps the previous one, but the spinner restarts at -90; no events run before
    // the check, so no tick can intervene.
    cOverlay.BringUp(QString());
    QCOMPARE(cOverlay.text(), QString("Initializing Sensor\nZRM18S, 100937 and a rather long tail of text"));
    QCOMPARE(cOverlay.angle(), -90.0);
    cOverlay.BringDown();
    QVERIFY(!cOverlay.isVisible());
}

void TestScanWidget::imageOperations()
{
    QImage cImage(2, 1, QImage::Format_ARGB32);
    cImage.fill(QColor::fromHsv(120, 200, 180, 201));
    QImage cGrey = cImage;
    ScanWidget::desaturate(cGrey, 1.0);
    QCOMPARE(QColor::fromRgba(cGrey.pixel(1, 0)).hsvSaturation(), 0);
    // The factor scales the existing alpha: 201 * 0.5 = 100.5, expected as 100, so the fraction is
    // dropped.
    ScanWidget::setAlpha(cImage, 0.5);
    QCOMPARE(qAlpha(cImage.pixel(0, 0)), 100);
}

QTEST_MAIN(TestScanWidget)
#include "tst_scanwidget.moc"
