// The busy overlay of the sensor window.
#include "CScreenshot.h"
#include "ScanWidget.h"

#include <QtTest>

#include <cmath>

namespace {

// The spinner's angle at every show of the overlay.
class ShowAngles : public QObject
{
public:
    // The overlay is held by reference, so it has to outlive this object. In the test it is
    // declared first and so destroyed last; QObject takes the filter off when this object goes.
    explicit ShowAngles(ScanWidget& cOverlay) : m_cOverlay(cOverlay) { cOverlay.installEventFilter(this); }
    QList<double> angles() const { return m_lstAngles; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // A filter sees the event before the overlay handles it, so the angle recorded is the one
        // the first frame starts from, ahead of any turn made later in the same tick.
        if (pObject == &m_cOverlay && pEvent->type() == QEvent::Show)
            m_lstAngles << m_cOverlay.angle();
        // False lets the event go on to the overlay; true would swallow it.
        return false;
    }

private:
    ScanWidget& m_cOverlay;
    QList<double> m_lstAngles;
};

} // namespace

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
    // BringUp() alone shows nothing, as the first tick does that. BringDown() before this tick
    // must therefore stop the timer, or the overlay would pop up after its work has ended.
    cOverlay.BringDown();
    // Time for a tick, had the timer kept running.
    QTest::qWait(150);
    QVERIFY(!cOverlay.isVisible());
    QCOMPARE(cOverlay.angle(), -90.0);
    cOverlay.BringDown();
}

void TestScanWidget::firstFrameAndText()
{
    ScanWidget cOverlay(nullptr);
    ShowAngles cShown(cOverlay);
    cOverlay.BringUp("Initializing Sensor\nZRM18S, 100937 and a rather long tail of text");
    QVERIFY(!cOverlay.isVisible());
    // The first tick shows it, then turns the spinner once.
    QVERIFY(QMetaObject::invokeMethod(&cOverlay, "TimerColFade"));
    QVERIFY(cOverlay.isVisible());
    // The show was recorded at -90 and the overlay now stands at -70, which fixes both the order,
    // show first and turn second, and the step of 20 degrees.
    QCOMPARE(cShown.angles(), QList<double>({-90.0}));
    QCOMPARE(cOverlay.angle(), -70.0);
    QCOMPARE(cOverlay.size(), QSize(390, 110));
    const QString sShot = saveScreenshot(cOverlay, "scan-overlay");
    QVERIFY2(sShot.isEmpty(), qPrintable(sShot));

    // A null text keeps the former text but still puts the spinner back to its start angle.
    cOverlay.BringUp(QString());
    QCOMPARE(cOverlay.text(), QString("Initializing Sensor\nZRM18S, 100937 and a rather long tail of text"));
    QCOMPARE(cOverlay.angle(), -90.0);
    cOverlay.BringDown();
    QVERIFY(!cOverlay.isVisible());

    // On its own timer: shown at a tick from the start angle, turned by whole
    // steps since, however many ticks the wait took.
    cOverlay.BringUp(QString());
    QTRY_VERIFY_WITH_TIMEOUT(cOverlay.isVisible(), 20000);
    QCOMPARE(cShown.angles(), QList<double>({-90.0, -90.0}));
    const double dTurned = cOverlay.angle() + 90.0;
    // With three ticks gone the angle is -30, so 60 degrees were turned and the remainder by 20 is
    // 0. Whole numbers of this size are exact in a double, so comparing with 0.0 is sound.
    QVERIFY2(dTurned >= 20.0 && std::fmod(dTurned, 20.0) == 0.0, qPrintable(QString::number(cOverlay.angle())));
    cOverlay.BringDown();
}

void TestScanWidget::imageOperations()
{
    QImage cImage(2, 1, QImage::Format_ARGB32);
    cImage.fill(QColor::fromHsv(120, 200, 180, 201));
    QImage cGrey = cImage;
    ScanWidget::desaturate(cGrey, 1.0);
    QCOMPARE(QColor::fromRgba(cGrey.pixel(1, 0)).hsvSaturation(), 0);
    ScanWidget::setAlpha(cImage, 0.5);
    // Half of 201 is 100.5, and the fraction is cut off, not rounded up.
    QCOMPARE(qAlpha(cImage.pixel(0, 0)), 100);
}

QTEST_MAIN(TestScanWidget)
#include "tst_scanwidget.moc"
