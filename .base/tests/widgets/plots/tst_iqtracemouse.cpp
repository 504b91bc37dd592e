// The I/Q plot's interaction through QTest events: grabbing and dragging the
// zoom cursor and the brackets, the click that places the zoom cursor, the
// measuring line, pointer shapes, gate hover, the wheel and the context menu.
#include "CIQTraceProbe.h"
#include "CStyleSheetRepository.h"
#include "PlotRecording.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A 1 ms view at 1 MHz over 1000 samples, painted once for the positions.
struct CPlotFixture
{
    CIQTraceProbe cPlot;

    CPlotFixture()
    {
        cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
        cPlot.setSampleRate(1e6);
        cPlot.setAbsStartSample(1);
        cPlot.setAbsStartTime(0.0);
        cPlot.setAbsStopTime(1e-3);
        QList<complex> cSamples;
        for (int k = 0; k < 1000; ++k)
            cSamples << complex(0.5, 0.001 * k);
        cPlot.setData(cSamples);
        paint();
    }
    void paint()
    {
        QImage cImage(cPlot.size(), QImage::Format_ARGB32);
        cPlot.render(&cImage);
    }
    const YSection &band() const { return cPlot.bands()[0]; }
    int x(double t) const { return band().getXFromTime(t); }
    int y() const { return band().topBorder() + band().height() / 2; }
    QPoint at(double t) const { return QPoint(x(t), y()); }
};

} // namespace

class TestIQTraceMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pressGrabs_data();
    void pressGrabs();
    void cursorDragReportsAtRelease();
    void bracketDragReportsAtRelease();
    void clickPlacesCursor_data();
    void clickPlacesCursor();
    void measuringLineFollowsPointer();
    void releaseWithoutSampleRate();
    void pointerShapes();
    void gateHoverAndPress();
    void wheel();
    void contextMenu();
};

void TestIQTraceMouse::initTestCase()
{
    CStyleSheetRepository::setScreenScalingOverride(1.0);
}

void TestIQTraceMouse::pressGrabs_data()
{
    QTest::addColumn<bool>("bZoomCsr");
    QTest::addColumn<int>("iOffset"); // from the zoom cursor at 0.5 ms, bracket 1 there too
    QTest::addColumn<QString>("sGrab");
    QTest::newRow("cursor over a bracket, 4 px") << true << 4 << "cursor";
    QTest::newRow("cursor, -4 px") << true << -4 << "cursor";
    QTest::newRow("5 px: a measuring line") << true << 5 << "measuring";
    QTest::newRow("cursor off: the bracket") << false << 4 << "bracket 1";
    QTest::newRow("cursor off, 5 px") << false << 5 << "measuring";
}

void TestIQTraceMouse::pressGrabs()
{
    QFETCH(bool, bZoomCsr);
    QFETCH(int, iOffset);
    QFETCH(QString, sGrab);
    CPlotFixture f;
    f.cPlot.enZoomCsr(bZoomCsr);
    f.cPlot.enTrcBrackets(true);
    f.cPlot.setZoomCsrTime(0.5e-3, false);
    f.cPlot.setBracketTime(1, 0.5e-3);
    f.cPlot.setBracketTime(2, 0.9e-3);
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.5e-3) + QPoint(iOffset, 0));
    const QString sGot = f.cPlot.m_bDragZoomCsr ? "cursor"
                         : f.cPlot.m_bDragBr1   ? "bracket 1"
                         : f.cPlot.m_bDragBr2   ? "bracket 2"
                         : f.cPlot.m_bMeasuring ? "measuring"
                                                : "none";
    QCOMPARE(sGot, sGrab);
    QTest::mouseRelease(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.5e-3) + QPoint(iOffset, 0));
    QVERIFY(!f.cPlot.m_bDragZoomCsr && !f.cPlot.m_bDragBr1 && !f.cPlot.m_bDragBr2 && !f.cPlot.m_bMeasuring);
}

// Nothing is reported while dragging; the release reports once, on the grid.
void TestIQTraceMouse::cursorDragReportsAtRelease()
{
    CPlotFixture f;
    f.cPlot.enZoomCsr(true);
    f.cPlot.setZoomCsrTime(0.5e-3, false);
    QSignalSpy cZoom(&f.cPlot, &CWidgetIQTrace::mouseZoomSet);
    QSignalSpy cData(&f.cPlot, &CWidgetIQTrace::mouseCsrData);
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.5e-3));
    moveTo(f.cPlot, f.at(0.25e-3), Qt::LeftButton);
    moveTo(f.cPlot, f.at(0.75e-3), Qt::LeftButton);
    QCOMPARE(cZoom.count(), 0);
    const double t = f.cPlot.m_dZoomCsrTime;
    QCOMPARE(std::round(t * 1e6) / 1e6, t);
    QVERIFY(std::fabs(t - 0.75e-3) < 3e-6);
    QTest::mouseRelease(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.75e-3));
    QCOMPARE(cZoom.count(), 1);
    QCOMPARE(cZoom.at(0).at(0).toDouble(), t);
    QCOMPARE(cData.count(), 1);
}

