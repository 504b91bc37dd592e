// The frame of the analysis, gauge and bar-chart panels, each case run on all
// three: their answers to the main window, the source and channel lists, the
// routing of values, autorun and stopping, the repaint pacing on the program
// clock, the settings group on disk and the LCD style.
#include "CClock.h"
#include "CLayoutCheck.h"
#include "CLogCapture.h"
#include "CScreenshot.h"
#include "CSettingsHost.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetTimeslot.h"
#include "CWidgetTrend.h"
#include "PanelFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

struct CWidgetTrendTestAccess {
    static int count(const CWidgetTrend& w) { return int(w.m_cValues.size()); }
    static float last(const CWidgetTrend& w) { return w.m_cValues[w.m_cValues.size() - 1]; }
};

struct CWidgetBasicNumericTestAccess {
    static double last(const CWidgetBasicNumeric& w) { return w.m_lstHistory.last(); }
};

using namespace PanelFixture;

Q_DECLARE_METATYPE(PanelFixture::EPanel)

namespace {

const double c_dNone = std::numeric_limits<double>::quiet_NaN();

// The last value that channel iChannel (1 to N) took, as its display keeps
// it; NaN when it took none. The feeds in "1" keep their values unchanged in
// all three displays; a bar that took nothing holds 0.
double lastTaken(SinkPanelDlg& cPanel, EPanel ePanel, int iChannel)
{
    switch (ePanel) {
    case PANEL_ANALYSIS: {
        const CWidgetTrend* pTrend = static_cast<AnalysisDlg&>(cPanel).trend(iChannel - 1);
        return CWidgetTrendTestAccess::count(*pTrend) > 0 ? double(CWidgetTrendTestAccess::last(*pTrend)) : c_dNone;
    }
    case PANEL_GAUGE: {
        const CWidgetBasicNumeric* pGauge = static_cast<GaugeDlg&>(cPanel).gauge(iChannel - 1);
        return pGauge->m_sUnit.isEmpty() ? c_dNone : CWidgetBasicNumericTestAccess::last(*pGauge);
    }
    case PANEL_BARCHART:
        break;
    }
    int iBar = 0;
    for (int k = 1; k < iChannel; ++k)
        iBar += channel(cPanel, k)->currentIndex() > 0 ? 1 : 0;
    const double dBar = static_cast<BarChartDlg&>(cPanel).bars().cAvg.value(iBar, 0.0);
    return dBar != 0.0 ? dBar : c_dNone;
}

QList<QWidget*> displays(SinkPanelDlg& cPanel, EPanel ePanel)
{
    QList<QWidget*> lstDisplays;
    if (ePanel == PANEL_BARCHART)
        return {static_cast<BarChartDlg&>(cPanel).chart()};
    for (int i = 0; i < 4; ++i) {
        if (ePanel == PANEL_ANALYSIS)
            lstDisplays << static_cast<AnalysisDlg&>(cPanel).trend(i);
        else
            lstDisplays << static_cast<GaugeDlg&>(cPanel).gauge(i);
    }
    return lstDisplays;
}

QString offName(EPanel ePanel)
{
    return ePanel == PANEL_BARCHART ? "Off" : "OFF";
}

QStringList runLines(EPanel ePanel, bool bStart)
{
    switch (ePanel) {
    case PANEL_ANALYSIS:
        return {bStart ? "Starting analysis." : "Stopping analysis."};
    case PANEL_GAUGE:
        return {bStart ? "Enabling gauges." : "Disabling gauges."};
    case PANEL_BARCHART:
        break;
    }
    return {};
}

} // namespace

class TestSinkPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersTheMainWindow_data() { panels(); }
    void answersTheMainWindow();
    void sourceAndChannelItems_data() { panels(); }
    void sourceAndChannelItems();
    void routing_data() { panels(); }
    void routing();
    void autorunAndStopping_data() { panels(); }
    void autorunAndStopping();
    void repaintAfter200Ms_data() { panels(); }
    void repaintAfter200Ms();
    void settingsDefaultsAndRoundTrip_data() { panels(); }
    void settingsDefaultsAndRoundTrip();
    void lcdStyle_data() { panels(); }
    void lcdStyle();
    void feedBoxesDrawn_data() { panels(); }
    void feedBoxesDrawn();

