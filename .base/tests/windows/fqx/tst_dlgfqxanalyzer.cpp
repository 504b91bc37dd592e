// The I/Q analyzer window offscreen against the simulated frequency-selective
// sensor: which trigger controls are in effect, the capture record, the
// corrected trigger level, the view controls, the display of captures, the
// I/Q option telegram, sensor selection, limits, settings and debug options.
#include "CDlgFQXAnalyzer.h"
#include "CFQXAnalyzerMeas.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "CWidgetBase.h"
#include "FqxPeek.h"
#include "FqxRun.h"
#include "QtNumericEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The worker's configuration copy and its reconfigure flag.
struct AnalyzerMeasPeek : CFQXAnalyzerMeas
{
    // The worker's thread uses the record too, so it is copied under the worker's mutex. The copy
    // is complete before the lock is released, and the caller may read it without one.
    static FqxSigCheckConfig config(CFQXAnalyzerMeas& c)
    {
        QMutexLocker cLock(&(c.*(&AnalyzerMeasPeek::m_cMutex)));
        return c.*(&AnalyzerMeasPeek::m_cConfig);
    }
    // Returns the flag itself and not its value, so a test can clear it and later see whether the
    // window has set it again. Being atomic, it needs no lock.
    static std::atomic<bool>& reconfigure(CFQXAnalyzerMeas& c) { return c.*(&AnalyzerMeasPeek::m_bReconfigure); }
};

// Searches the settings page first and the window after it, so a test need not know where a
// control sits. A missing control ends the whole test program, which is why callers use the result
// without a null check. T must be the control's class or a base of it; asking for QWidget finds a
// plain panel.
template <typename T>
T* child(CDlgFQXAnalyzer& cDlg, const char* pszName)
{
    T* pControl = cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    if (!pControl)
        pControl = cDlg.findChild<T*>(QLatin1String(pszName));
    if (!pControl)
        qFatal("no control %s", pszName);
    return pControl;
}

QComboBox* box(CDlgFQXAnalyzer& cDlg, const char* pszName)
{
    return child<QComboBox>(cDlg, pszName);
}

QtNumericEdit* edit(CDlgFQXAnalyzer& cDlg, const char* pszName)
{
    return child<QtNumericEdit>(cDlg, pszName);
}

} // namespace

// Tests the window with its real worker against the simulated sensor. Most tests operate a control
// and then read the worker's copy of the configuration, which shows what the window passed on and
// not just what the control displays. The capture tests start the worker and let the window take
// one result at a time with FqxRun, changing the simulated sensor between results.
class TestDlgFqxAnalyzer : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();

    void triggerControlsInEffect_data();
    void triggerControlsInEffect();
    void captureRecord_data();
    void captureRecord();
    void correctedTriggerLevelTakenOver();
    void viewControls();
    void capturesOnTheThreeViews();
    void attenuationRounded_data();
    void attenuationRounded();
    void emptyResultClearsTheOverrange();
    void iqOptionTelegram_data();
    void iqOptionTelegram();
    void sensorSelectionRefusals();
    void offsetAndFrequencyLimits();
    void readSettingsOfAnEmptyGroup();
    void settingsReadBackFromDisk();
    void debugCommands();
    void identity();

private:
    // Builds the window each test starts from, with the frequency set before the sensor is chosen.
    // A refused sensor gives only a warning here, so the failure shows up in the checks of the
    // test itself.
    std::unique_ptr<CDlgFQXAnalyzer> window()
    {
        auto pDlg = std::make_unique<CDlgFQXAnalyzer>();
        pDlg->resize(814, 631);
        pDlg->getSettingsWidget()->resize(345, 651);
        // The number is passed on unscaled: 1e9 appears as 1e9 in the worker's record, so the unit
        // is Hz in spite of the method's name.
        pDlg->setFreqGHz(1e9);
        pDlg->setMTimo(120000);
        if (!pDlg->setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString()))
            qWarning("the sensor was refused");
        return pDlg;
    }
    static FqxSigCheckConfig config(CDlgFQXAnalyzer& cDlg) { return AnalyzerMeasPeek::config(*cDlg.meas()); }
    static QtWidgetSpectrumEx& spectrum(CDlgFQXAnalyzer& cDlg) { return *child<QtWidgetSpectrumEx>(cDlg, "w_spectrum"); }
    static CWidgetIQTrace& trace(CDlgFQXAnalyzer& cDlg) { return *child<CWidgetIQTrace>(cDlg, "w_iqtrace"); }
    static CWidgetConstellation& constellation(CDlgFQXAnalyzer& cDlg)
    {
        return *child<CWidgetConstellation>(cDlg, "w_iq");
    }
};

void TestDlgFqxAnalyzer::init()
{
    // This slot hides the one of the base class, which the test framework therefore does not call
    // by itself.
    CVisaSensorTest::init();
    set(s_pszFqx, "cav.meastime = 0");
    set(s_pszFqx, "iq.seed = 7");
    set(s_pszFqx, "iq.meastime = 0.03");
}

