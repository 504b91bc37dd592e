#include "OTASingleDlg.h"

#include "CMeasOTASingle.h"
#include "CMessageBoxes.h"
#include "CStyleSheetRepository.h"
#include "CWidgetNumeric3Ch.h"
#include "CZeroLamp.h"
#include "PowerVoltage.h"
#include "SingleSensorResources.h"
#include "Tracer.h"

#include <QGridLayout>

#include <cmath>

const char* const OTASingleDlg::_FEED_CONTAVPCH1_ = "OTA Single:Antenna 1:W";
const char* const OTASingleDlg::_FEED_CONTAVPCH2_ = "OTA Single:Antenna 2:W";
const char* const OTASingleDlg::_FEED_CONTAVPCH3_ = "OTA Single:Antenna 3:W";
const char* const OTASingleDlg::_FEED_CONTAVAVERCNT_ = "OTA Single:Average:1";

namespace {

constexpr int s_iPollMs = 20;
const char* const s_pszFreqSignal = "rffreq_changed(double)";

} // namespace

OTASingleDlg::OTASingleDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags),
      m_pSettingsWidget(nullptr),
      m_pReadout(nullptr),
      m_pMeas(nullptr),
      m_pZeroLamp(nullptr),
      m_dAnt1(0.001),
      m_dAnt2(0.001),
      m_dAnt3(0.001),
      m_lCount(1),
      m_dAperture(0.01),
      m_dMeasTime(0.0),
      m_bLevelWarning(false),
      m_bFastMode(true),
      m_iUnit(CPowerValue::UNIT_DBM),
      m_pMainDlg(pParent)
{
    initSingleSensorResources();
    Ui_win_contav_3ch::setupUi(this);
    const int aiUnits[] = {CPowerValue::UNIT_W, CPowerValue::UNIT_DBM, CPowerValue::UNIT_DBW, CPowerValue::UNIT_V,
                           CPowerValue::UNIT_DBUV};
    for (int i = 0; i < cb_unit->count(); ++i)
        cb_unit->setItemData(i, aiUnits[i]);

    m_pSettingsWidget = new QWidget(this);
    m_pSettingsWidget->setWindowFlags(Qt::Widget);
    Ui_win_contav_settings_3ch::setupUi(m_pSettingsWidget);
    m_pSettingsWidget->layout()->setAlignment(Qt::AlignTop);
    m_pSettingsWidget->hide();
    for (QCheckBox* pTx : {cb_tx1, cb_tx2, cb_tx3})
        pTx->hide();
    for (QToolButton* pToggle : {tb_averaging, tb_other, tb_channels})
        pToggle->setProperty("expanding", true);
    l_zero->setEnabled(false);
    pb_zero->setEnabled(false);
    m_pZeroLamp = new CZeroLamp(l_zero);

    auto* pLayout = new QGridLayout(w_numeric);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pReadout = new CWidgetNumeric3Ch(w_numeric);
    pLayout->addWidget(m_pReadout, 0, 0);

    le_win->setModeTime(1e-6, 0.1, 0.001, 3);
    le_dutycycle->setModePercent(0.001, 99.999, 10.0, 2);
    le_dutycycle->setMaxPrecision(3);
    initAvCntComboBox();

    m_pMeas = new CMeasOTASingle(this, &m_cDevice);
    connectControls();

    m_pMeas->SetFastMode(m_bFastMode);
    cb_unit->setCurrentIndex(cb_unit->findData(m_iUnit));

    InitValues();
    m_pReadout->SetLevelWarning(false);
}

OTASingleDlg::~OTASingleDlg()
{
    m_cTimer.stop();
    delete m_pMeas;
    m_pMeas = nullptr;
}