private:
    static void panels()
    {
        QTest::addColumn<EPanel>("ePanel");
        QTest::newRow("analysis") << PANEL_ANALYSIS;
        QTest::newRow("gauge") << PANEL_GAUGE;
        QTest::newRow("bar chart") << PANEL_BARCHART;
    }

    CLogCapture m_cLog;
    QTemporaryDir m_cDir;
};

void TestSinkPanels::init()
{
    CClock::reset();
    m_cLog.take();
}

void TestSinkPanels::cleanup()
{
    CClock::reset();
}

void TestSinkPanels::answersTheMainWindow()
{
    QFETCH(EPanel, ePanel);
    QWidget cParent;
    cParent.resize(640, 480);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel, &cParent);
    SinkPanelDlg& cPanel = *pPanel;
    QCOMPARE(cPanel.size(), QSize(640, 480));
    const QStringList lstNames = {"Analysis", "Gauge", "Bar Chart"};
    QCOMPARE(cPanel.getMyName(), lstNames[ePanel]);
    QVERIFY(cPanel.getIcon().isNull());
    const QList<bool> lstFlags = {cPanel.isRunning(),      cPanel.isEnabled(),          cPanel.hasMenuEntry(),
                                  cPanel.hasSettings(),    cPanel.hasToolbarButton(),   cPanel.canSaveData(),
                                  cPanel.canPrint(),       cPanel.canCopyToClipboard(), cPanel.canSaveToFile(),
                                  cPanel.isMeasurementWindow(), cPanel.isDataSink(), cPanel.dimGeneralSettings()};
    QCOMPARE(lstFlags, (QList<bool>{false, false, true, true, false, false, false, false, false, false, true, false}));

    QWidget* pSettings = cPanel.getSettingsWidget();
    QVERIFY(pSettings && pSettings->parent() == &cPanel);
    QVERIFY(pSettings->minimumSize() == QSize(265, 350));
    QVERIFY(pSettings->findChild<QComboBox*>(QString("cb_ch_%1").arg(channelCount(ePanel))));
    QVERIFY(button(cPanel, "pb_start")->isEnabled());
    QVERIFY(!button(cPanel, "pb_stop")->isEnabled());
    QToolButton* pAutorun = button(cPanel, "pb_autorun");
    QVERIFY(pAutorun->isCheckable() && !pAutorun->isChecked());
    QCOMPARE(pAutorun->text(), QString("..."));
    QCOMPARE(pAutorun->toolTip(), QString("Automatically start and stop with measurement"));
    // Our own images, with the autorun button's two states.
    for (const char* pszImage : {":/32points/meas_start.png", ":/32points/meas_stop.png", ":/22points/stopped.png",
                                 ":/22points/running.png", ":/32points/reset_bars.png"})
        QVERIFY2(!QPixmap(pszImage).isNull(), pszImage);
    QVERIFY(!pAutorun->icon().pixmap(22, 22, QIcon::Normal, QIcon::On).isNull());
    QCOMPARE(source(cPanel)->currentIndex(), -1);
    QCOMPARE(source(cPanel)->toolTip(), QString("Select measurement as source for analysis"));
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(channel(cPanel, i)->currentIndex(), -1);
        QCOMPARE(channel(cPanel, i)->toolTip(), QString("Feed for channel %1").arg(i));
    }
    // The headline, the sources' start and an alias change do nothing.
    cPanel.slot_datasink_setHeadline("Continuous");
    cPanel.slot_datasink_init();
    cPanel.slot_updateAlias("ZRM18S", "100937", QString(), "bench");
    QVERIFY(!cPanel.running());
    QVERIFY(m_cLog.take().isEmpty());
}

