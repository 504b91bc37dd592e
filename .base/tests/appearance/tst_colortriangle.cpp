/*
 * Sends synthesised mouse events to a QtColorTriangle and checks which colours it reports through
 * colorChanged, and how often. The helpers turn an angle and a radius into a widget position and
 * deliver the event synchronously, so a signal spy can be read straight after each call. The
 * positions hold only for a 200 x 200 widget, so tests that use them resize before the first
 * event. The drag test also runs on a hand-driven clock, which is reset after each test.
 */
#include "CClock.h"
#include "QtColorTriangle.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

#include <cmath>

namespace {

// The triangle of a 200 x 200 widget: ring from radius 81.67 to 98, corners at 79.67.
const QPointF s_cCentre(100.0, 100.0);
const double s_dRingMid = 90.0;
const double s_dCorner = 79.67;

// Angles run counter-clockwise from three o'clock. The sine is negated because widget y grows
// downwards: at(90, 90) is (100, 10), near the top edge.
QPointF at(double dDegrees, double dRadius)
{
    const double dRad = dDegrees * M_PI / 180.0;
    return s_cCentre + QPointF(dRadius * std::cos(dRad), -dRadius * std::sin(dRad));
}

void mouse(QWidget* pWidget, QEvent::Type eType, const QPointF& cPos)
{
    // Qt's convention: a release no longer lists its button among those held, and a move has no
    // button that caused it but still lists the held one. A drag is recognisable only if both are
    // filled in this way.
    const Qt::MouseButtons eButtons = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton eButton = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent cEvent(eType, cPos, pWidget->mapToGlobal(cPos.toPoint()), eButton, eButtons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &cEvent);
}

} // namespace

