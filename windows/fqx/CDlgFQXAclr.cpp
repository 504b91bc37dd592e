/*
 * Runs the ACLR window, which shows five power values as bars and passes them on to five data
 * feeds. While a measurement runs, a timer calls meas_hasdata, which drains the worker's results,
 * sends them to the feeds and lets refresh redraw the chart at a slower pace. Edits of the scale
 * change only the chart, whereas the bandwidth travels through gui_settings_changed to the worker.
 * That method does nothing until m_bInitialised is set, so the constructor and readSettings set
 * the flag before they call it.
 */
#include "CDlgFQXAclr.h"

#include "CFQXAclrMeas.h"
#include "CWidgetTimeslot.h"
#include "FqxInfoLines.h"
#include "SettingsPanel.h"
#include "Tracer.h"

#include <QGridLayout>
#include <QSettings>

#include <iterator>

// Indexed like the result values: 0 is the channel, 1 and 2 the adjacent and 3 and 4 the alternate
// channels. The same names configure the sink and label the data, so both uses have to stay on
// this table.
const char* const CDlgFQXAclr::s_apszFeeds[5] = {"ACLR:Channel:W", "ACLR:Adj L:W", "ACLR:Adj H:W", "ACLR:Alt L:W",
                                                 "ACLR:Alt H:W"};

namespace {

const char s_szGroup[] = "FQXACLR";
const char s_szRefKey[] = "aclr.val.yref";
const char s_szDivKey[] = "aclr.idx.ydiv";
const char s_szBandwidthKey[] = "aclr.val.bw";

const double s_adDivisions[] = {1.0, 2.0, 5.0, 10.0, 20.0}; // dB, by the index of cb_ydiv
constexpr double s_dDefaultDivision = 10.0;
// Index 3 is the 10 dB entry, the same scale that s_dDefaultDivision gives without a selection.
constexpr int s_iDefaultDivIndex = 3;
constexpr int s_iPollMs = 20;
constexpr int s_iRefreshMs = 201; // whole ms of measurement time between refreshes
constexpr int s_iValues = 5;
// Result index of each bar, left to right: alternate, adjacent lower, channel, adjacent, alternate upper.
constexpr int s_aiBarOrder[s_iValues] = {3, 1, 0, 2, 4};

// A record of five bars in W, average and peak alike.
CDeviceZrmZ::TslData bars(const QList<double>& lstValues, double dTime)
{
    CDeviceZrmZ::TslData cData;
    cData.iSlots = s_iValues;
    cData.cAvg = lstValues;
    cData.cPeak = lstValues;
    cData.dTime = dTime;
    cData.lDurationMs = 0;
    cData.bOverrange = false;
    return cData;
}

} // namespace

CDlgFQXAclr::CDlgFQXAclr(QWidget* pParent, Qt::WindowFlags eFlags)
    : CFqxDlg(CWindowIdentity::FQXAclr, QStringLiteral("fqxaclr"), pParent, eFlags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("win_dlgfqxaclr"));
    Ui_win_dlgfqxaclr::setupUi(this);
    setSettingsWidget(newSettingsPanel<Ui_win_fqxaclrsettings>(this, *this));
    markSectionToggle(tb_vertical);
    markSectionToggle(tb_filter);
    le_refpos->setModedB(-150.0, 50.0, -30.0, 2);
    le_bw->setModeClock(100.0, 4e8, 5e6, 3);

    m_pChart = new CWidgetTimeslot(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pChart, 0, 0);
    m_pChart->SetPeakEnable(false);
    m_pChart->SetTrigSymEn(false);
    m_pChart->SetLabelsEn(false);
    m_pChart->SetYMax(0.0);
    m_pChart->SetYDiv(10.0);
    m_pChart->SetYMin(-100.0);
    // Bars to show before the first result: 1e-6 W is -30 dBm for the channel and 1e-8 W is -50
    // dBm for its neighbours, both within the scale of -100 to 0 set above.
    m_pChart->SetTimeslotData(bars({1e-8, 1e-8, 1e-6, 1e-8, 1e-8}, 0.0));

    auto* pMeas = new CFQXAclrMeas(this, &device());
    setWorker(pMeas, true);
    setZeroControls(pb_zero, l_zero);
    connect(&m_cTimer, &QTimer::timeout, this, &CDlgFQXAclr::meas_hasdata);
    connect(tb_vertical, &QToolButton::clicked, this, &CDlgFQXAclr::gui_show_vertical);
    connect(tb_filter, &QToolButton::clicked, this, &CDlgFQXAclr::gui_show_filter);
    connect(pb_RefLevDown, &QToolButton::clicked, this, &CDlgFQXAclr::gui_ref_changed_down);
    connect(pb_RefLevUp, &QToolButton::clicked, this, &CDlgFQXAclr::gui_ref_changed_up);
    connect(le_refpos, &QtNumericEdit::valueUpdated, this, &CDlgFQXAclr::gui_yscale_changed);
    connect(cb_ydiv, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDlgFQXAclr::gui_yscale_changed);
    connect(le_bw, &QtNumericEdit::valueUpdated, this, &CDlgFQXAclr::gui_settings_changed);

    pMeas->SetFastMode(true);
    m_bInitialised = true;
    gui_settings_changed();
}