void OTASingleDlg::connectControls()
{
    connect(m_pMeas, &QThread::started, this, &OTASingleDlg::meas_started);
    connect(m_pMeas, &QThread::finished, this, &OTASingleDlg::meas_finished);
    connect(m_pMeas, &CMeasOTASingle::meas_error, this, &OTASingleDlg::meas_error);
    connect(m_pMeas, &CMeasOTASingle::meas_error, m_pZeroLamp, &CZeroLamp::zeroComplete);
    connect(m_pMeas, &CMeasOTASingle::range_changed, this, &OTASingleDlg::meas_range_changed);
    connect(m_pMeas, &CMeasOTASingle::zero_begin, m_pZeroLamp, &CZeroLamp::zeroBegin);
    connect(m_pMeas, &CMeasOTASingle::zero_end, m_pZeroLamp, &CZeroLamp::zeroComplete);
    connect(m_pMeas, &CMeasOTASingle::zero_error, m_pZeroLamp, &CZeroLamp::zeroError);
    connect(pb_zero, &QToolButton::clicked, this, &OTASingleDlg::gui_zero);
    connect(cb_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OTASingleDlg::gui_set_unit);
    connect(&m_cTimer, &QTimer::timeout, this, &OTASingleDlg::meas_hasdata);

    const auto changed = [this]() { gui_settings_changed(); };
    connect(cb_filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(cb_avcnt, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(le_dutycycle, &QtNumericEdit::valueUpdated, this, changed);
    connect(le_win, &QtNumericEdit::valueUpdated, this, changed);
    for (QCheckBox* pBox : {cb_dutycycle, cb_winmanual, cb_smoothing, cb_ant1, cb_ant2, cb_ant3, cb_tx1, cb_tx2, cb_tx3})
        connect(pBox, &QCheckBox::clicked, this, changed);
    connect(tb_averaging, &QToolButton::clicked, this, &OTASingleDlg::gui_show_averaging);
    connect(tb_other, &QToolButton::clicked, this, &OTASingleDlg::gui_show_other);
    connect(tb_channels, &QToolButton::clicked, this, &OTASingleDlg::gui_show_channels);

    if (m_pMainDlg && m_pMainDlg->metaObject()->indexOfSignal(s_pszFreqSignal) >= 0)
        connect(m_pMainDlg, SIGNAL(rffreq_changed(double)), this, SLOT(setFreqGHz(double)), Qt::UniqueConnection);
}

bool OTASingleDlg::isRunning()
{
    return m_pMeas->isRunning();
}

bool OTASingleDlg::isEnabled()
{
    return m_cDevice.IsSimulation() || m_cDevice.GetOTASingleEnabled();
}

QString OTASingleDlg::getMyName()
{
    return QStringLiteral("OTA Single");
}

QWidget* OTASingleDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

QPixmap OTASingleDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_ota.png"));
}

bool OTASingleDlg::hasSettings()
{
    return true;
}

void OTASingleDlg::req_datasink_channels()
{
    for (const char* pszFeed : {_FEED_CONTAVPCH1_, _FEED_CONTAVPCH2_, _FEED_CONTAVPCH3_, _FEED_CONTAVAVERCNT_})
        emit datasink_configure(QLatin1String(pszFeed));
}

void OTASingleDlg::start()
{
    if (m_pMeas->isRunning())
        return;
    gui_settings_changed();
    m_cRefresh.reset();
    m_cTimer.setInterval(s_iPollMs);
    m_cTimer.start();
    // A stop right after this start must not be lost.
    m_pMeas->clearRequests();
    m_pMeas->start();
    pb_zero->setEnabled(true);
}

void OTASingleDlg::stop()
{
    if (!m_pMeas->isRunning())
        return;
    m_pMeas->stop();
    pb_zero->setEnabled(false);
}

void OTASingleDlg::wait_for_stop_and_terminate(int iMSec)
{
    if (!m_pMeas->waitOrTerminate(iMSec))
        CMessageBoxes::warning(this, tr("Error"), tr("OTA Single measurement was forced to terminate."));
}

void OTASingleDlg::meas_started()
{
    const QString sText = tr("OTA Single measurement started.");
    emit send_message(sText);
    Tracer::Info(sText);
    emit datasink_init();
    emit started();
}

void OTASingleDlg::meas_finished()
{
    // Results still queued stay there until the next run empties the queue.
    m_cTimer.stop();
    const QString sText = tr("OTA Single measurement stopped.");
    emit send_message(sText);
    Tracer::Info(sText);
    m_pReadout->SetHold(true);
    meas_update();
    emit stopped();
}

void OTASingleDlg::meas_hasdata()
{
    CDeviceZrmZ::ContData3Ch cData;
    int iCount = 0;
    while (m_pMeas->getData(cData, m_dMeasTime, iCount)) {
        const bool bRefresh = m_cRefresh.pass(m_dMeasTime);
        takeResult(cData);
        if (bRefresh) {
            m_pReadout->SetHold(false);
            meas_update();
        }
        sendFeeds();
    }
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
        if (!std::isnan(adPower[i]) && (m_cConfig.iChannelMask & (1 << i)) != 0)
            emit datasink_send_data(QLatin1String(apszFeeds[i]), adPower[i], m_dMeasTime);
    }
    emit datasink_send_data(QLatin1String(_FEED_CONTAVAVERCNT_), double(m_lCount), m_dMeasTime);
}