void TestSinkPanels::sourceAndChannelItems()
{
    QFETCH(EPanel, ePanel);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel);
    SinkPanelDlg& cPanel = *pPanel;
    // The first measurement is selected with only its first feed known.
    cPanel.slot_datasink_configure(feeds().first());
    QCOMPARE(source(cPanel)->currentText(), QString("Continuous"));
    QCOMPARE(channel(cPanel, 2)->count(), 2);
    for (int i = 1; i < feeds().size(); ++i)
        cPanel.slot_datasink_configure(feeds()[i]);
    QCOMPARE(texts(source(cPanel)), QStringList{"Continuous"});
    QCOMPARE(cPanel.feedNames(), feeds());

    cPanel.selectMeasurement("Continuous");
    for (int i = 1; i <= channelCount(ePanel); ++i) {
        const QComboBox* pChannel = channel(cPanel, i);
        QCOMPARE(pChannel->currentIndex(), 0);
        QCOMPARE(pChannel->maxCount(), 4);
        QCOMPARE(texts(pChannel), (QStringList{"OFF", "Pav [W]", "Ppk [W]", "Average"}));
        QCOMPARE(texts(pChannel, Qt::UserRole), (QStringList{offName(ePanel), "Pav", "Ppk", "Average"}));
        QCOMPARE(texts(pChannel, Qt::UserRole + 1), (QStringList{"1", "W", "W", "1"}));
    }

    // Twelve measurements: the source list keeps eleven, the names all.
    for (int i = 2; i <= 12; ++i)
        cPanel.slot_datasink_configure(QString("M%1:x:dB").arg(i));
    QCOMPARE(source(cPanel)->count(), 11);
    QCOMPARE(source(cPanel)->itemText(10), QString("M11"));
    cPanel.selectMeasurement("M12");
    QCOMPARE(texts(channel(cPanel, 1)), (QStringList{"OFF", "x [dB]"}));
}

void TestSinkPanels::routing()
{
    QFETCH(EPanel, ePanel);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel);
    SinkPanelDlg& cPanel = *pPanel;
    // Channels 1 and 3 on "Average", channel 2 on "Pav [W]".
    choose(cPanel, {3, 1, 3});
    // Stopped without autorun: dropped.
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 5.0, 0.0);
    QVERIFY(std::isnan(lastTaken(cPanel, ePanel, 1)));

    cPanel.gui_start();
    QVERIFY(cPanel.running());
    QVERIFY(!source(cPanel)->isEnabled() && !channel(cPanel, channelCount(ePanel))->isEnabled());
    QVERIFY(button(cPanel, "pb_stop")->isEnabled() && !button(cPanel, "pb_start")->isEnabled());
    QCOMPARE(m_cLog.take(), runLines(ePanel, true));

    cPanel.slot_datasink_receive_data("Continuous:Average:1", 7.0, 0.0);
    QCOMPARE(lastTaken(cPanel, ePanel, 1), 7.0);
    QCOMPARE(lastTaken(cPanel, ePanel, 3), 7.0);
    QVERIFY(std::isnan(lastTaken(cPanel, ePanel, 2)));
    // Another unit, other measurements and malformed names reach no channel;
    // fields after the third are ignored.
    for (const char* pszName : {"Continuous:Average:%", "Continuous:Average:W", "Trace:Average:1", "Trace:Average",
                                ":Average:1", "Continuous::1", "Continuous:Average:", "continuous:Average:1"})
        cPanel.slot_datasink_receive_data(pszName, 9.0, 0.0);
    QCOMPARE(lastTaken(cPanel, ePanel, 1), 7.0);
    QCOMPARE(lastTaken(cPanel, ePanel, 3), 7.0);
    cPanel.slot_datasink_receive_data("Continuous:Average:1:extra", 8.0, 0.0);
    QCOMPARE(lastTaken(cPanel, ePanel, 3), 8.0);
    QVERIFY(m_cLog.take().isEmpty());
}