void TestIQTraceMouse::bracketDragReportsAtRelease()
{
    CPlotFixture f;
    f.cPlot.enTrcBrackets(true);
    f.cPlot.setBracketTime(1, 0.2e-3);
    f.cPlot.setBracketTime(2, 0.6e-3);
    QSignalSpy cChanged(&f.cPlot, &CWidgetIQTrace::bracketChanged);
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.6e-3) + QPoint(2, 0));
    QVERIFY(f.cPlot.m_bDragBr2);
    moveTo(f.cPlot, f.at(0.8e-3), Qt::LeftButton);
    QCOMPARE(cChanged.count(), 0);
    QVERIFY(std::fabs(f.cPlot.m_dBracket2 - 0.8e-3) < 3e-6);
    QCOMPARE(f.cPlot.m_dBracket1, 0.2e-3);
    QTest::mouseRelease(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.8e-3));
    QCOMPARE(cChanged.count(), 1);
}

void TestIQTraceMouse::clickPlacesCursor_data()
{
    QTest::addColumn<bool>("bZoomCsr");
    QTest::newRow("cursor on") << true;
    QTest::newRow("cursor off") << false;
}

void TestIQTraceMouse::clickPlacesCursor()
{
    QFETCH(bool, bZoomCsr);
    CPlotFixture f;
    f.cPlot.enZoomCsr(bZoomCsr);
    f.cPlot.setZoomCsrTime(0.1e-3, false);
    QSignalSpy cZoom(&f.cPlot, &CWidgetIQTrace::mouseZoomSet);
    QSignalSpy cData(&f.cPlot, &CWidgetIQTrace::mouseCsrData);
    const QPoint cAt = f.at(0.6e-3);
    QTest::mouseClick(&f.cPlot, Qt::LeftButton, Qt::NoModifier, cAt);
    const double t = std::trunc(f.band().getTimeFromX(cAt.x()) * 1e6 + 0.5) / 1e6;
    QCOMPARE(cZoom.count(), 1);
    QCOMPARE(cZoom.at(0).at(0).toDouble(), t);
    QCOMPARE(f.cPlot.m_dZoomCsrTime, t);
    QCOMPARE(cData.count(), 1);
    QCOMPARE(cData.at(0).at(0).toLongLong(), 1 + qRound64(t * 1e6));

    // The right button places nothing.
    QTest::mouseClick(&f.cPlot, Qt::RightButton, Qt::NoModifier, f.at(0.3e-3));
    QCOMPARE(cZoom.count(), 1);
}

// The line follows the pointer; from 11 px on the paint shows its box.
void TestIQTraceMouse::measuringLineFollowsPointer()
{
    CPlotFixture f;
    const QPoint cStart = f.at(0.2e-3);
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, cStart);
    QVERIFY(f.cPlot.m_bMeasuring);
    QCOMPARE(f.cPlot.m_cPressPos, cStart);
    moveTo(f.cPlot, cStart + QPoint(40, 30), Qt::LeftButton);
    QCOMPARE(f.cPlot.m_cMovePos, cStart + QPoint(40, 30));
    const double dExpected = std::trunc(f.band().getTimeFromX(cStart.x() + 40) * 1e6 + 0.5) / 1e6
                             - f.band().getTimeFromX(cStart.x());
    QCOMPARE(f.cPlot.m_dDeltaTime, dExpected);
    QSignalSpy cZoom(&f.cPlot, &CWidgetIQTrace::mouseZoomSet);
    QTest::mouseRelease(&f.cPlot, Qt::LeftButton, Qt::NoModifier, cStart + QPoint(40, 30));
    QCOMPARE(cZoom.count(), 0); // a drag places no cursor
    QVERIFY(!f.cPlot.m_bMeasuring);
}

// A release without a positive sample rate leaves the drag as it is.
void TestIQTraceMouse::releaseWithoutSampleRate()
{
    CPlotFixture f;
    f.cPlot.enZoomCsr(true);
    f.cPlot.setZoomCsrTime(0.5e-3, false);
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.5e-3));
    f.cPlot.setSampleRate(0.0);
    QSignalSpy cZoom(&f.cPlot, &CWidgetIQTrace::mouseZoomSet);
    moveTo(f.cPlot, f.at(0.7e-3), Qt::LeftButton);
    QCOMPARE(f.cPlot.m_dZoomCsrTime, 0.5e-3);
    QTest::mouseRelease(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.7e-3));
    QVERIFY(f.cPlot.m_bDragZoomCsr);
    QCOMPARE(cZoom.count(), 0);
}

