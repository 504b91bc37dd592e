/*
 * Shows the three antenna powers of one sensor and passes them on as feeds. meas_hasdata takes
 * results from the worker's queue, takeResult copies each into the members, sendFeeds emits them
 * and meas_update draws them. The members keep the powers in watts and are converted only for
 * display, so a change of unit redraws the last result without a new measurement. A new sensor
 * resets these values, and the sensor information then decides which antenna and transmit boxes
 * are shown.
 */
#include "OTASingleDlg.h"

#include "CMeasOTASingle.h"
#include "CStyleSheetRepository.h"
#include "CWidgetNumeric3Ch.h"
#include "PowerVoltage.h"
#include "SingleSensorResources.h"
#include "Tracer.h"


#include <cmath>

const char* const OTASingleDlg::_FEED_CONTAVPCH1_ = "OTA Single:Antenna 1:W";
const char* const OTASingleDlg::_FEED_CONTAVPCH2_ = "OTA Single:Antenna 2:W";
const char* const OTASingleDlg::_FEED_CONTAVPCH3_ = "OTA Single:Antenna 3:W";
const char* const OTASingleDlg::_FEED_CONTAVAVERCNT_ = "OTA Single:Average:1";

namespace {

// Must stay in Qt's normalized form, without spaces or argument names, because indexOfSignal
// compares the text and returns -1 otherwise.
const char* const s_pszFreqSignal = "rffreq_changed(double)";

} // namespace

OTASingleDlg::OTASingleDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CSingleSensorDlg(pParent, eFlags, QStringLiteral("OTA Single")),
      m_pReadout(nullptr),
      m_dAnt1(0.001),
      m_dAnt2(0.001),
      m_dAnt3(0.001),
      m_pMainDlg(pParent)
{
    initSingleSensorResources();
    Ui_win_contav_3ch::setupUi(this);
    buildSettingsPanel<Ui_win_contav_settings_3ch>(*this);
    setupUnitsAndFields(cb_unit, le_win, le_dutycycle);
    // Hidden until the sensor information offers them. The explicit hide also makes antennaMask
    // treat the transmit paths as not offered, so their bits stay clear until then.
    for (QCheckBox* pTx : {cb_tx1, cb_tx2, cb_tx3})
        pTx->hide();
    for (QToolButton* pToggle : {tb_averaging, tb_other, tb_channels})
        markSectionToggle(pToggle);
    l_zero->setEnabled(false);
    pb_zero->setEnabled(false);

    // Created before the unit list is set and InitValues runs, since both can reach meas_update,
    // which draws through this pointer.
    m_pReadout = new CWidgetNumeric3Ch(w_numeric);
    hostReadout(w_numeric, m_pReadout);

    initAvCntComboBox();

    attachWorker(new CMeasOTASingle(this, &device()), l_zero, pb_zero);
    connectControls();
    m_cChoices.attach(panel(), this);

    cb_unit->setCurrentIndex(cb_unit->findData(m_iUnit));

    InitValues();
    m_pReadout->SetLevelWarning(false);
}

