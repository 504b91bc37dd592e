// The S-parameter plot: axes, labels and legend, data acceptance, segments
// beyond the axis, the marker level and readouts, names, cursor clamping,
// settings, mouse grabbing, readout boxes, painting elsewhere and the
// screenshot.
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "QtWidgetSParamTrace.h"
#include "PlotRecording.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The using declarations make inherited members public, so that tests can set and read state
// directly, past the setters and their clamping. The fixed size keeps pixel positions the same
// from run to run.
class CSParamProbe : public QtWidgetSParamTrace
{
public:
    CSParamProbe() { resize(800, 400); }
    using QtWidgetSParamTrace::m_bCsrFrequency;
    using QtWidgetSParamTrace::m_bCsrLevel;
    using QtWidgetSParamTrace::m_cColors;
    using QtWidgetSParamTrace::m_cFrequencies;
    using QtWidgetSParamTrace::m_cNames;
    using QtWidgetSParamTrace::m_dCsrFreq1;
    using QtWidgetSParamTrace::m_dCsrFreq2;
    using QtWidgetSParamTrace::m_dCsrLevel1;
    using QtWidgetSParamTrace::m_dCsrLevel2;
    using QtWidgetSParamTrace::m_dMkrFreq;
    using QtWidgetSParamTrace::m_iBottomMargin;
    using QtWidgetSParamTrace::m_iGrabbed;
    using QtWidgetSParamTrace::m_pActFrequency;
    using QtWidgetSParamTrace::m_pActLevel;
    QColor colour(int iId) const
    {
        return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true);
    }
};

// Keeps the inherited constructors and reduces the recorded lines of one colour to their geometry,
// which is what the tests count and compare.
struct CRecorded : CRecordedPaint<CSParamProbe>
{
    using CRecordedPaint<CSParamProbe>::CRecordedPaint;
    QList<QLineF> linesOf(const QColor &cColour) const
    {
        QList<QLineF> c;
        for (const CRecordingDevice::CLine &l : cDevice.linesOf(cColour))
            c << l.cLine;
        return c;
    }
};

// Evenly spaced points without accumulated rounding: frequencies(3, 9e8, 1e6) gives 900, 901 and
// 902 MHz.
QList<double> frequencies(int n, double dFrom, double dStep)
{
    QList<double> c;
    for (int i = 0; i < n; ++i)
        c << dFrom + i * dStep;
    return c;
}

// The values are purely imaginary, so a plot that used the real part instead of the magnitude
// would see 0 rather than dMag.
QList<complex> values(int n, double dMag)
{
    return QList<complex>::fromVector(QVector<complex>(n, complex(0.0, dMag)));
}

} // namespace

class TestSParamTrace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newWidget();
    void acceptance_data();
    void acceptance();
    void segmentsBeyondAxis();
    void markerLevel();
    void markerOutsidePoints();
    void names();
    void cursorClamping();
    void emptySettingsGroup();
    void settingsOnDisk();
    void markerGrabbedFirst();
    void boxesNeedInfoBox();
    void paintElsewhere();
    void screenshot();
};

void TestSParamTrace::initTestCase()
{
    // Set before the first widget exists, because the tests compare margins in pixels, such as 20
    // and 90.
    CStyleSheetRepository::setScreenScalingOverride(1.0);
}

void TestSParamTrace::newWidget()
{
    CSParamProbe cPlot;
    const CRecorded cRec(cPlot);
    const QStringList cTexts = cRec.texts();
    QVERIFY(cTexts.contains(QStringLiteral("800 MHz")));
    QVERIFY(cTexts.contains(QStringLiteral("1.2 GHz")));
    QVERIFY(cTexts.contains(QStringLiteral("-40 dB")));
    QVERIFY(cTexts.contains(QStringLiteral("10 dB")));
    // The pattern keeps texts that begin with "s" and a digit, so axis labels drop out and a new
    // widget shows a single trace name.
    QCOMPARE(cTexts.filter(QStringLiteral("s")).filter(QRegularExpression(QStringLiteral("^s\\d"))),
             QStringList{QStringLiteral("s11")});
    QCOMPARE(cPlot.m_iBottomMargin, 20);
    // The grid is drawn half transparent, and QColor comparison includes alpha; without the 100 no
    // line would match.
    QColor cGrid = cPlot.colour(CColorRepository::GridLines);
    cGrid.setAlpha(100);
    int iRows = 0, iColumns = 0;
    // Lines at both ends of the axis count: 50 dB / 5 + 1 = 11 rows and 400 MHz / 50 + 1 = 9
    // columns.
    for (const QLineF &l : cRec.linesOf(cGrid))
        (l.y1() == l.y2() ? iRows : iColumns) += 1;
    QCOMPARE(iRows, 11);    // -40 .. 10 dB by 5
    QCOMPARE(iColumns, 9);  // 800 MHz .. 1.2 GHz by 50 MHz
}