void TestSinkPanels::autorunAndStopping()
{
    QFETCH(EPanel, ePanel);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel);
    SinkPanelDlg& cPanel = *pPanel;
    choose(cPanel, {1});
    // gui_stop on a stopped panel changes nothing and logs nothing.
    cPanel.gui_stop();
    QVERIFY(!cPanel.running() && button(cPanel, "pb_start")->isEnabled());
    QVERIFY(m_cLog.take().isEmpty());

    // Autorun starts on a value of another measurement and drops that value.
    button(cPanel, "pb_autorun")->click();
    QVERIFY(button(cPanel, "pb_autorun")->isChecked());
    cPanel.slot_datasink_receive_data("Trace:Pav:W", 0.5, 0.0);
    QVERIFY(cPanel.running());
    QVERIFY(!source(cPanel)->isEnabled() && !channel(cPanel, 1)->isEnabled());
    QVERIFY(std::isnan(lastTaken(cPanel, ePanel, 1)));
    QCOMPARE(m_cLog.take(), runLines(ePanel, true));
    cPanel.all_stopped();
    QVERIFY(!cPanel.running());
    QVERIFY(source(cPanel)->isEnabled() && channel(cPanel, 1)->isEnabled());
    QVERIFY(!button(cPanel, "pb_stop")->isEnabled() && button(cPanel, "pb_start")->isEnabled());
    QCOMPARE(m_cLog.take(), runLines(ePanel, false));

    // all_stopped stops a panel that was started by hand, also without autorun.
    button(cPanel, "pb_autorun")->click();
    button(cPanel, "pb_start")->click();
    QVERIFY(cPanel.running());
    cPanel.all_stopped();
    QVERIFY(!cPanel.running());
    cPanel.all_stopped();
    QCOMPARE(m_cLog.take(), runLines(ePanel, true) + runLines(ePanel, false));
    // Stop by its button; the choices survive.
    button(cPanel, "pb_start")->click();
    button(cPanel, "pb_stop")->click();
    QVERIFY(!cPanel.running());
    QCOMPARE(channel(cPanel, 1)->currentIndex(), 1);
}

void TestSinkPanels::repaintAfter200Ms()
{
    QFETCH(EPanel, ePanel);
    CClock::setManual(true);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel);
    SinkPanelDlg& cPanel = *pPanel;
    // All four frames shown; the values below are of a feed no channel takes.
    choose(cPanel, {1, 1, 1, 1});
    cPanel.resize(640, 480);
    cPanel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cPanel));
    CPaintCounter cPaints;
    for (QWidget* pDisplay : displays(cPanel, ePanel))
        cPaints.watch(pDisplay);
    cPanel.gui_start();
    // The first value sets the bar chart's headline, which may lay the chart out anew.
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 1.0, 0.0);
    cPaints.take();

    CClock::advanceMs(200);
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 1.0, 0.0);
    QCOMPARE(cPaints.take(), 0);
    CClock::advanceMs(1);
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 1.0, 0.0);
    QVERIFY(cPaints.take() >= displays(cPanel, ePanel).size());
    // The clock restarted with that repaint; values of other measurements never repaint.
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 1.0, 0.0);
    CClock::advanceMs(300);
    cPanel.slot_datasink_receive_data("Trace:Average:1", 1.0, 0.0);
    QCOMPARE(cPaints.take(), 0);
    // A start restarts the clock.
    cPanel.gui_stop();
    cPanel.gui_start();
    cPaints.take();
    cPanel.slot_datasink_receive_data("Continuous:Average:1", 1.0, 0.0);
    QCOMPARE(cPaints.take(), 0);
}