void OTASingleDlg::connectControls()
{
    connect(cb_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OTASingleDlg::gui_set_unit);

    const auto changed = [this]() { gui_settings_changed(); };
    connect(cb_filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(cb_avcnt, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(le_dutycycle, &QtNumericEdit::valueUpdated, this, changed);
    connect(le_win, &QtNumericEdit::valueUpdated, this, changed);
    // The signal clicked comes from the user and not from setChecked, so restoring the antenna
    // boxes does not call the handler; readSettings calls gui_settings_changed itself at its end.
    for (QCheckBox* pBox : {cb_dutycycle, cb_winmanual, cb_smoothing, cb_ant1, cb_ant2, cb_ant3, cb_tx1, cb_tx2, cb_tx3})
        connect(pBox, &QCheckBox::clicked, this, changed);
    connect(tb_averaging, &QToolButton::clicked, this, &OTASingleDlg::gui_show_averaging);
    connect(tb_other, &QToolButton::clicked, this, &OTASingleDlg::gui_show_other);
    connect(tb_channels, &QToolButton::clicked, this, &OTASingleDlg::gui_show_channels);

    // The parent is known only as a QWidget, so the signal is looked up by name; a parent without
    // it is simply left unconnected.
    if (m_pMainDlg && m_pMainDlg->metaObject()->indexOfSignal(s_pszFreqSignal) >= 0)
        connect(m_pMainDlg, SIGNAL(rffreq_changed(double)), this, SLOT(setFreqGHz(double)), Qt::UniqueConnection);
}

bool OTASingleDlg::isEnabled()
{
    return device().IsSimulation() || device().GetOTASingleEnabled();
}

QString OTASingleDlg::getMyName()
{
    return QStringLiteral("OTA Single");
}

QPixmap OTASingleDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_ota.png"));
}

void OTASingleDlg::req_datasink_channels()
{
    for (const char* pszFeed : {_FEED_CONTAVPCH1_, _FEED_CONTAVPCH2_, _FEED_CONTAVPCH3_, _FEED_CONTAVAVERCNT_})
        emit datasink_configure(QLatin1String(pszFeed));
}

void OTASingleDlg::holdReadout()
{
    m_pReadout->SetHold(true);
}

void OTASingleDlg::meas_hasdata()
{
    CDeviceZrmZ::ContData3Ch cData;
    int iCount = 0;
    CMeasOTASingle* pMeas = workerAs<CMeasOTASingle>();
    // The step returns false when there is no worker or the queue yields nothing, and true once a
    // result has been handled.
    m_cDrain.batch([&] {
        if (!pMeas || !pMeas->getData(cData, m_dMeasTime, iCount))
            return false;
        // getData has just written m_dMeasTime, which the gate needs. The gate thins out only the
        // redraw: takeResult and sendFeeds run for every result taken.
        const bool bRefresh = m_cRefresh.pass(m_dMeasTime);
        takeResult(cData);
        if (bRefresh) {
            m_pReadout->SetHold(false);
            meas_update();
        }
        sendFeeds();
        return true;
    });
}

void OTASingleDlg::takeResult(const CDeviceZrmZ::ContData3Ch& cData)
{
    m_dAnt1 = cData.dAvg1;
    m_dAnt2 = cData.dAvg2;
    m_dAnt3 = cData.dAvg3;
    m_lCount = cData.iAvgCount;
    m_dAperture = cData.dAperture;
    m_bLevelWarning = cData.bOverrange;
}

void OTASingleDlg::sendFeeds()
{
    const double adPower[] = {m_dAnt1, m_dAnt2, m_dAnt3};
    const char* const apszFeeds[] = {_FEED_CONTAVPCH1_, _FEED_CONTAVPCH2_, _FEED_CONTAVPCH3_};
    for (int i = 0; i < 3; ++i) {
        // Bit i of the mask stands for antenna i + 1, so a mask of 5 sends antennas 1 and 3. A
        // power that is not a number is left out rather than sent; the average count below goes
        // out in either case.
        if (!std::isnan(adPower[i]) && (m_cConfig.iChannelMask & (1 << i)) != 0)
            emit datasink_send_data(QLatin1String(apszFeeds[i]), adPower[i], m_dMeasTime);
    }
    emit datasink_send_data(QLatin1String(_FEED_CONTAVAVERCNT_), double(m_lCount), m_dMeasTime);
}

void OTASingleDlg::meas_update()
{
    m_cSound.update(m_bLevelWarning);
    m_pReadout->SetLevelWarning(m_bLevelWarning);
    // Keeps the antenna bits 0 to 2 and the transmit bits 4 to 6 and drops bits 8 to 10, which do
    // not fit a quint8. Antenna 1 with its transmit path offered and checked gives 0x111, of which
    // 0x11 reaches the readout.
    m_pReadout->SetChEnable(quint8(m_cConfig.iChannelMask & 0xFF));
    // The three logarithmic units share one call that gets the watts and the unit. For volts the
    // powers are converted first. A unit outside these cases leaves the shown values as they were,
    // while averaging and aperture are still updated.
    switch (m_iUnit) {
    case CPowerValue::UNIT_DBM:
    case CPowerValue::UNIT_DBW:
    case CPowerValue::UNIT_DBUV:
        m_pReadout->SetLogValue(m_dAnt1, m_dAnt2, m_dAnt3, CPowerValue::E_UNIT(m_iUnit));
        break;
    case CPowerValue::UNIT_W:
        m_pReadout->SetWatts(m_dAnt1, m_dAnt2, m_dAnt3);
        break;
    case CPowerValue::UNIT_V:
        m_pReadout->SetVoltage(voltageOf(m_dAnt1), voltageOf(m_dAnt2), voltageOf(m_dAnt3));
        break;
    default:
        break;
    }
    m_pReadout->SetAveraging(long(m_lCount));
    m_pReadout->SetAperture(m_dAperture);
    m_pReadout->update();
}

void OTASingleDlg::InitValues()
{
    // 0.001 W is 0 dBm, a neutral value to show until the first result arrives.
    m_dAnt1 = m_dAnt2 = m_dAnt3 = 0.001;
    m_lCount = 1;
    m_dAperture = 0.01;
    m_bLevelWarning = false;
    m_cSound.reset();
    m_pReadout->SetHold(false);
    meas_update();
}

void OTASingleDlg::meas_range_changed(double dMin, double dMax)
{
    Tracer::Info(getMyName() + tr(" using new power range [%1 dBm ... %2 dBm]").arg(dMin).arg(dMax));
    // The range comes in dBm and the readout takes watts: subtracting 30 turns dBm into dBW. A
    // minimum of -70 dBm gives 10 to the power -10, or 0.1 nW.
    m_pReadout->setMinLevel(std::pow(10.0, (dMin - 30.0) / 10.0));
}

void OTASingleDlg::gui_set_unit(int)
{
    m_iUnit = cb_unit->currentData().toInt();
    meas_update();
}

bool OTASingleDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (!takeSensor(sType, sSerial, sHost))
        return false;
    // A frequency asked for before, restored at start among others, is
    // limited by this sensor's range, not by the one it was limited by then.
    m_dFreq = m_cFrequency.retake(m_dFreq, device(), [this](const QString& s) { emit send_message(s); });
    m_pReadout->SetLevelWarning(false);
    m_pReadout->SetSimulation(!device().IsDeviceSupported());
    InitValues();

    m_cChoices.applySensor(panel(), false, device().GetMaxAvCntCav(), device().GetContAvMinAperT(),
                           device().GetContAvMaxAperT());
    m_pReadout->setToolTip(sType + QLatin1Char(' ') + sSerial);
    return true;
}