// The worker was built on this window and its device, so it is deleted here, before the window's
// members and base classes are destroyed.
CDlgFQXAclr::~CDlgFQXAclr()
{
    deleteWorker();
}

CFQXAclrMeas* CDlgFQXAclr::meas() const
{
    return workerAs<CFQXAclrMeas>();
}

CMeasDlg::Texts CDlgFQXAclr::texts() const
{
    return {tr("ACLR measurement started."), tr("ACLR measurement stopped."), tr("FQX ACLR was forced to terminate.")};
}

CWidgetBase* CDlgFQXAclr::display() const
{
    return m_pChart;
}

void CDlgFQXAclr::sensorSelected(bool bKnown)
{
    if (!bKnown)
        return;
    CDeviceVisa& cDevice = device();
    resetZeroLamp();
    m_pChart->setToolTip(cDevice.GetSensorType() + QLatin1Char(' ') + cDevice.GetSensorSerial());
}

void CDlgFQXAclr::gui_settings_changed()
{
    if (!m_bInitialised)
        return;
    FqxAclrConfig cConfig;
    fillCommon(cConfig);
    cConfig.filter = FQX_FILTER_AUTO;
    cConfig.bandwidth = le_bw->getDoubleValue();
    if (CFQXAclrMeas* pMeas = meas())
        pMeas->SetupACLR(cConfig, m_pFqxSettings);
    applyDrawingSwitches();
}

// The range check also catches the index -1 of an empty selection, so the result is never zero.
double CDlgFQXAclr::dbPerDivision() const
{
    const int iIndex = cb_ydiv->currentIndex();
    return iIndex >= 0 && iIndex < int(std::size(s_adDivisions)) ? s_adDivisions[iIndex] : s_dDefaultDivision;
}

// The chart spans ten divisions down from the reference: a reference of 0 with 5 dB per division
// runs from 0 to -50.
void CDlgFQXAclr::gui_yscale_changed()
{
    const double dRef = le_refpos->getDoubleValue();
    const double dDiv = dbPerDivision();
    m_pChart->SetYMax(dRef);
    m_pChart->SetYMin(dRef - 10.0 * dDiv);
    m_pChart->SetYDiv(dDiv);
    m_pChart->update();
}

void CDlgFQXAclr::gui_ref_changed_down()
{
    // A higher reference moves the bars down in the chart. A step past the maximum is dropped
    // whole, not cut to the limit: with a maximum of 50 and 10 dB per division, 45 stays 45.
    const double dNew = le_refpos->getDoubleValue() + dbPerDivision();
    if (dNew <= le_refpos->getMaxVal())
        le_refpos->setVal(dNew);
}

void CDlgFQXAclr::gui_ref_changed_up()
{
    // A lower reference lifts the bars; a step below the minimum is dropped in the same way.
    const double dNew = le_refpos->getDoubleValue() - dbPerDivision();
    if (dNew >= le_refpos->getMinVal())
        le_refpos->setVal(dNew);
}

void CDlgFQXAclr::gui_show_vertical()
{
    w_vertical->setVisible(tb_vertical->isChecked());
}

void CDlgFQXAclr::gui_show_filter()
{
    w_filter->setVisible(tb_filter->isChecked());
}

void CDlgFQXAclr::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QLatin1String(s_szGroup));
    pSettings->setValue(QLatin1String(s_szRefKey), le_refpos->getDoubleValue());
    pSettings->setValue(QLatin1String(s_szDivKey), cb_ydiv->currentIndex());
    pSettings->setValue(QLatin1String(s_szBandwidthKey), le_bw->getDoubleValue());
    pSettings->endGroup();
}