void TestSinkPanels::settingsDefaultsAndRoundTrip()
{
    QFETCH(EPanel, ePanel);
    const QStringList lstGroups = {"Analysis", "Gauge", "BarChart"};
    const QStringList lstPrefixes = {"analysis", "gauge", "barchart"};
    const QString sPrefix = lstPrefixes[ePanel];
    const int n = channelCount(ePanel);

    // Fresh settings: autorun off, the first measurement, every channel OFF.
    std::unique_ptr<QSettings> pEmpty = settingsFile(m_cDir.path(), "empty");
    std::unique_ptr<SinkPanelDlg> pFresh = makePanel(ePanel);
    choose(*pFresh, {2, 1});
    button(*pFresh, "pb_autorun")->setChecked(true);
    pFresh->readSettings(pEmpty.get());
    QVERIFY(!button(*pFresh, "pb_autorun")->isChecked());
    QCOMPARE(source(*pFresh)->currentText(), QString("Continuous"));
    for (int i = 1; i <= n; ++i)
        QCOMPARE(channel(*pFresh, i)->currentIndex(), 0);

    // Written: channel 2 on Ppk [W], the rest OFF, autorun on.
    std::unique_ptr<QSettings> pFile = settingsFile(m_cDir.path(), "panel");
    std::unique_ptr<SinkPanelDlg> pWriter = makePanel(ePanel);
    choose(*pWriter, {0, 2, 0});
    announce(*pWriter, {"Trace:Pav:W"});
    button(*pWriter, "pb_autorun")->setChecked(true);
    pWriter->writeSettings(pFile.get());
    pFile->sync();
    pFile->beginGroup(lstGroups[ePanel]);
    QCOMPARE(pFile->value(sPrefix + ".stat.autorun").toString(), QString("1"));
    QCOMPARE(pFile->value(sPrefix + ".val.meas").toString(), QString("Continuous"));
    QCOMPARE(pFile->value(sPrefix + ".val.ch2").toString(), QString("Ppk:W"));
    QCOMPARE(pFile->value(sPrefix + QString(".val.ch%1").arg(n)).toString(), offName(ePanel) + ":1");
    QVERIFY(!pFile->contains(sPrefix + QString(".val.ch%1").arg(n + 1)));
    pFile->endGroup();

    // Read back after every source has announced its feeds: Ppk [W] restored.
    std::unique_ptr<SinkPanelDlg> pReader = makePanel(ePanel);
    announce(*pReader, {"Trace:Pav:W"});
    announce(*pReader);
    QCOMPARE(source(*pReader)->currentText(), QString("Trace"));
    pReader->readSettings(pFile.get());
    QVERIFY(button(*pReader, "pb_autorun")->isChecked());
    QCOMPARE(source(*pReader)->currentText(), QString("Continuous"));
    QCOMPARE(channel(*pReader, 2)->currentText(), QString("Ppk [W]"));
    QCOMPARE(channel(*pReader, 1)->currentIndex(), 0);
    QCOMPARE(channel(*pReader, n)->currentIndex(), 0);

    // A feed that the measurement no longer has, an unknown measurement and
    // autorun 0 after 1.
    pFile->beginGroup(lstGroups[ePanel]);
    pFile->setValue(sPrefix + ".val.ch2", "Ppk:dBm");
    pFile->setValue(sPrefix + ".val.ch3", "Average:1");
    pFile->setValue(sPrefix + ".val.meas", "Statistics");
    pFile->setValue(sPrefix + ".stat.autorun", 0);
    pFile->endGroup();
    pReader->readSettings(pFile.get());
    QVERIFY(!button(*pReader, "pb_autorun")->isChecked());
    QCOMPARE(source(*pReader)->currentText(), QString("Continuous"));
    QCOMPARE(channel(*pReader, 2)->currentIndex(), 0);
    QCOMPARE(channel(*pReader, 3)->currentText(), QString("Average"));
}

void TestSinkPanels::lcdStyle()
{
    QFETCH(EPanel, ePanel);
    std::unique_ptr<SinkPanelDlg> pPanel = makePanel(ePanel);
    const QString sPrefix = ePanel == PANEL_ANALYSIS ? "w_anlys_%1" : "w_gauge_%1";
    for (bool bFlat : {true, false}) {
        pPanel->setDisableLCD(bFlat);
        const QString sStyle = CStyleSheetRepository::createLCDStylesheet("QFrame", bFlat);
        if (ePanel == PANEL_BARCHART) {
            QVERIFY(pPanel->styleSheet().isEmpty());
            QVERIFY(static_cast<BarChartDlg&>(*pPanel).chart()->styleSheet().isEmpty());
            continue;
        }
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(control<QFrame>(*pPanel, sPrefix.arg(i))->styleSheet(), sStyle);
    }
}