void TestIQTraceMouse::pointerShapes()
{
    CPlotFixture f;
    f.cPlot.enTrcBrackets(true);
    f.cPlot.setBracketTime(1, 0.3e-3);
    f.cPlot.setBracketTime(2, 0.7e-3);
    const struct
    {
        int iOffset;
        Qt::CursorShape eShape;
    } cCases[] = {{4, Qt::SplitHCursor}, {-4, Qt::SplitHCursor}, {5, Qt::ArrowCursor}, {0, Qt::SplitHCursor}};
    for (const auto &c : cCases) {
        moveTo(f.cPlot, f.at(0.7e-3) + QPoint(c.iOffset, 0));
        QCOMPARE(f.cPlot.cursor().shape(), c.eShape);
    }
}

// Gates in the view count from 0; one before the view is not counted.
void TestIQTraceMouse::gateHoverAndPress()
{
    CPlotFixture f;
    f.cPlot.setAbsStartTime(0.2e-3);
    f.cPlot.setAbsStopTime(1.2e-3);
    f.paint();
    f.cPlot.setGatesList({CGate{7, 0.0, 0.1e-3, 0}, CGate{8, 0.3e-3, 0.4e-3, 1}, CGate{9, 0.6e-3, 0.8e-3, 2}});
    f.cPlot.setGatesEnable(true);
    QSignalSpy cGate(&f.cPlot, &CWidgetIQTrace::gateSelected);
    moveTo(f.cPlot, f.at(0.7e-3));
    QCOMPARE(f.cPlot.m_iSelGate, 1);
    moveTo(f.cPlot, f.at(0.35e-3));
    QCOMPARE(f.cPlot.m_iSelGate, 0);
    moveTo(f.cPlot, f.at(0.5e-3));
    QCOMPARE(f.cPlot.m_iSelGate, -1);
    moveTo(f.cPlot, f.at(0.7e-3));
    QTest::mousePress(&f.cPlot, Qt::LeftButton, Qt::NoModifier, f.at(0.7e-3));
    QCOMPARE(cGate.count(), 1);
    QCOMPARE(cGate.at(0).at(0).toInt(), 9);
    QVERIFY(f.cPlot.m_bMeasuring);
}

void TestIQTraceMouse::wheel()
{
    CPlotFixture f;
    QSignalSpy cIn(&f.cPlot, &CWidgetIQTrace::zoom_in);
    QSignalSpy cOut(&f.cPlot, &CWidgetIQTrace::zoom_out);
    const QPoint cAt(f.at(0.5e-3));
    for (int iDelta : {120, -120, 0}) {
        QWheelEvent cEvent(QPointF(cAt), QPointF(f.cPlot.mapToGlobal(cAt)), QPoint(), QPoint(0, iDelta), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
        cEvent.ignore();
        QApplication::sendEvent(&f.cPlot, &cEvent);
        QVERIFY(cEvent.isAccepted());
    }
    QCOMPARE(cIn.count(), 1);
    QCOMPARE(cOut.count(), 2);
}

// The menu opens only with the zoom cursor on; its actions centre the
// cursor and the brackets in the view.
void TestIQTraceMouse::contextMenu()
{
    CPlotFixture f;
    f.cPlot.setAbsStartTime(0.2e-3);
    f.cPlot.setAbsStopTime(0.6e-3);
    QMenu *pMenu = f.cPlot.m_pContextMenu;
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, f.at(0.3e-3), f.cPlot.mapToGlobal(f.at(0.3e-3)));
    QApplication::sendEvent(&f.cPlot, &cEvent);
    QVERIFY(!pMenu->isVisible());
    f.cPlot.enZoomCsr(true);
    QApplication::sendEvent(&f.cPlot, &cEvent);
    QVERIFY(pMenu->isVisible());
    pMenu->hide();

    QStringList cTexts;
    for (QAction *pAction : pMenu->actions())
        cTexts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    QCOMPARE(cTexts, (QStringList{"Center Cursor", "-", "Center Bracket 1", "Center Bracket 2"}));
    QSignalSpy cZoom(&f.cPlot, &CWidgetIQTrace::mouseZoomSet);
    QSignalSpy cChanged(&f.cPlot, &CWidgetIQTrace::bracketChanged);
    pMenu->actions()[0]->trigger();
    QCOMPARE(f.cPlot.m_dZoomCsrTime, 0.4e-3);
    QCOMPARE(cZoom.count(), 1);
    pMenu->actions()[2]->trigger();
    pMenu->actions()[3]->trigger();
    QCOMPARE(f.cPlot.m_dBracket1, 0.4e-3);
    QCOMPARE(f.cPlot.m_dBracket2, 0.4e-3);
    QCOMPARE(cChanged.count(), 2);
    pMenu->actions()[3]->trigger(); // no change: no report
    QCOMPARE(cChanged.count(), 2);
}

QTEST_MAIN(TestIQTraceMouse)
#include "tst_iqtracemouse.moc"