void OTASingleDlg::meas_update()
{
    m_cSound.update(m_bLevelWarning);
    m_pReadout->SetLevelWarning(m_bLevelWarning);
    m_pReadout->SetChEnable(quint8(m_cConfig.iChannelMask & 0xFF));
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
    m_dAnt1 = m_dAnt2 = m_dAnt3 = 0.001;
    m_lCount = 1;
    m_dAperture = 0.01;
    m_bLevelWarning = false;
    m_cSound.reset();
    m_pReadout->SetHold(false);
    meas_update();
}

void OTASingleDlg::meas_error()
{
    QString sError;
    m_pMeas->getError(sError);
    Tracer::Error(sError);
    emit showLog();
}

void OTASingleDlg::meas_range_changed(double dMin, double dMax)
{
    Tracer::Info(getMyName() + tr(" using new power range [%1 dBm ... %2 dBm]").arg(dMin).arg(dMax));
    m_pReadout->setMinLevel(std::pow(10.0, (dMin - 30.0) / 10.0));
}

void OTASingleDlg::gui_set_unit(int)
{
    m_iUnit = cb_unit->currentData().toInt();
    meas_update();
}

bool OTASingleDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (m_pMeas->isRunning())
        return Tracer::Error(tr("Sensor change not allowed because measurement is running."));
    Tracer::Debug(getMyName() + QStringLiteral(" using ")
                  + (sHost.isEmpty() ? sType + QLatin1Char(' ') + sSerial : sHost));
    if (sType.isEmpty() || sSerial.isEmpty())
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor settings."));
    if (!m_cDevice.SetSensorType(sType))
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor type."));
    m_cDevice.SetSensorSerial(sSerial);
    m_cDevice.setHostName(sHost);

    meas_range_changed(m_cDevice.getCacheMinLevel() + m_dOffset, m_cDevice.getCacheMaxLevel() + m_dOffset);
    m_pReadout->SetLevelWarning(false);
    m_pReadout->SetSimulation(!m_cDevice.IsDeviceSupported());
    InitValues();

    le_win->setMinVal(m_cDevice.GetContAvMinAperT());
    le_win->setMaxVal(m_cDevice.GetContAvMaxAperT());
    initAvCntComboBox();
    m_pReadout->setToolTip(sType + QLatin1Char(' ') + sSerial);
    return true;
}

void OTASingleDlg::sensor_info_receive(QString sKey, QString sValue)
{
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

void OTASingleDlg::setMTimo(int iTimo)
{
    m_cDevice.SetDefaultMeasTimeout(iTimo / 1000.0);
}

void OTASingleDlg::setFreqGHz(double dFreq)
{
    if (dFreq < m_cDevice.getCacheMinFreq()) {
        dFreq = m_cDevice.getCacheMinFreq();
        emit send_message(tr("Correction frequency limit reached. Using minimum value."));
    }
    if (dFreq > m_cDevice.getCacheMaxFreq()) {
        dFreq = m_cDevice.getCacheMaxFreq();
        emit send_message(tr("Correction frequency limit reached. Using maximum value."));
    }
    if (m_pMainDlg && m_pMeas->isRunning())
        QMetaObject::invokeMethod(m_pMainDlg, "updateGeneralFrequency", Qt::DirectConnection, Q_ARG(double, dFreq));
    m_dFreq = dFreq;
}

void OTASingleDlg::gui_zero()
{
    if (m_pMeas->isRunning())
        m_pMeas->zero();
}