void TestSParamTrace::acceptance_data()
{
    QTest::addColumn<int>("iFrequencies");
    QTest::addColumn<int>("iValues");
    QTest::addColumn<int>("iTrace");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("10000") << 10000 << 10000 << 1 << true;
    QTest::newRow("10001") << 10001 << 10001 << 1 << false;
    QTest::newRow("different lengths") << 10 << 9 << 2 << false;
    QTest::newRow("trace 0") << 10 << 10 << 0 << false;
    QTest::newRow("trace 5") << 10 << 10 << 5 << false;
    QTest::newRow("trace 4") << 10 << 10 << 4 << true;
    QTest::newRow("empty") << 0 << 0 << 1 << false;
}

void TestSParamTrace::acceptance()
{
    QFETCH(int, iFrequencies);
    QFETCH(int, iValues);
    QFETCH(int, iTrace);
    QFETCH(bool, bTaken);
    CSParamProbe cPlot;
    // Three points on trace 1 come first so that a refusal shows: the total then stays 3. Data
    // taken for trace 1 replaces them (10000 points in the first row), while trace 4 adds to them
    // (3 + 10 = 13).
    cPlot.setData(frequencies(3, 9e8, 1e6), values(3, 1.0), 1);
    cPlot.setData(frequencies(iFrequencies, 8e8, 1e4), values(iValues, 0.5), iTrace);
    int iPoints = 0;
    for (const QList<double> &c : cPlot.m_cFrequencies)
        iPoints += c.size();
    QCOMPARE(iPoints, bTaken ? (iTrace == 1 ? iFrequencies : 3 + iFrequencies) : 3);
}

// A trace ends at the first segment past the maximum; segments touching the
// range below the minimum are left out.
void TestSParamTrace::segmentsBeyondAxis()
{
    CSParamProbe cPlot;
    // The segment from 750 MHz starts below the 800 MHz minimum and is left out. The one from 950
    // MHz to 1.25 GHz passes the 1.2 GHz maximum and ends the trace, so the last segment is not
    // drawn either, although 1.1 GHz lies on the axis.
    cPlot.setData({7.5e8, 8.5e8, 9e8, 9.5e8, 1.25e9, 1.1e9}, values(6, 1.0), 1);
    const CRecorded cRec(cPlot);
    const QList<QLineF> cLines = cRec.linesOf(cPlot.colour(CColorRepository::AverageTrace));
    QCOMPARE(cLines.size(), 2); // 850 .. 900 and 900 .. 950 MHz
    QCOMPARE(int(cLines[0].x1()), cPlot.scaleX(8.5e8, 0, 0));
    QCOMPARE(int(cLines[1].x2()), cPlot.scaleX(9.5e8, 0, 0));
}

void TestSParamTrace::markerLevel()
{
    CSParamProbe cPlot;
    // The marker of a new widget stands at 1 GHz, halfway between these points. Linear magnitudes
    // are interpolated, (1 + 0.5) / 2 = 0.75 or -2.5 dB; interpolating the complex values would
    // give about 0.56, and interpolating dB about -3.0 dB.
    cPlot.setData({9e8, 1.1e9}, {complex(1.0, 0.0), complex(0.0, 0.5)}, 1);
    cPlot.setData({1e9, 1e9}, {complex(0.5, 0.0), complex(1.0, 0.0)}, 2);
    double dLevel = 0.0;
    QVERIFY(cPlot.markerLevel(0, dLevel));
    QCOMPARE(dLevel, 20.0 * std::log10(0.75 + 1e-12));
    // markerLevel() counts traces from 0, setData() from 1. Both points of this trace lie at 1
    // GHz, so there is no distance to interpolate over, and the level comes from 0.5.
    QVERIFY(cPlot.markerLevel(1, dLevel)); // one frequency twice: the first point
    QCOMPARE(dLevel, 20.0 * std::log10(0.5 + 1e-12));
    const QStringList cTexts = CRecorded(cPlot).texts();
    QVERIFY(cTexts.contains(QStringLiteral("-2.5 dB")));
    QVERIFY(cTexts.contains(QStringLiteral("1 GHz")));
}