void OTASingleDlg::sensor_info_receive(QString sKey, QString sValue)
{
    // The position in this array is the bit number in the "ota" value: 0 to 2 for the antennas, 4
    // to 6 for the transmit paths, with bit 3 unused here. A value of 23, binary 0010111, shows
    // all three antennas and the first transmit path.
    QCheckBox* const apBoxes[] = {cb_ant1, cb_ant2, cb_ant3, nullptr, cb_tx1, cb_tx2, cb_tx3};
    if (sKey == QLatin1String("_INIT_")) {
        for (QCheckBox* pBox : apBoxes) {
            if (pBox)
                pBox->hide();
        }
    } else if (sKey == QLatin1String("ota")) {
        const uint uBits = sValue.toUInt();
        for (int i = 0; i < 7; ++i) {
            if (apBoxes[i])
                apBoxes[i]->setVisible((uBits >> i) & 1);
        }
    }
}

void OTASingleDlg::setDisableLCD(bool bDisable)
{
    w_numeric->setStyleSheet(CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame"), bDisable));
}

void OTASingleDlg::setFreqGHz(double dFreq)
{
    dFreq = m_cFrequency.take(dFreq, device(), [this](const QString& s) { emit send_message(s); });
    // Called by name because the parent is held as a plain QWidget. The direct connection makes
    // the call finish before m_dFreq takes the new value.
    if (m_pMainDlg && isRunning())
        QMetaObject::invokeMethod(m_pMainDlg, "updateGeneralFrequency", Qt::DirectConnection, Q_ARG(double, dFreq));
    m_dFreq = dFreq;
}
