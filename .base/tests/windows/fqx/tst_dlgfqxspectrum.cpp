// The signal-check spectrum window offscreen against the simulated
// frequency-selective sensor: maximum hold, overload, info lines, offset and
// frequency limits, debug commands, sensor selection and identity.
#include "CDlgFQXSpectrum.h"
#include "CFQXSpectrumMeas.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "CWidgetBase.h"
#include "FqxPeek.h"
#include "FqxRun.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>

// Each test builds its own window with window(), runs it against the simulated sensor and reads
// what was drawn through the peek helpers. Settings made with set() reach the simulator, while
// FqxRun::nextResult() steps the window from one result to the next. Its optional callback runs
// while a finished result is still waiting, so a change made there shows up one result later.
// Tests that start a run end it with FqxRun::stop().
class TestDlgFqxSpectrum : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();

    void maximumHoldFromTheSecondResult();
    void overloadShowsOnlyTheWarning();
    void infoLines_data();
    void infoLines();
    void offsetAndFrequencyLimits();
    void debugCommands();
    void sensorSelection();
    void identity();

private:
    // Returns a window that is set up but not started, owned by the caller. A refused sensor gives
    // only a warning here, so the test goes on and fails at its own checks.
    std::unique_ptr<CDlgFQXSpectrum> window()
    {
        auto pDlg = std::make_unique<CDlgFQXSpectrum>();
        pDlg->resize(520, 420);
        // The value is in the unit of the device's own limits: offsetAndFrequencyLimits() compares
        // the two directly.
        pDlg->setFreqGHz(1e9);
        // 120 ms of real time at the tests' clock scale: the captures' 30 ms fit in.
        pDlg->setMTimo(120000);
        if (!pDlg->setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString()))
            qWarning("the sensor was refused");
        return pDlg;
    }
};

void TestDlgFqxSpectrum::init()
{
    // The base set-up comes first, so that the simulator settings below are made on top of it.
    CVisaSensorTest::init();
    set(s_pszFqx, "cav.meastime = 0");
    set(s_pszFqx, "iq.seed = 7");
    set(s_pszFqx, "iq.meastime = 0.03");
}