void TestDlgFqxAnalyzer::triggerControlsInEffect_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iSource");
    QTest::addColumn<bool>("bSlopeAndHoldoff"); // with the source box
    QTest::addColumn<bool>("bLevel");           // with hysteresis and dropout

    // Two rules make up the table: Free Run, mode 2, switches all trigger controls off, and level,
    // hysteresis and dropout need the internal source, index 0, as well.
    QTest::newRow("Auto, Internal") << 0 << 0 << true << true;
    QTest::newRow("Normal, Internal") << 1 << 0 << true << true;
    QTest::newRow("Auto, External") << 0 << 1 << true << false;
    QTest::newRow("Normal, Ext SMB 10 k") << 1 << 3 << true << false;
    QTest::newRow("Free Run, Internal") << 2 << 0 << false << false;
    QTest::newRow("Free Run, External") << 2 << 1 << false << false;
}

void TestDlgFqxAnalyzer::triggerControlsInEffect()
{
    QFETCH(int, iMode);
    QFETCH(int, iSource);
    QFETCH(bool, bSlopeAndHoldoff);
    QFETCH(bool, bLevel);

    auto pDlg = window();
    // setCurrentIndex() signals only a change. A row that names the current entry therefore checks
    // the state the window has already brought the controls into.
    box(*pDlg, "cb_trgsrc")->setCurrentIndex(iSource);
    box(*pDlg, "cb_trgmode")->setCurrentIndex(iMode);
    QCOMPARE(box(*pDlg, "cb_trgsrc")->isEnabled(), bSlopeAndHoldoff);
    QCOMPARE(child<QPushButton>(*pDlg, "tb_trgslope_rise")->isEnabled(), bSlopeAndHoldoff);
    QCOMPARE(child<QPushButton>(*pDlg, "tb_trgslope_fall")->isEnabled(), bSlopeAndHoldoff);
    QCOMPARE(edit(*pDlg, "le_holdoff")->isEnabled(), bSlopeAndHoldoff);
    QCOMPARE(edit(*pDlg, "le_triglev")->isEnabled(), bLevel);
    QCOMPARE(edit(*pDlg, "le_hystheresis")->isEnabled(), bLevel);
    QCOMPARE(edit(*pDlg, "le_dropout")->isEnabled(), bLevel);
}

void TestDlgFqxAnalyzer::captureRecord_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iSource");
    QTest::addColumn<int>("iSamples");
    QTest::addColumn<int>("iModeCode");
    QTest::addColumn<double>("dLength");

    // The mode entries 0, 1 and 2 stand for the codes 1, 2 and 4. The length doubles with each
    // entry of the samples box: entry 3 gives 1024 * 8 = 8192.
    QTest::newRow("Auto, Internal, 1024") << 0 << 0 << 0 << 1 << 1024.0;
    QTest::newRow("Normal, External, 2048") << 1 << 1 << 1 << 2 << 2048.0;
    QTest::newRow("Normal, Ext SMB 50 R, 4096") << 1 << 2 << 2 << 2 << 4096.0;
    QTest::newRow("Free Run, Ext SMB 10 k, 8192") << 2 << 3 << 3 << 4 << 8192.0;
}