class TestColorTriangle : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row, even one that a failed check left early, so a
    // manual clock can't leak into the next test.
    void cleanup() { CClock::reset(); }

    void setColorEmitsOnlyOnChange()
    {
        QtColorTriangle cTriangle(nullptr);
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        cTriangle.setColor(QColor(10, 200, 30));
        QCOMPARE(cSpy.count(), 1);
        QCOMPARE(cSpy.at(0).at(0).value<QColor>(), QColor(10, 200, 30));
        QCOMPARE(cTriangle.color(), QColor(10, 200, 30));
        // The same colour a second time leaves the count at 1.
        cTriangle.setColor(QColor(10, 200, 30));
        QCOMPARE(cSpy.count(), 1);
    }

    // The ring picks the hue by angle, counter-clockwise from three o'clock,
    // keeping saturation and value.
    void ringPicksHue_data()
    {
        QTest::addColumn<double>("dAngle");
        QTest::newRow("red at three o'clock") << 0.0;
        QTest::newRow("chartreuse at twelve") << 90.0;
        QTest::newRow("cyan at nine") << 180.0;
        QTest::newRow("violet at half past four") << 300.0;
    }

    void ringPicksHue()
    {
        QFETCH(double, dAngle);
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 200);
        // Hue 45 matches none of the rows, so each press is a real change. It is set before the
        // spy exists and so isn't counted.
        cTriangle.setColor(QColor::fromHsv(45, 200, 180));
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        mouse(&cTriangle, QEvent::MouseButtonPress, at(dAngle, s_dRingMid));
        QCOMPARE(cSpy.count(), 1);
        const QColor cPicked = cSpy.at(0).at(0).value<QColor>();
        QVERIFY2(std::abs(cPicked.hsvHue() - dAngle) <= 1.0, qPrintable(QString::number(cPicked.hsvHue())));
        QVERIFY(std::abs(cPicked.hsvSaturation() - 200) <= 1);
        QVERIFY(std::abs(cPicked.value() - 180) <= 1);
    }

    // The corners of the triangle, which turns with the hue: pure hue, white, black.
    void trianglePicksSaturationAndValue_data()
    {
        QTest::addColumn<double>("dOffset");
        QTest::addColumn<int>("iSatMin");
        QTest::addColumn<int>("iSatMax");
        QTest::addColumn<int>("iValMin");
        QTest::addColumn<int>("iValMax");
        QTest::newRow("hue corner") << 0.0 << 225 << 255 << 225 << 255;
        QTest::newRow("white corner") << 120.0 << 0 << 30 << 225 << 255;
        // Saturation is left open here, because close to black it hardly shows.
        QTest::newRow("black corner") << 240.0 << 0 << 255 << 0 << 30;
    }

    void trianglePicksSaturationAndValue()
    {
        QFETCH(double, dOffset);
        QFETCH(int, iSatMin);
        QFETCH(int, iSatMax);
        QFETCH(int, iValMin);
        QFETCH(int, iValMax);
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 200);
        cTriangle.setColor(QColor::fromHsv(200, 128, 128));
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        // With hue 200 the hue corner lies at 200 degrees, the white one at 320 and the black one
        // at 440, which is 80. The factor 0.9 gives a radius of about 71.7, just inside the
        // corner.
        mouse(&cTriangle, QEvent::MouseButtonPress, at(200.0 + dOffset, 0.9 * s_dCorner));
        QCOMPARE(cSpy.count(), 1);
        const QColor cPicked = cSpy.at(0).at(0).value<QColor>();
        QVERIFY(cPicked.hsvSaturation() >= iSatMin && cPicked.hsvSaturation() <= iSatMax);
        QVERIFY(cPicked.value() >= iValMin && cPicked.value() <= iValMax);
        // Near white or grey, rounding to 8-bit channels makes the hue unreliable, so it is
        // compared only for clearly saturated colours.
        if (cPicked.hsvSaturation() > 30)
            QVERIFY(std::abs(cPicked.hsvHue() - 200) <= 2);
    }

    void pressOutsideRingAndTrianglePicksNothing()
    {
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 200);
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        // About 139 pixels from the centre, beyond the ring's outer radius of 98. The later move
        // and release are over the triangle, but must stay silent because the press started no
        // drag.
        mouse(&cTriangle, QEvent::MouseButtonPress, QPointF(2, 2));
        mouse(&cTriangle, QEvent::MouseMove, s_cCentre);
        mouse(&cTriangle, QEvent::MouseButtonRelease, s_cCentre);
        QCOMPARE(cSpy.count(), 0);
    }

    // On the press, at most once per 100 ms while dragging, and once on release.
    void dragEmitsAtMostEveryHundredMilliseconds()
    {
        // From here time passes only through advanceMs, so the limits below are exact.
        CClock::setManual(true);
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 200);
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        mouse(&cTriangle, QEvent::MouseButtonPress, at(10.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 1);
        mouse(&cTriangle, QEvent::MouseMove, at(20.0, s_dRingMid));
        CClock::advanceMs(60);
        mouse(&cTriangle, QEvent::MouseMove, at(30.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 1);
        // 60 + 40 ms makes exactly 100 since the press, which is enough to emit again.
        CClock::advanceMs(40);
        mouse(&cTriangle, QEvent::MouseMove, at(40.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 2);
        // Counted from the last emission, not from the press: 99 ms is still too soon.
        CClock::advanceMs(99);
        mouse(&cTriangle, QEvent::MouseMove, at(50.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 2);
        // The release reports at once, although the interval hasn't run out, so the final colour
        // isn't lost.
        mouse(&cTriangle, QEvent::MouseButtonRelease, at(50.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 3);
        QVERIFY(std::abs(cSpy.last().at(0).value<QColor>().hsvHue() - 50) <= 1);
        // The drag has ended: moving no longer picks.
        CClock::advanceMs(500);
        mouse(&cTriangle, QEvent::MouseMove, at(90.0, s_dRingMid));
        QCOMPARE(cSpy.count(), 3);
    }

    void greyKeepsTheTriangleTurned()
    {
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 200);
        cTriangle.setColor(QColor::fromHsv(120, 255, 255));
        // Grey has no hue of its own (hsvHue gives -1), so the triangle has to keep the 120
        // degrees of the colour before it.
        cTriangle.setColor(QColor(128, 128, 128));
        QSignalSpy cSpy(&cTriangle, &QtColorTriangle::colorChanged);
        // The hue corner still points at 120 degrees.
        mouse(&cTriangle, QEvent::MouseButtonPress, at(120.0, 0.9 * s_dCorner));
        QVERIFY(std::abs(cSpy.at(0).at(0).value<QColor>().hsvHue() - 120) <= 2);
    }

    void screenshot()
    {
        QtColorTriangle cTriangle(nullptr);
        cTriangle.resize(200, 180);
        cTriangle.setColor(QColor(30, 144, 255));
        QCOMPARE(saveScreenshot(cTriangle, "colortriangle"), QString());
    }
};

QTEST_MAIN(TestColorTriangle)
#include "tst_colortriangle.moc"