void TestSParamTrace::markerOutsidePoints()
{
    CSParamProbe cPlot;
    // Both points lie below the marker at 1 GHz. A level is not extrapolated: markerLevel()
    // returns false.
    cPlot.setData({8.2e8, 8.6e8}, values(2, 1.0), 1);
    double dLevel = 0.0;
    QVERIFY(!cPlot.markerLevel(0, dLevel));
    const QStringList cTexts = CRecorded(cPlot).texts();
    // Readouts have one decimal, like "-2.5 dB", and axis labels none, like "-40 dB", so the
    // pattern finds just the readouts.
    QVERIFY(cTexts.filter(QStringLiteral(" dB")).filter(QRegularExpression(QStringLiteral("\\.\\d dB$"))).isEmpty());
    QVERIFY(cTexts.contains(QStringLiteral("1 GHz"))); // the marker frequency still
}

void TestSParamTrace::names()
{
    CSParamProbe cPlot;
    // Sixteen characters fit. A longer name is cut to 13 characters plus "...", which makes 16
    // again. There are four traces, so the name for trace 5 is dropped and the list keeps its four
    // entries.
    cPlot.setTraceName(QStringLiteral("0123456789abcdef"), 2);
    cPlot.setTraceName(QStringLiteral("0123456789abcdefg"), 3);
    cPlot.setTraceName(QStringLiteral("lost"), 5);
    QCOMPARE(cPlot.m_cNames, (QStringList{"s11", "0123456789abcdef", "0123456789abc...", QString()}));
    QVERIFY(CRecorded(cPlot).texts().contains(QStringLiteral("0123456789abc...")));
}

void TestSParamTrace::cursorClamping()
{
    CSParamProbe cPlot;
    cPlot.m_dCsrLevel1 = 5.0;
    // Narrowing the axis pulls a cursor that would fall outside to the new limit, here from 5 dB
    // to 0 dB. The marker at 1 GHz stays inside both frequency changes below and must not move.
    cPlot.setLevMax(0.0);
    QCOMPARE(cPlot.m_dCsrLevel1, 0.0);
    cPlot.setLevMin(-30.0);
    QCOMPARE(cPlot.m_dCsrLevel2, -30.0);
    cPlot.setFMax(1.1e9);
    QCOMPARE(cPlot.m_dCsrFreq2, 1.1e9);
    QCOMPARE(cPlot.m_dMkrFreq, 1e9);
    cPlot.setFMin(9e8);
    QCOMPARE(cPlot.m_dCsrFreq1, 9e8);
    cPlot.setFrequencyRange(2e9, 1e9); // ignored
    // A range with its start above its stop leaves the old one in place, so the left edge still
    // maps to 900 MHz and back.
    QCOMPARE(cPlot.InvscaleX(cPlot.scaleX(9e8, 0, 0)), 9e8);
    cPlot.setMkrPos(2e9); // outside: ignored
    QCOMPARE(cPlot.m_dMkrFreq, 1e9);
}

void TestSParamTrace::emptySettingsGroup()
{
    QTemporaryDir cDir;
    QSettings cSettings(cDir.filePath(QStringLiteral("view.ini")), QSettings::IniFormat);
    CSParamProbe cPlot;
    // With no keys stored, the defaults of the reader apply, not the values a new widget starts
    // with. Level 100 is not clamped, although the axis ends at 10 dB; both frequency cursors land
    // on the axis minimum.
    cPlot.readSettings(&cSettings);
    QVERIFY(!cPlot.m_bCsrLevel && !cPlot.m_bCsrFrequency);
    QCOMPARE(cPlot.m_dCsrLevel1, 100.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 1.0);
    QCOMPARE(cPlot.m_dCsrFreq1, 800e6);
    QCOMPARE(cPlot.m_dCsrFreq2, 800e6);
}

void TestSParamTrace::settingsOnDisk()
{
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("view.ini"));
    {
        // The scope ends before the file is opened again, because QSettings writes pending changes
        // at the latest in its destructor.
        CSParamProbe cPlot;
        cPlot.enableCursor(true, false);
        // Written to the member directly, so that a position beyond the 1.2 GHz maximum is there
        // when the settings are saved.
        cPlot.m_dCsrFreq2 = 1.3e9;
        QSettings cSettings(sFile, QSettings::IniFormat);
        cPlot.writeSettings(&cSettings);
    }
    QSettings cRaw(sFile, QSettings::IniFormat);
    // Reading the raw keys pins their names: a renamed key would give 0 here, while a write and
    // read through the widget alone would still agree.
    QCOMPARE(cRaw.value(QStringLiteral("SParamView/sparam.val.csrh1")).toDouble(), 2.0);
    QCOMPARE(cRaw.value(QStringLiteral("SParamView/sparam.val.csrhen")).toInt(), 1);
    CSParamProbe cRead;
    cRead.readSettings(&cRaw);
    QVERIFY(cRead.m_bCsrLevel && cRead.m_pActLevel->isChecked() && !cRead.m_pActFrequency->isChecked());
    QCOMPARE(cRead.m_dCsrFreq1, 850e6);
    QCOMPARE(cRead.m_dCsrFreq2, 1.2e9); // clamped to the axis
}