void CDlgFQXAclr::readSettings(QSettings* pSettings)
{
    // Keeps gui_settings_changed from sending a half-restored panel to the worker while the fields
    // are set.
    m_bInitialised = false;
    pSettings->beginGroup(QLatin1String(s_szGroup));
    le_refpos->setVal(pSettings->value(QLatin1String(s_szRefKey), 0.0).toDouble());
    const int iDiv = pSettings->value(QLatin1String(s_szDivKey), s_iDefaultDivIndex).toInt();
    // An index beyond the list shows no selection; the scale then takes 10 dB.
    cb_ydiv->setCurrentIndex(iDiv >= 0 && iDiv < cb_ydiv->count() ? iDiv : -1);
    le_bw->setVal(pSettings->value(QLatin1String(s_szBandwidthKey), 1e7).toDouble());
    pSettings->endGroup();
    m_bInitialised = true;
    // Called outright because the combo box signals only a changed index, and the chart must
    // follow the restored reference in either case.
    gui_yscale_changed();
    gui_settings_changed();
}

void CDlgFQXAclr::req_datasink_channels()
{
    for (const char* pszFeed : s_apszFeeds)
        emit datasink_configure(QLatin1String(pszFeed));
}

void CDlgFQXAclr::prepareStart()
{
    // Result timestamps are compared with this value; one left over from an earlier run would hold
    // back the display if the new run counts from a lower time.
    m_dLastRefresh = 0.0;
    m_cTimer.setInterval(s_iPollMs);
    m_cTimer.start();
}

void CDlgFQXAclr::showStarted()
{
    Tracer::Info(texts().sStarted);
    m_pChart->update();
}

void CDlgFQXAclr::showStopped()
{
    // The timer stops first, so that no later tick starts another drain after the cancel.
    m_cTimer.stop();
    m_cDrain.cancel();
    m_pChart->update();
    Tracer::Info(texts().sStopped);
}

void CDlgFQXAclr::clearDisplay()
{
    m_pChart->Clear();
    m_pChart->update();
}

void CDlgFQXAclr::meas_hasdata()
{
    FqxAclrData cResult;
    CFqxMeasData cState;
    int iCount = 0;
    CFQXAclrMeas* pMeas = meas();
    // Each pass takes one result. It returns false when there is none to fetch or an overrange was
    // shown, and true once the result is dealt with.
    m_cDrain.batch([&] {
        if (!pMeas || !pMeas->getData(cResult, cState, iCount))
            return false;
        m_dLastTime = cResult.timestamp;
        // The difference is cut to whole milliseconds, so 200.9 ms still waits and 201.5 ms
        // refreshes. It counts measurement time, so a backlog drained quickly does not redraw the
        // chart for every result.
        const bool bRefresh = int((cResult.timestamp - m_dLastRefresh) * 1000.0) >= s_iRefreshMs;
        if (bRefresh)
            m_dLastRefresh = cResult.timestamp;
        // The loops over s_aiBarOrder and the feeds index five values, so a result of another size
        // is skipped.
        if (cResult.values.size() != s_iValues)
            return true;
        if (bRefresh && !refresh(cResult.values, cResult.overload, cResult.timestamp, cState))
            return false;
        for (int i = 0; i < s_iValues; ++i)
            emit datasink_send_data(QLatin1String(s_apszFeeds[i]), cResult.values[i], m_dLastTime);
        return true;
    });
}

bool CDlgFQXAclr::refresh(const QVector<double>& cValues, bool bOverload, double dTime, const CFqxMeasData& cState)
{
    // On overrange the old bars stay, and the return value ends the pass in meas_hasdata before
    // this result reaches the feeds.
    if (bOverload) {
        m_pChart->SetCenterText(tr("! Level Overrange !"));
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrangeShown = true;
        return false;
    }
    // Removes the warning once, at the first refresh without overrange.
    if (m_bOverrangeShown) {
        m_pChart->SetCenterText(QString());
        m_bOverrangeShown = false;
    }
    m_pChart->SetInfoText(FqxInfoLines::lines(cState, false));
    QList<double> lstBars;
    for (int iIndex : s_aiBarOrder)
        lstBars << cValues[iIndex];
    m_pChart->SetTimeslotData(bars(lstBars, dTime));
    m_pChart->update();
    return true;
}