void TestDlgFqxAnalyzer::captureRecord()
{
    QFETCH(int, iMode);
    QFETCH(int, iSource);
    QFETCH(int, iSamples);
    QFETCH(int, iModeCode);
    QFETCH(double, dLength);

    auto pDlg = window();
    pDlg->setOffset(3.5);
    // Slope and numbers are set before mode and source, because some rows end in a state where
    // these controls are disabled and a click would have no effect.
    QTest::mouseClick(child<QPushButton>(*pDlg, "tb_trgslope_fall"), Qt::LeftButton);
    edit(*pDlg, "le_triglev")->setVal(-12.5);
    edit(*pDlg, "le_hystheresis")->setVal(0.5);
    edit(*pDlg, "le_holdoff")->setVal(0.02);
    edit(*pDlg, "le_dropout")->setVal(0.01);
    box(*pDlg, "cb_trgmode")->setCurrentIndex(iMode);
    box(*pDlg, "cb_trgsrc")->setCurrentIndex(iSource);
    box(*pDlg, "cb_samples")->setCurrentIndex(iSamples);

    const FqxSigCheckConfig cConfig = config(*pDlg);
    QCOMPARE(cConfig.frequency, 1e9);
    QCOMPARE(cConfig.offset, 3.5);
    QCOMPARE(cConfig.recordLength, dLength);
    QVERIFY(cConfig.iqData);
    // Stays set in the Free Run row as well; there the mode code 4 alone makes the difference.
    QVERIFY(cConfig.triggerEnabled);
    QCOMPARE(cConfig.triggerMode, iModeCode);
    QCOMPARE(cConfig.triggerSource, iSource);
    // 0 is the falling and 1 the rising slope.
    QCOMPARE(cConfig.triggerSlope, 0);
    QCOMPARE(cConfig.triggerDelay, 0.0);
    // Expected in each row, also where the level field is disabled: a disabled control still
    // supplies its value to the record.
    QCOMPARE(cConfig.triggerLevel, -12.5);
    QCOMPARE(cConfig.triggerHysteresis, 0.5);
    QCOMPARE(cConfig.triggerHoldoff, 0.02);
    QCOMPARE(cConfig.triggerDropoutTime, 0.01);
    QVERIFY(!child<QPushButton>(*pDlg, "tb_trgslope_rise")->isChecked());
    // Back to Auto first: after the Free Run row the slope buttons are disabled and would ignore
    // the click.
    box(*pDlg, "cb_trgmode")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(*pDlg, "tb_trgslope_rise"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(*pDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(config(*pDlg).triggerSlope, 1);
}

void TestDlgFqxAnalyzer::correctedTriggerLevelTakenOver()
{
    auto pDlg = window();
    std::atomic<bool>& bReconfigure = AnalyzerMeasPeek::reconfigure(*pDlg->meas());
    // Setting up the window may have raised the flag already; cleared here, it reports only what
    // follows.
    bReconfigure = false;
    m_cLog.take();
    // The arguments are the corrected level and then the lower and upper limit of the field. The
    // slot runs directly, so its effects can be checked at once.
    QVERIFY(QMetaObject::invokeMethod(pDlg.get(), "meas_trigger_changed", Q_ARG(double, -25.456), Q_ARG(double, -40.0),
                                      Q_ARG(double, -25.456)));
    QtNumericEdit* pLevel = edit(*pDlg, "le_triglev");
    QCOMPARE(pLevel->getMinVal(), -40.0);
    QCOMPARE(pLevel->getMaxVal(), -25.456);
    // The field rounds to two decimals, -25.456 to -25.46. The tolerance of 0.006 covers that
    // rounding error of 0.004.
    QVERIFY(std::fabs(pLevel->getDoubleValue() - -25.46) < 0.006);
    // The level came from the worker, so showing it must not order another set-up; otherwise each
    // correction would cause a new configuration.
    QVERIFY(!bReconfigure);
    QVERIFY(m_cLog.take().contains(QStringLiteral("New trigger level [-40.00 dBm ... -25.46 dBm] is -25.46 dBm")));
    // The next change of the field is a set-up again.
    pLevel->setVal(-30.0);
    QVERIFY(bReconfigure);
    QCOMPARE(config(*pDlg).triggerLevel, -30.0);
}

void TestDlgFqxAnalyzer::viewControls()
{
    auto pDlg = window();
    // The trace mode for each entry of the box, by position. The numbers are not in order: entry 0
    // selects mode 7 and entry 3 selects mode 0.
    const int aiTraceModes[] = {7, 5, 3, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        box(*pDlg, "cb_tdview")->setCurrentIndex(i);
        QCOMPARE(IQTracePeek::mode(trace(*pDlg)), aiTraceModes[i]);
    }
    box(*pDlg, "cb_sview")->setCurrentIndex(0);
    QCOMPARE(SpectrumPeek::mode(spectrum(*pDlg)), int(QtWidgetSpectrumEx::SMODE_SPECTROGRAM));
    box(*pDlg, "cb_sview")->setCurrentIndex(1);
    QCOMPARE(SpectrumPeek::mode(spectrum(*pDlg)), int(QtWidgetSpectrumEx::SMODE_SPECTRUM));
    // Entry 2 stands for 200 traces, and entry 1 of the range box below for 20 dB.
    box(*pDlg, "cb_slength")->setCurrentIndex(2);
    QCOMPARE(SpectrumPeek::bufferLength(spectrum(*pDlg)), 200);
    box(*pDlg, "cb_range")->setCurrentIndex(1);
    QCOMPARE(SpectrumPeek::levelRange(spectrum(*pDlg)), 20.0);
    // One field scales two charts, the trace and the constellation, so both are checked.
    edit(*pDlg, "le_maxvoltage")->setVal(0.25);
    QCOMPARE(IQTracePeek::linMax(trace(*pDlg)), 0.25);
    QCOMPARE(ConstellationPeek::maxVoltage(constellation(*pDlg)), 0.25);
    // A collapsed section hides its panel; its settings keep taking effect.
    QToolButton* pTrigger = child<QToolButton>(*pDlg, "tb_trigger");
    QVERIFY(pTrigger->property("expanding").toBool());
    QWidget* pPanel = child<QWidget>(*pDlg, "w_trigger");
    // isHidden() and not isVisible(): the window is not shown in this test, so isVisible() would
    // be false for an open panel too.
    QVERIFY(!pPanel->isHidden());
    QTest::mouseClick(pTrigger, Qt::LeftButton);
    QVERIFY(pPanel->isHidden());
    QVERIFY(!child<QWidget>(*pDlg, "w_capture")->isHidden());
    box(*pDlg, "cb_trgmode")->setCurrentIndex(1);
    // Mode entry 1 arrives as code 2 although the panel with the box is collapsed.
    QCOMPARE(config(*pDlg).triggerMode, 2);
    QTest::mouseClick(pTrigger, Qt::LeftButton);
    QVERIFY(!pPanel->isHidden());
}

void TestDlgFqxAnalyzer::capturesOnTheThreeViews()
{
    // Declared before the window and so destroyed after it; the window gets a pointer to this
    // object.
    CFqxSettings cPanel;
    cPanel.refFrequency = 1e7;
    cPanel.resBandwidth = 3e5;
    auto pDlg = window();
    pDlg->setFqxSettings(&cPanel);
    // A maximum this small gives the constellation a factor of 1e6, so points that were passed on
    // unscaled would fail the comparison below.
    edit(*pDlg, "le_maxvoltage")->setVal(1e-6);
    pDlg->start();
    QVERIFY(FqxRun::nextResult(*pDlg));
    CWidgetIQTrace& cTrace = trace(*pDlg);
    QCOMPARE(IQTracePeek::samples(cTrace), 1024);
    QCOMPARE(IQTracePeek::yLabel(cTrace), QStringLiteral("CLK ") + CWidgetBase::ValueToString(1e6, "Hz", 3, true));
    // 1024 samples at a clock of 1 MHz last 1.024 ms.
    QCOMPARE(IQTracePeek::stopTime(cTrace), 1024 / 1e6);
    QCOMPARE(IQTracePeek::freqRange(cTrace), 5e5); // 300 kHz rounded up to a 1-2-5 step
    QtWidgetSpectrumEx& cView = spectrum(*pDlg);
    QCOMPARE(SpectrumPeek::clock(cView), 1e6);
    // Half of the 300 kHz bandwidth set above.
    QCOMPARE(SpectrumPeek::marked(cView), 1.5e5);
    QCOMPARE(SpectrumPeek::history(cView), 1);
    // The spectrum has as many levels as the capture has samples.
    QCOMPARE(SpectrumPeek::newest(cView).size(), 1024);
    QCOMPARE(SpectrumPeek::info(cView).at(1).left(4), QStringLiteral("FLT|"));
    // The constellation holds the samples over the maximum voltage of 1 uV.
    const QVector<complex> cPoints = ConstellationPeek::points(constellation(*pDlg));
    QCOMPARE(cPoints.size(), 1024);
    QtNumericEdit* pMax = edit(*pDlg, "le_maxvoltage");
    QVERIFY2(pMax->getDoubleValue() == 1e-6, qPrintable(pMax->text()));
    // The trace keeps the samples in volts, so each one divided by the 1e-6 V maximum must give
    // the point: 2e-7 V becomes 0.2.
    const QVector<complex> cSamples = IQTracePeek::data(trace(*pDlg));
    // Steps of 97 check 11 points spread over the capture, from 0 to 970.
    for (int i = 0; i < cPoints.size(); i += 97) {
        // The tolerance is relative to the point. With <= a sample of exactly zero passes too,
        // where both sides are 0.
        QVERIFY(std::fabs(cPoints.at(i).re - cSamples.at(i).re * 1e6) <= 1e-9 * std::fabs(cPoints.at(i).re));
        QVERIFY(std::fabs(cPoints.at(i).im - cSamples.at(i).im * 1e6) <= 1e-9 * std::fabs(cPoints.at(i).im));
    }

    // The live window with readable views, and its settings page.
    box(*pDlg, "cb_sview")->setCurrentIndex(1);
    box(*pDlg, "cb_tdview")->setCurrentIndex(3);
    edit(*pDlg, "le_maxvoltage")->setVal(0.5);
    // Several more captures fill the views in the modes just chosen before the picture is taken.
    for (int i = 0; i < 3; ++i)
        QVERIFY(FqxRun::nextResult(*pDlg));
    QVERIFY(saveScreenshot(*pDlg, QStringLiteral("fqx_analyzer")).isEmpty());
    QWidget* pSettings = pDlg->getSettingsWidget();
    // The page is at least 651 high and grows if its contents ask for more, so nothing is cut off
    // in the picture.
    pSettings->resize(345, std::max(651, pSettings->sizeHint().height()));
    QVERIFY(saveScreenshot(*pSettings, QStringLiteral("fqx_analyzer_settings"), Qt::white).isEmpty());
    // Waits until the window no longer runs, so it is not destroyed in the middle of a
    // measurement.
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxAnalyzer::attenuationRounded_data()
{
    QTest::addColumn<QString>("sAttenuation");
    QTest::addColumn<QString>("sLine");

    // The two rows enclose the rounding limit: a half is rounded up, and just below it is rounded
    // down.
    QTest::newRow("9.5 dB") << "9.5" << "ATT|10 dB";
    QTest::newRow("9.49 dB") << "9.49" << "ATT|9 dB";
}

void TestDlgFqxAnalyzer::attenuationRounded()
{
    QFETCH(QString, sAttenuation);
    QFETCH(QString, sLine);

    set(s_pszFqx, "fqx.autoatt = " + sAttenuation);
    // The attenuation is given to the simulated sensor before the window exists, so the first
    // capture already has it.
    auto pDlg = window();
    pDlg->start();
    QVERIFY(FqxRun::nextResult(*pDlg));
    // value(0) gives an empty string if there are no lines, so the comparison fails with a message
    // where at(0) would not be allowed.
    QCOMPARE(SpectrumPeek::info(spectrum(*pDlg)).value(0), sLine);
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxAnalyzer::emptyResultClearsTheOverrange()
{
    auto pDlg = window();
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXAnalyzer::send_message);
    pDlg->start();
    // The function runs while a finished result waits to be taken. This call therefore still shows
    // a normal capture, and the overload applies to the one after it; the next call prepares the
    // capture without samples in the same way.
    QVERIFY(FqxRun::nextResult(*pDlg, [&]() { set(s_pszFqx, "cav.overload = yes"); }));
    QtWidgetSpectrumEx& cView = spectrum(*pDlg);
    // A copy of the last good spectrum, to compare with after the empty result.
    const QList<double> cShown = SpectrumPeek::newest(cView);
    QVERIFY(!cShown.isEmpty());
    QVERIFY(FqxRun::nextResult(*pDlg, [&]() {
        set(s_pszFqx, "cav.overload = no");
        set(s_pszFqx, "answer SENS:TRAC:IQ:RLEN? = 0");
        set(s_pszFqx, "block [SENSe]:TRACe:IQ:DATA? = bytes:");
    }));
    QCOMPARE(SpectrumPeek::centre(cView), QStringLiteral("! Level Overrange !"));
    // Other messages may have been sent too, so the warning is looked for among all of them and
    // not at a fixed place.
    bool bWarned = false;
    for (const QList<QVariant>& lstArgs : cMessages)
        bWarned |= lstArgs.at(0).toString() == QLatin1String("Level overrange. Reduce power immediately!");
    QVERIFY(bWarned);
    // The result without samples clears the text and changes nothing else.
    QVERIFY(FqxRun::nextResult(*pDlg));
    QCOMPARE(SpectrumPeek::centre(cView), QString());
    // Three results were taken but only the first one entered the history: neither the overrange
    // nor the empty result adds a spectrum.
    QCOMPARE(SpectrumPeek::history(cView), 1);
    QCOMPARE(SpectrumPeek::newest(cView), cShown);
    QCOMPARE(IQTracePeek::samples(trace(*pDlg)), 1024);
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxAnalyzer::iqOptionTelegram_data()
{
    QTest::addColumn<QString>("sKey");
    QTest::addColumn<QString>("sValue");
    QTest::addColumn<bool>("bEnabled");

    // Only the exact name together with the value 1 enables the window. Another number, a text, or
    // the same name in capitals leaves it disabled.
    QTest::newRow("option") << "fqxiq" << "1" << true;
    QTest::newRow("no option") << "fqxiq" << "2" << false;
    QTest::newRow("not a number") << "fqxiq" << "yes" << false;
    QTest::newRow("other case") << "FQXIQ" << "1" << false;
}

void TestDlgFqxAnalyzer::iqOptionTelegram()
{
    QFETCH(QString, sKey);
    QFETCH(QString, sValue);
    QFETCH(bool, bEnabled);

    auto pDlg = window();
    QVERIFY(!pDlg->isEnabled()); // a real sensor without the option
    pDlg->sensor_info_receive(sKey, sValue);
    QCOMPARE(pDlg->isEnabled(), bEnabled);
    // The option can also be withdrawn: a later telegram with another value disables the window
    // whatever it was before.
    pDlg->sensor_info_receive(QStringLiteral("fqxiq"), QStringLiteral("2"));
    QVERIFY(!pDlg->isEnabled());
    // The simulated sensor can always be started, and the view says so.
    QVERIFY(!spectrum(*pDlg).m_bSimulation);
    QVERIFY(!pDlg->setSensor(QStringLiteral("NOSUCH"), QStringLiteral("1"), QString()));
    QVERIFY(pDlg->isEnabled());
    QVERIFY(spectrum(*pDlg).m_bSimulation);
}

void TestDlgFqxAnalyzer::sensorSelectionRefusals()
{
    auto pDlg = window();
    // A type without a serial number is not enough to select a sensor.
    QVERIFY(!pDlg->setSensor(QStringLiteral("FQX6"), QString(), QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor settings."));
    set(s_pszFqx, "iq.meastime = never");
    // With a capture that does not finish, the measurement is still running when the next sensor
    // is chosen.
    pDlg->start();
    QVERIFY(pDlg->isRunning());
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not allowed because measurement is running."));
    // A refused change must leave the present sensor in place, both type and serial number.
    QCOMPARE(pDlg->device().GetSensorType(), QStringLiteral("FQX6"));
    QCOMPARE(pDlg->device().GetSensorSerial(), QStringLiteral("100200"));
    QVERIFY(FqxRun::stop(*pDlg));
}

void TestDlgFqxAnalyzer::offsetAndFrequencyLimits()
{
    auto pDlg = window();
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXAnalyzer::send_message);
    pDlg->setOffset(-250.0);
    // The limited offset has to be in both places, in the window itself and in the record it gave
    // the worker.
    QCOMPARE(WindowPeek::offset(*pDlg), -200.0);
    QCOMPARE(config(*pDlg).offset, -200.0);
    pDlg->setOffset(200.0);
    QCOMPARE(WindowPeek::offset(*pDlg), 200.0);
    QCOMPARE(cMessages.count(), 1);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("Offset limit reached (-200.0)."));
    const double dMin = pDlg->device().getCacheMinFreq();
    // Makes sure that the sensor's limits are known; with an unset minimum the half of it would
    // not test anything.
    QVERIFY(dMin > 1.0);
    // Drops the message about the offset, so the counts below start from zero.
    cMessages.clear();
    pDlg->setFreqGHz(dMin / 2.0);
    QCOMPARE(config(*pDlg).frequency, dMin);
    QCOMPARE(cMessages.count(), 1);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("Correction frequency limit reached. Using minimum value."));
    // A frequency within the range passes unchanged and without a message, so the count stays at
    // 1.
    pDlg->setFreqGHz(2.5e9);
    QCOMPARE(config(*pDlg).frequency, 2.5e9);
    QCOMPARE(cMessages.count(), 1);
}

void TestDlgFqxAnalyzer::readSettingsOfAnEmptyGroup()
{
    auto pDlg = window();
    // Controls away from their defaults.
    box(*pDlg, "cb_trgsrc")->setCurrentIndex(2);
    box(*pDlg, "cb_trgmode")->setCurrentIndex(2);
    QTest::mouseClick(child<QPushButton>(*pDlg, "tb_trgslope_fall"), Qt::LeftButton);
    edit(*pDlg, "le_triglev")->setVal(5.0);
    // The step width is stored along with the value, so it has to return to its default as well.
    edit(*pDlg, "le_triglev")->setStepping(0.5);
    box(*pDlg, "cb_tdview")->setCurrentIndex(5);
    box(*pDlg, "cb_samples")->setCurrentIndex(3);

    QTemporaryDir cDir;
    // The file does not exist, so each key is missing and each control must take its default.
    QSettings cSettings(cDir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    std::atomic<bool>& bReconfigure = AnalyzerMeasPeek::reconfigure(*pDlg->meas());
    // Cleared after the changes above, which were themselves passed on to the worker.
    bReconfigure = false;
    // No control's change reaches the worker on its own.
    bool bEarly = false;
    // Qt calls slots in the order they were connected. These run after the window's own slots, so
    // they see the flag if a single control had already passed its change on.
    for (const char* pszBox : {"cb_trgsrc", "cb_trgmode", "cb_samples"})
        connect(box(*pDlg, pszBox), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [&]() { bEarly |= bReconfigure.load(); });
    connect(edit(*pDlg, "le_triglev"), &QtNumericEdit::valueUpdated, this, [&]() { bEarly |= bReconfigure.load(); });
    pDlg->readSettings(&cSettings);
    QVERIFY(!bEarly);
    // Reading the settings ends in a set-up for all values together; the worker does not get a
    // half-read mixture.
    QVERIFY(bReconfigure);

    QCOMPARE(box(*pDlg, "cb_trgsrc")->currentText(), QStringLiteral("Internal"));
    QCOMPARE(box(*pDlg, "cb_trgmode")->currentText(), QStringLiteral("Auto"));
    QVERIFY(child<QPushButton>(*pDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!child<QPushButton>(*pDlg, "tb_trgslope_fall")->isChecked());
    // The expected value and step width of each number field. The two maximum fields have no
    // stored step, so 0 skips that check.
    const struct
    {
        const char* pszEdit;
        double dValue;
        double dStep; // 0: not stored
    } acNumbers[] = {{"le_holdoff", 0.0, 0.1},   {"le_dropout", 0.0, 0.1},      {"le_triglev", -20.0, 1.0},
                     {"le_hystheresis", 0.1, 0.1}, {"le_maxlev", 0.0, 0.0}, {"le_maxvoltage", 1.0, 0.0}};
    for (const auto& c : acNumbers) {
        QVERIFY2(edit(*pDlg, c.pszEdit)->getDoubleValue() == c.dValue, c.pszEdit);
        if (c.dStep > 0.0)
            QVERIFY2(edit(*pDlg, c.pszEdit)->getStepping() == c.dStep, c.pszEdit);
    }
    QCOMPARE(box(*pDlg, "cb_tdview")->currentText(), QStringLiteral("Level dBm"));
    QCOMPARE(box(*pDlg, "cb_sview")->currentText(), QStringLiteral("Spectrum"));
    QCOMPARE(box(*pDlg, "cb_slength")->currentText(), QStringLiteral("100 Traces"));
    QCOMPARE(box(*pDlg, "cb_range")->currentText(), QStringLiteral("100 dB"));
    QCOMPARE(box(*pDlg, "cb_samples")->currentText(), QStringLiteral("1024"));
    // Level dBm is the third entry of the view box, which stands for trace mode 3.
    QCOMPARE(IQTracePeek::mode(trace(*pDlg)), 3);
    const FqxSigCheckConfig cConfig = config(*pDlg);
    QCOMPARE(cConfig.triggerMode, 1);
    QCOMPARE(cConfig.triggerSource, 0);
    QCOMPARE(cConfig.triggerSlope, 1);
    QCOMPARE(cConfig.triggerLevel, -20.0);
    QCOMPARE(cConfig.recordLength, 1024.0);
}

void TestDlgFqxAnalyzer::settingsReadBackFromDisk()
{
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("lumetra.ini"));
    {
        // The first window and the writing settings object end with this scope, so the second half
        // works from the file and a new window.
        auto pDlg = window();
        box(*pDlg, "cb_trgsrc")->setCurrentIndex(1);
        box(*pDlg, "cb_trgmode")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(*pDlg, "tb_trgslope_fall"), Qt::LeftButton);
        edit(*pDlg, "le_holdoff")->setVal(0.05);
        edit(*pDlg, "le_holdoff")->setStepping(0.01);
        edit(*pDlg, "le_dropout")->setVal(0.002);
        edit(*pDlg, "le_triglev")->setVal(-7.25);
        edit(*pDlg, "le_hystheresis")->setVal(2.5);
        box(*pDlg, "cb_tdview")->setCurrentIndex(4);
        box(*pDlg, "cb_sview")->setCurrentIndex(0);
        box(*pDlg, "cb_slength")->setCurrentIndex(2);
        box(*pDlg, "cb_range")->setCurrentIndex(0);
        edit(*pDlg, "le_maxlev")->setVal(-12.0);
        edit(*pDlg, "le_maxvoltage")->setVal(0.5);
        box(*pDlg, "cb_samples")->setCurrentIndex(2);
        QSettings cSettings(sFile, QSettings::IniFormat);
        pDlg->writeSettings(&cSettings);
        // sync() writes the file now; an error in writing would show in status() only after that.
        cSettings.sync();
        QCOMPARE(cSettings.status(), QSettings::NoError);
    }
    QSettings cStored(sFile, QSettings::IniFormat);
    cStored.beginGroup(QStringLiteral("FQXSigAnalyzer"));
    // Eleven keys for the trigger, of which four fields have a value and a step, and seven for the
    // views, the two maximum fields and the number of samples.
    QCOMPARE(cStored.childKeys().size(), 18);
    // The file counts the other way round from the worker's record: falling is 1 here and 0 in
    // triggerSlope, as checked further down.
    QCOMPARE(cStored.value("analyzer.index.trgslp").toInt(), 1);
    QCOMPARE(cStored.value("analyzer.step.holdoff").toDouble(), 0.01);
    // The key is spelled this way in the files; changing it would lose the dropout time stored in
    // existing ones.
    QCOMPARE(cStored.value("analyzer.val.droupot").toDouble(), 0.002);
    cStored.endGroup();

    auto pDlg = window();
    pDlg->readSettings(&cStored);
    QCOMPARE(box(*pDlg, "cb_trgsrc")->currentIndex(), 1);
    QCOMPARE(box(*pDlg, "cb_trgmode")->currentIndex(), 1);
    QVERIFY(child<QPushButton>(*pDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(edit(*pDlg, "le_holdoff")->getDoubleValue(), 0.05);
    QCOMPARE(edit(*pDlg, "le_holdoff")->getStepping(), 0.01);
    QCOMPARE(edit(*pDlg, "le_dropout")->getDoubleValue(), 0.002);
    QCOMPARE(edit(*pDlg, "le_triglev")->getDoubleValue(), -7.25);
    QCOMPARE(edit(*pDlg, "le_hystheresis")->getDoubleValue(), 2.5);
    QCOMPARE(box(*pDlg, "cb_tdview")->currentIndex(), 4);
    // View entry 4 means trace mode 1, so the chart follows the restored box.
    QCOMPARE(IQTracePeek::mode(trace(*pDlg)), 1);
    QCOMPARE(box(*pDlg, "cb_sview")->currentIndex(), 0);
    QCOMPARE(SpectrumPeek::mode(spectrum(*pDlg)), 1);
    QCOMPARE(box(*pDlg, "cb_slength")->currentIndex(), 2);
    QCOMPARE(box(*pDlg, "cb_range")->currentIndex(), 0);
    QCOMPARE(edit(*pDlg, "le_maxlev")->getDoubleValue(), -12.0);
    QCOMPARE(edit(*pDlg, "le_maxvoltage")->getDoubleValue(), 0.5);
    QCOMPARE(box(*pDlg, "cb_samples")->currentIndex(), 2);
    const FqxSigCheckConfig cConfig = config(*pDlg);
    QCOMPARE(cConfig.triggerSource, 1);
    QCOMPARE(cConfig.triggerSlope, 0);
    QCOMPARE(cConfig.recordLength, 4096.0);

    // An index the boxes do not offer falls back to the default.
    cStored.beginGroup(QStringLiteral("FQXSigAnalyzer"));
    // The window still has entries 1 and 2 from the reading above. Finding 0 in both boxes
    // afterwards therefore shows that the default was set and not that the old choice was kept.
    cStored.setValue(QStringLiteral("analyzer.index.trgmode"), 7);
    // Text in place of a number is treated like an index that does not exist.
    cStored.setValue(QStringLiteral("analyzer.index.samples"), QStringLiteral("many"));
    cStored.endGroup();
    pDlg->readSettings(&cStored);
    QCOMPARE(box(*pDlg, "cb_trgmode")->currentIndex(), 0);
    QCOMPARE(box(*pDlg, "cb_samples")->currentIndex(), 0);
}

void TestDlgFqxAnalyzer::debugCommands()
{
    auto pDlg = window();
    // Spaces around the name and the command are dropped, and the case of the name does not
    // matter. The entry with the # and the one for another window are left out; the rest is joined
    // with semicolons in the order of the list.
    QStringList lstOptions = {"fqxsiganalyzer.cmd = ABOR", "#fqxsiganalyzer.cmd=X", "fqxsigcheck.cmd=Y",
                              "FQXSIGANALYZER.CMD=INIT:IMM"};
    pDlg->setDebugOptions(lstOptions);
    QCOMPARE(FqxDlgPeek::commands(*pDlg), QStringLiteral("ABOR;INIT:IMM"));
    // They reach the worker with the next set-up.
    pDlg->setOffset(1.0);
    QCOMPARE(config(*pDlg).extraCommands, QStringLiteral("ABOR;INIT:IMM"));
}

void TestDlgFqxAnalyzer::identity()
{
    auto pDlg = window();
    QCOMPARE(pDlg->getMyName(), QStringLiteral("FQX IQ Analyzer"));
    QCOMPARE(pDlg->getIcon().size(), QSize(32, 32));
    QVERIFY(pDlg->hasMenuEntry() && pDlg->hasToolbarButton() && pDlg->isMeasurementWindow() && pDlg->hasSettings());
    QVERIFY(!pDlg->canSaveData() && !pDlg->canPrint() && !pDlg->canCopyToClipboard() && !pDlg->canSaveToFile()
            && !pDlg->isDataSink() && !pDlg->dimGeneralSettings());
    QCOMPARE(pDlg->getSettingsWidget()->objectName(), QStringLiteral("win_fqxanalyzersettings"));
    // A pixmap from a missing resource is null, and the message then names the icon concerned.
    for (const char* pszIcon : {":/32points/trig_rise.png", ":/32points/trig_fall.png", ":/14points/greenled.png",
                                ":/14points/yellowled.png", ":/14points/blueled.png", ":/14points/grayled.png"})
        QVERIFY2(!QPixmap(QLatin1String(pszIcon)).isNull(), pszIcon);
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXAnalyzer::datasink_configure);
    pDlg->req_datasink_channels();
    // The window is no data source for others, so the request must stay without an answer.
    QCOMPARE(cFeeds.count(), 0);
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXAnalyzer::send_message);
    pDlg->start();
    // The start message comes through the event loop some time after start(), so the test has to
    // wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(!cMessages.isEmpty(), 10000);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("FQX signal analyzer started."));
    QVERIFY(FqxRun::stop(*pDlg));
    // Other messages may come in between, so the last one is looked at until it is the stop
    // message.
    QTRY_VERIFY_WITH_TIMEOUT(cMessages.last().at(0).toString() == QLatin1String("FQX signal analyzer stopped."), 10000);
}

QTEST_MAIN(TestDlgFqxAnalyzer)
#include "tst_dlgfqxanalyzer.moc"