void TestSParamTrace::markerGrabbedFirst()
{
    CSParamProbe cPlot;
    // The braces matter: CRecorded(cPlot); would declare a new variable named cPlot instead of
    // painting the existing plot into a temporary.
    CRecorded{cPlot};
    cPlot.enableCursor(false, true);
    // Frequency cursor and marker now share 1 GHz, so a press 3 pixels beside them could take
    // either. The marker (5) has to win over the cursor (3).
    cPlot.m_dCsrFreq1 = 1e9;
    const int xMarker = cPlot.scaleX(1e9, 0, 0);
    const int y = cPlot.scaleY(-15.0, 0, 0);
    QTest::mousePress(&cPlot, Qt::LeftButton, Qt::NoModifier, QPoint(xMarker + 3, y));
    QCOMPARE(cPlot.m_iGrabbed, 5);
    QCOMPARE(cPlot.cursor().shape(), Qt::SplitHCursor);
    QSignalSpy cSpy(&cPlot, &QtWidgetSParamTrace::mkrPos);
    moveTo(cPlot, QPoint(xMarker + 40, y), Qt::LeftButton);
    moveTo(cPlot, QPoint(xMarker + 80, y), Qt::LeftButton);
    QCOMPARE(cSpy.count(), 2);
    // Each move sends one signal, and its argument is the frequency under the mouse, not the
    // distance moved. The cursor at the same start position stays behind.
    QCOMPARE(cSpy.at(1).at(0).toDouble(), cPlot.InvscaleX(xMarker + 80));
    QCOMPARE(cPlot.m_dCsrFreq1, 1e9);
    QTest::mouseRelease(&cPlot, Qt::LeftButton, Qt::NoModifier, QPoint(xMarker + 80, y));
    QCOMPARE(cPlot.m_iGrabbed, 0);

    // Away from the marker the frequency cursor is taken.
    QTest::mousePress(&cPlot, Qt::LeftButton, Qt::NoModifier, QPoint(cPlot.scaleX(1e9, 0, 0) + 2, y));
    QCOMPARE(cPlot.m_iGrabbed, 3);
}

void TestSParamTrace::boxesNeedInfoBox()
{
    for (const bool bInfo : {true, false}) {
        CSParamProbe cPlot;
        cPlot.enableInfoBox(bInfo);
        cPlot.enableCursor(true, true);
        const CRecorded cRec(cPlot);
        // The boxes need room below the plot, which raises the margin from 20 to 90. Without the
        // info box the cursor lines are still drawn, just without their readouts.
        QCOMPARE(cPlot.m_iBottomMargin, bInfo ? 90 : 20);
        QCOMPARE(cRec.texts().contains(QStringLiteral("Frequency")), bInfo);
        QCOMPARE(cRec.texts().contains(QStringLiteral("Level")), bInfo);
        QVERIFY(!cRec.linesOf(cPlot.colour(CColorRepository::CursorLine)).isEmpty());
    }
}

void TestSParamTrace::paintElsewhere()
{
    CSParamProbe cPlot;
    cPlot.setData({9e8, 1.1e9}, {complex(1.0, 0.0), complex(0.0, 0.5)}, 1);
    cPlot.enableCursor(true, true);
    verifyPaintMoves(cPlot, 100, 50);
}

void TestSParamTrace::screenshot()
{
    CSParamProbe cPlot;
    QList<double> cF;
    QList<complex> cS11, cS21;
    // 401 points in steps of 1 MHz cover the whole axis. At 1 GHz s11 dips to |0.05 + 0.05i|,
    // about -23 dB, and s21 peaks at 0.9, about -0.9 dB.
    for (int i = 0; i <= 400; ++i) {
        const double f = 8e8 + i * 1e6;
        const double d = (f - 1e9) / 5e7;
        cF << f;
        cS11 << complex(0.9 - 0.85 * std::exp(-d * d), 0.05);
        cS21 << complex(0.0, 0.3 + 0.6 * std::exp(-d * d));
    }
    cPlot.setData(cF, cS11, 1);
    cPlot.setData(cF, cS21, 2);
    cPlot.setTraceName(QStringLiteral("s21"), 2);
    cPlot.enableCursor(true, true);
    cPlot.setMkrPos(1.02e9);
    // An empty string means success; comparing with it makes QCOMPARE print the returned text on
    // failure.
    QCOMPARE(saveScreenshot(paintPlot(cPlot), QStringLiteral("sparam")), QString());
}

QTEST_MAIN(TestSParamTrace)
#include "tst_sparamtrace.moc"