void TestDlgFqxSpectrum::maximumHoldFromTheSecondResult()
{
    auto pDlg = window();
    QtWidgetSpectrumEx& cView = *pDlg->view();
    pDlg->start();
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(SpectrumPeek::points(cView), 512);
    // One spectrum has nothing to be held against, so the hold stays empty until the second
    // result.
    QVERIFY(SpectrumPeek::hold(cView).isEmpty());
    QCOMPARE(SpectrumPeek::clock(cView), 1e6);
    // Each point holds the highest level of every spectrum since the start.
    QList<double> cHighest = SpectrumPeek::spectrum(cView);
    bool bRose = false; // some point of a later spectrum above the hold
    bool bFell = false; // and some below it
    for (int iResult = 2; iResult <= 3; ++iResult) {
        QVERIFY(FqxRun::nextResult(*pDlg));
        const QList<double> cLevels = SpectrumPeek::spectrum(cView);
        QCOMPARE(cLevels.size(), 512);
        for (int i = 0; i < cLevels.size(); ++i) {
            // Both flags compare with the hold as it was before this spectrum, so they must be set
            // before cHighest is raised. With -50 dB held and -40 dB measured, bRose becomes true
            // and cHighest then moves to -40 dB.
            bRose = bRose || cLevels.at(i) > cHighest.at(i);
            bFell = bFell || cLevels.at(i) < cHighest.at(i);
            cHighest[i] = std::max(cHighest.at(i), cLevels.at(i));
        }
        const QList<double> cHold = SpectrumPeek::hold(cView);
        QCOMPARE(cHold.size(), 512);
        for (int i = 0; i < cHold.size(); ++i)
            QVERIFY2(std::fabs(cHold.at(i) - cHighest.at(i)) < 1e-9,
                     qPrintable(QStringLiteral("result %1, point %2: %3 dB held, %4 dB highest")
                                    .arg(iResult).arg(i).arg(cHold.at(i)).arg(cHighest.at(i))));
    }
    // Without a rise, a hold frozen at the first spectrum would pass; without a fall, a plain copy
    // of the latest spectrum would pass. Only both together prove a maximum.
    QVERIFY(bRose && bFell);
    QVERIFY(saveScreenshot(*pDlg, QStringLiteral("fqx_sigcheck")).isEmpty());
    // A new record length restarts the hold: not shown with its first result.
    QVERIFY(FqxRun::nextResult(*pDlg, [&]() {
        set(s_pszFqx, "answer SENS:TRAC:IQ:RLEN? = 256");
        set(s_pszFqx, "block [SENSe]:TRACe:IQ:FFT:SPECtrum:ABSolute:DATA? = pattern:1024");
    }));
    // The result waiting during the change still had the old length. This one is the first with
    // 256 points, and the old hold of 512 is still in the view; the next result replaces it.
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(SpectrumPeek::points(cView), 256);
    QCOMPARE(SpectrumPeek::hold(cView).size(), 512);
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(SpectrumPeek::hold(cView).size(), 256);
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxSpectrum::overloadShowsOnlyTheWarning()
{
    auto pDlg = window();
    QtWidgetSpectrumEx& cView = *pDlg->view();
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXSpectrum::send_message);
    // Counts only this exact text, so other messages of the window do not disturb the numbers.
    const auto warnings = [&]() {
        int n = 0;
        for (const QList<QVariant>& lstArgs : cMessages)
            n += lstArgs.at(0).toString() == QLatin1String("Level overrange. Reduce power immediately!");
        return n;
    };
    pDlg->start();
    // The next capture starts only once the window has taken the waiting result.
    QVERIFY(FqxRun::nextResult(*pDlg, [&]() { set(s_pszFqx, "cav.overload = yes"); }));
    // The result just taken was captured before the overload was switched on, so it must not warn.
    QCOMPARE(warnings(), 0);
    const QStringList lstInfo = SpectrumPeek::info(cView);
    QCOMPARE(lstInfo.size(), 2);
    for (int i = 1; i <= 3; ++i) {
        // The overload is switched off while the third overloaded result is already waiting. That
        // result still warns, and the one after the loop is the first normal one.
        QVERIFY(FqxRun::nextResult(*pDlg, [&]() {
            if (i == 3)
                set(s_pszFqx, "cav.overload = no");
        }));
        QCOMPARE(warnings(), i);
        QCOMPARE(SpectrumPeek::centre(cView), QStringLiteral("! Level Overrange !"));
        // An overloaded result must leave the info lines as the last good result wrote them.
        QCOMPARE(SpectrumPeek::info(cView), lstInfo);
    }
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(warnings(), 3);
    // A normal result takes the warning text away again and adds no message.
    QCOMPARE(SpectrumPeek::centre(cView), QString());
    QCOMPARE(SpectrumPeek::points(cView), 512);
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxSpectrum::infoLines_data()
{
    QTest::addColumn<bool>("bTracking");
    QTest::addColumn<QString>("sAutoFilter");
    QTest::addColumn<QStringList>("lstExpected");

    // Built with the program's own formatter, so the expected text follows its number format.
    const QString sFilter = QStringLiteral("FLT|%1, ").arg(CWidgetBase::ValueToString(1e7, "Hz", 3, true));
    // The tracked frequency is set for this row too, so the missing FT line shows that the flag
    // decides and not the value.
    QTest::newRow("tracking off") << false << "NORM" << QStringList{"ATT|0 dB", sFilter + "Norm"};
    QTest::newRow("tracking on") << true << "LTE"
                                 << QStringList{"ATT|0 dB", sFilter + "LTE",
                                                "FT|" + CWidgetBase::ValueToString(2.5e9, "Hz", 6, true)};
    QTest::newRow("unknown filter") << false << "ODD" << QStringList{"ATT|0 dB", sFilter + "INV"};
}

void TestDlgFqxSpectrum::infoLines()
{
    QFETCH(bool, bTracking);
    QFETCH(QString, sAutoFilter);
    QFETCH(QStringList, lstExpected);

    set(s_pszFqx, "fqx.autofilter = " + sAutoFilter);
    set(s_pszFqx, "fqx.tracked = 2.5e9");
    // Declared before the window and therefore destroyed after it, since the window is handed only
    // its address.
    CFqxSettings cPanel;
    cPanel.refFrequency = 1e7;
    cPanel.resBandwidth = 1e7;
    cPanel.freqTracking = bTracking;
    auto pDlg = window();
    pDlg->setFqxSettings(&cPanel);
    pDlg->start();
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(SpectrumPeek::info(*pDlg->view()), lstExpected);
    // Checks the expected text itself: both sides come from ValueToString(), so a trailing ".0"
    // would otherwise go unnoticed.
    QVERIFY(!lstExpected.at(1).contains(QLatin1String(".0")));
    // Half of the 1e7 given in the panel record.
    QCOMPARE(SpectrumPeek::marked(*pDlg->view()), 5e6);
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxSpectrum::offsetAndFrequencyLimits()
{
    auto pDlg = window();
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXSpectrum::send_message);
    // The limits themselves are allowed and silent. Beyond them the value is clamped with one
    // message: -200.1 is kept as -200.0.
    const struct
    {
        double dIn;
        double dKept;
        const char* pszMessage; // null: none
    } acOffsets[] = {{200.0, 200.0, nullptr},
                     {-200.0, -200.0, nullptr},
                     {-200.1, -200.0, "Offset limit reached (-200.0)."},
                     {250.0, 200.0, "Offset limit reached (+200.0)."}};
    for (const auto& c : acOffsets) {
        cMessages.clear();
        pDlg->setOffset(c.dIn);
        QCOMPARE(WindowPeek::offset(*pDlg), c.dKept);
        QCOMPARE(cMessages.count(), c.pszMessage ? 1 : 0);
        if (c.pszMessage)
            QCOMPARE(cMessages.at(0).at(0).toString(), QLatin1String(c.pszMessage));
    }
    const double dMin = pDlg->device().getCacheMinFreq();
    const double dMax = pDlg->device().getCacheMaxFreq();
    // Makes sure that 1.0 lies below the range and twice the maximum above it; otherwise the
    // clamping would not be reached.
    QVERIFY(dMin > 1.0 && dMax > dMin);
    cMessages.clear();
    pDlg->setFreqGHz(1.0);
    QCOMPARE(WindowPeek::frequency(*pDlg), dMin);
    pDlg->setFreqGHz(dMax * 2.0);
    QCOMPARE(WindowPeek::frequency(*pDlg), dMax);
    // One message for each clamped call, in the order of the calls.
    QCOMPARE(cMessages.count(), 2);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("Correction frequency limit reached. Using minimum value."));
    QCOMPARE(cMessages.at(1).at(0).toString(), QStringLiteral("Correction frequency limit reached. Using maximum value."));
}