void TestSinkPanels::feedBoxesDrawn()
{
    QFETCH(EPanel, ePanel);
    const auto screenshotName = [](const QString& sWhat) {
        return QStringLiteral("panel_settings_%1_%2").arg(QTest::currentDataTag(), sWhat).replace(' ', '_');
    };
    // The settings page as the main window hosts it: the panel built inside
    // its scroll area, under the application style sheet.
    qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
    QScrollArea cArea;
    cArea.setWidgetResizable(true);
    cArea.resize(300, 500);
    std::unique_ptr<SinkPanelDlg> pPanel;
    {
        CSettingsHost cHost(&cArea);
        pPanel = makePanel(ePanel);
    }
    SinkPanelDlg& cPanel = *pPanel;
    QWidget& cPage = *cPanel.getSettingsWidget();
    cArea.setWidget(&cPage);
    // The feeds of the multi-channel and the trace windows: more than a list
    // shows at once, the trace's wider than the boxes.
    QStringList lstFeeds;
    for (int i = 1; i <= 16; ++i)
        lstFeeds << QStringLiteral("Multi:Ch %1:W").arg(i);
    for (int m = 1; m <= 4; ++m)
        lstFeeds << QStringLiteral("Multi:Math %1:1").arg(m);
    lstFeeds << "Trace:Gate Pav:W" << "Trace:Mkr Ref P:W";
    for (int d = 1; d <= 4; ++d)
        lstFeeds << QStringLiteral("Trace:Mkr D%1 dP:1").arg(d) << QStringLiteral("Trace:Mkr D%1 dT:s").arg(d);
    lstFeeds << "Trace:Rise Time:s" << "Trace:Pulse Ptop:dBm" << "Trace:Falling Edge:s";
    for (int i = 1; i <= 4; ++i)
        for (int a = 1; a <= 3; ++a)
            lstFeeds << QStringLiteral("OTA Multi:Ch %1 Ant %2:W").arg(i).arg(a);
    announce(cPanel, lstFeeds);
    cArea.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cArea));
    for (const QString& sSource : {QStringLiteral("Multi"), QStringLiteral("Trace"), QStringLiteral("OTA Multi")}) {
        source(cPage)->setCurrentText(sSource);
        cPanel.selectMeasurement(sSource);
        QCOMPARE(channel(cPage, 1)->count(), sSource == QLatin1String("Multi") ? 21 : sSource == QLatin1String("Trace") ? 14 : 13);
        // The page takes the width of its widest entries; where the panel is
        // narrower, it scrolls.
        QTRY_VERIFY(cPage.width() >= cPage.minimumSizeHint().width());
        for (int k = 1; k <= channelCount(ePanel); ++k) {
            QComboBox* pBox = channel(cPage, k);
            const QString sWhere = QStringLiteral("%1, channel %2: %3 x %4 at %5,%6")
                                       .arg(sSource).arg(k).arg(pBox->width()).arg(pBox->height())
                                       .arg(pBox->x()).arg(pBox->y());
            QVERIFY2(pBox->isVisible() && pBox->width() > 0 && pBox->height() > 0, qPrintable(sWhere));
            QVERIFY2(cPage.rect().contains(pBox->geometry()), qPrintable(sWhere));
            // The open list shows its widest entry whole, beside its scroll bar.
            pBox->showPopup();
            QAbstractItemView* pList = pBox->view();
            const int iWidest = pList->sizeHintForColumn(0);
            const QString sList =
                QStringLiteral("%1: list %2 wide, its widest entry %3").arg(sWhere).arg(pList->viewport()->width()).arg(iWidest);
            QVERIFY2(pList->isVisible() && pList->viewport()->width() >= iWidest, qPrintable(sList));
            if (k == 1) {
                const QString sError = saveScreenshot(pList->window()->grab().toImage(), screenshotName(sSource + "_list"));
                QVERIFY2(sError.isEmpty(), qPrintable(sError));
            }
            pBox->hidePopup();
            // The closed box shows each of its entries whole.
            for (int j = 0; j < pBox->count(); ++j) {
                pBox->setCurrentIndex(j);
                const QString sCut = LayoutCheck::comboTexts(cPage).join(QLatin1Char('\n'));
                QVERIFY2(sCut.isEmpty(), qPrintable(sWhere + QStringLiteral(": ") + sCut));
            }
        }
    }
    // Settled: the page as wide as its entries need, scrolled where the panel is narrower.
    QTRY_COMPARE(cPage.width(), std::max(cArea.viewport()->width(), cPage.minimumWidth()));
    QTRY_COMPARE(cArea.horizontalScrollBar()->isVisible(), cPage.width() > cArea.viewport()->width());
    const QString sError = saveScreenshot(cArea.grab().toImage(), screenshotName("page"));
    qApp->setStyleSheet(QString());
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

QTEST_MAIN(TestSinkPanels)
#include "tst_sinkpanels.moc"