void TestDlgFqxSpectrum::debugCommands()
{
    auto pDlg = window();
    QStringList lstOptions = {"fqxsigcheck.cmd=A", "fqxaclr.cmd=X", "#fqxsigcheck.cmd=Y", "FQXSIGCHECK.CMD=B  C=D",
                              "fqxsigcheck.meastime=5"};
    pDlg->setDebugOptions(lstOptions);
    // The key matches in any letter case, while the other prefix, the line with # and the other
    // key are passed over. In "B  C=D" the two spaces shrink to one and the text from the second
    // equals sign on is dropped, which leaves "B C".
    QCOMPARE(FqxDlgPeek::commands(*pDlg), QStringLiteral("A;B C"));
    // The commands go after the set-up.
    lstOptions = QStringList{"fqxsigcheck.cmd=SENS:AVER:TYPE   LIN"};
    pDlg->setDebugOptions(lstOptions);
    // Reads off what was sent so far, so that the list taken below starts with this run.
    commands(s_pszFqx);
    pDlg->start();
    QVERIFY(FqxRun::nextResult(*pDlg));
    const QStringList lstSent = commands(s_pszFqx);
    QVERIFY2(lstSent.contains("SENS:AVER:TYPE LIN"), qPrintable(lstSent.join(" | ")));
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxSpectrum::sensorSelection()
{
    auto pDlg = window();
    QVERIFY(pDlg->isEnabled());
    QVERIFY(!pDlg->setSensor(QStringLiteral("FQX6"), QString(), QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor settings."));
    set(s_pszFqx, "iq.meastime = never");
    pDlg->setMTimo(120000);
    pDlg->start();
    // The capture never completes, so the run cannot end by itself before the refusal is checked.
    QVERIFY(pDlg->isRunning());
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not allowed because measurement is running."));
    // A refused change leaves the device as it was.
    QCOMPARE(pDlg->device().GetSensorType(), QStringLiteral("FQX6"));
    QVERIFY(FqxRun::stop(*pDlg));
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Success means that the sensor was taken over, not that this window can measure with it: the
    // window is disabled.
    QVERIFY(!pDlg->isEnabled());
    QVERIFY(!pDlg->view()->m_bSimulation);
    // An unknown type returns false and yet changes the sensor: the window falls back to the
    // simulated one and is enabled again.
    QVERIFY(!pDlg->setSensor(QStringLiteral("NOSUCH"), QStringLiteral("1"), QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor type."));
    QVERIFY(pDlg->isEnabled()); // the simulated sensor
    // The view says so.
    QVERIFY(pDlg->view()->m_bSimulation);
    QVERIFY(pDlg->setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString()));
    QVERIFY(!pDlg->view()->m_bSimulation);
}

void TestDlgFqxSpectrum::identity()
{
    auto pDlg = window();
    QCOMPARE(pDlg->getMyName(), QStringLiteral("FQX Signal Check"));
    QCOMPARE(pDlg->getIcon().size(), QSize(32, 32));
    QVERIFY(pDlg->hasMenuEntry() && pDlg->hasToolbarButton() && pDlg->isMeasurementWindow());
    QVERIFY(!pDlg->hasSettings() && !pDlg->canSaveData() && !pDlg->canPrint() && !pDlg->canCopyToClipboard()
            && !pDlg->canSaveToFile() && !pDlg->isDataSink() && !pDlg->dimGeneralSettings());
    QVERIFY(pDlg->getSettingsWidget());
    QCOMPARE(pDlg->getSettingsWidget()->objectName(), QStringLiteral("win_fqxspectrumsettings"));
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXSpectrum::datasink_configure);
    pDlg->req_datasink_channels();
    // The window is no data sink, so the request for channels is answered with no signal.
    QCOMPARE(cFeeds.count(), 0);
}

// The window is a widget and needs the full application object that this macro creates.
QTEST_MAIN(TestDlgFqxSpectrum)
#include "tst_dlgfqxspectrum.moc"
