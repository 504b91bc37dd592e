#include "MultiDlg.h"

#include "CClock.h"
#include "CFqxSettings.h"
#include "CMeasMulti.h"
#include "CMeasZeroMulti.h"
#include "CStyleSheetRepository.h"
#include "MultiResources.h"
#include "MultiWindowShared.h"
#include "SensorSelection.h"
#include "Tracer.h"

#include <cmath>
#include <limits>

namespace {

constexpr int s_iChannels = 16;
constexpr int s_iMathChannels = 4;
constexpr int s_iIdentifyMs = 5000;
constexpr double s_dNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

MultiDlg::MultiDlg(QWidget* pParent, Qt::WindowFlags eFlags) : BaseDlg(pParent, eFlags)
{
    initMultiResources();
    Ui_win_multicontav::setupUi(this);
    m_pSettingsWidget = new QWidget(this);
    m_pSettingsWidget->setWindowFlags(Qt::Widget);
    Ui_win_multicontav_settings::setupUi(m_pSettingsWidget);
    m_pSettingsWidget->hide();
    m_cSensorList = CMultiSensorList(cb_sensor);

    m_pReadout = new CWidgetMulti(this);
    MultiWindowShared::buildDisplay(this, m_pReadout, QStringLiteral("multinumeric"));
    MultiWindowShared::setNumericModes(le_dutycycle, le_foffset, le_offset, le_win);

    for (int i = 0; i < s_iChannels; ++i)
        m_vecDevices << new CDeviceVisa;
    CWidgetMulti::tMeasData cTile;
    cTile.dValue = s_dNoValue;
    cTile.sUnit = QStringLiteral("dBm");
    cTile.sName = QStringLiteral("Off");
    cTile.sType = m_vecDevices[0]->GetSensorType();
    cTile.sSerial = m_vecDevices[0]->GetSensorSerial();
    m_vecTiles.fill(cTile, s_iChannels + s_iMathChannels);
    tSensorChannel cChannel;
    cChannel.dAperMin = m_vecDevices[0]->GetContAvMinAperT();
    cChannel.dAperMax = m_vecDevices[0]->GetContAvMaxAperT();
    cChannel.dFreqMin = m_vecDevices[0]->getCacheMinFreq();
    cChannel.dFreqMax = m_vecDevices[0]->getCacheMaxFreq();
    m_vecChannels.fill(cChannel, s_iChannels);

    m_pMeas = new CMeasMulti(this, m_vecDevices);
    slot_clearSensorList();
    SetupMaxSensors(s_iChannels);
    gui_update_settings();
    connect(pb_down, &QToolButton::clicked, this, &MultiDlg::gui_prev_sensor);
    connect(pb_up, &QToolButton::clicked, this, &MultiDlg::gui_next_sensor);
    connect(pb_mdown, &QToolButton::clicked, this, &MultiDlg::gui_prev_math);
    connect(pb_mup, &QToolButton::clicked, this, &MultiDlg::gui_next_math);
    gui_view_changed(0);
    connect(pb_ident, &QToolButton::clicked, this, &MultiDlg::gui_ident_this);
}

MultiDlg::~MultiDlg()
{
    m_pMeas->stop();
    m_pMeas->wait();
    delete m_pMeas;
    delete m_pZero;
    qDeleteAll(m_vecDevices);
    m_vecDevices.clear();
}

QString MultiDlg::getSensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                                         const QString& sAlias)
{
    return sensorSelectionName(sType, sSerial, sHost, sAlias);
}

int MultiDlg::findSensorItem(const QString& sType, const QString& sSerial, const QString& sHost)
{
    return m_cSensorList.find(sType, sSerial, sHost);
}

QString MultiDlg::GetSensorAlias(const QString& sType, const QString& sSerial, const QString& sHost)
{
    return m_cSensorList.alias(sType, sSerial, sHost);
}

void MultiDlg::resetAllAssignments()
{
    m_cSensorList.resetMarks();
}

void MultiDlg::updateChannel(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel)
{
    m_cSensorList.mark(sType, sSerial, sHost, iChannel);
}

void MultiDlg::SetupMaxSensors(int iMax)
{
    Q_UNUSED(iMax);
    const bool bConnected = m_bConnected;
    if (bConnected)
        gui_setup_connections(false);
    cb_chan_a->clear();
    cb_chan_b->clear();
    cb_chan_a->addItem(QStringLiteral("OFF"));
    for (int k = 1; k <= s_iChannels; ++k) {
        cb_chan_a->addItem(tr("Ch %1").arg(k));
        cb_chan_b->addItem(tr("Ch %1").arg(k));
    }
    if (bConnected)
        gui_setup_connections(true);
    m_iMaxSensors = s_iChannels;
    if (m_iCurChannel >= m_iMaxSensors) {
        m_iCurChannel = 0;
        gui_update_settings();
    }
}

MultiDlg::tSensorChannel* MultiDlg::getCurrentChannel()
{
    if (m_iMaxSensors < 1 || m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)
        return nullptr;
    return &m_vecChannels[m_iCurChannel];
}

void MultiDlg::gui_setup_connections(bool bEnable)
{
    if (bEnable == m_bConnected)
        return;
    m_bConnected = bEnable;
    const auto fDouble = QOverload<double>::of(&MultiDlg::gui_read_settings);
    const auto fInt = QOverload<int>::of(&MultiDlg::gui_read_settings);
    const auto fBool = QOverload<bool>::of(&MultiDlg::gui_read_settings);
    const auto fIndex = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (bEnable) {
        for (QtNumericEdit* pEdit : {le_offset, le_foffset, le_dutycycle, le_win})
            connect(pEdit, &QtNumericEdit::valueUpdated, this, fDouble);
        for (QComboBox* pBox : {cb_filter, cb_avcnt, cb_spprofile})
            connect(pBox, fIndex, this, fInt);
        for (QCheckBox* pBox : {cb_dutycycle, cb_spara, cb_winmanual})
            connect(pBox, &QCheckBox::clicked, this, fBool);
        connect(cb_sensor, fIndex, this, &MultiDlg::gui_sensor_changed);
        for (QComboBox* pBox : {cb_chan_a, cb_chan_b, cb_math})
            connect(pBox, fIndex, this, &MultiDlg::gui_view_changed);
    } else {
        for (QObject* pControl : std::initializer_list<QObject*>{le_offset, le_foffset, le_dutycycle, le_win, cb_filter,
                                                                 cb_avcnt, cb_spprofile, cb_dutycycle, cb_spara,
                                                                 cb_winmanual, cb_sensor, cb_chan_a, cb_chan_b, cb_math})
            disconnect(pControl, nullptr, this, nullptr);
    }
}

void MultiDlg::slot_clearSensorList()
{
    m_cSensorList.clear();
}

void MultiDlg::slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState)
{
    if (!MultiWindowShared::isOverTheAir(sType, sSerial))
        m_cSensorList.add(sType, sSerial, sHost, sAlias, bState);
}

void MultiDlg::slot_scan_finished()
{
    gui_validate_sensors();
}

void MultiDlg::slot_updateAlias(QString sType, QString sSerial, QString sHost, QString sAlias)
{
    m_cSensorList.updateAlias(sType, sSerial, sHost, sAlias);
    gui_update_settings();
}

void MultiDlg::gui_validate_sensors()
{
    MultiWindowShared::validateChannels(
        m_vecChannels, m_vecDevices, m_cSensorList,
        {QStringLiteral("Multi Channel: Adding sensor '%1' to list."),
         QStringLiteral("Sensor '%1' is reused. Turning channel %2 off.")},
        [this](const QString& sType, const QString& sSerial, const QString& sHost) {
            slot_addSensor(sType, sSerial, sHost, QString(), false);
        });
    gui_update_settings();
}

void MultiDlg::gui_sensor_changed()
{
    tSensorChannel* pChannel = getCurrentChannel();
    if (pChannel == nullptr)
        return;
    const int iIndex = cb_sensor->currentIndex();
    pChannel->sHost = cb_sensor->itemData(iIndex, CMultiSensorList::ROLE_HOST).toString();
    pChannel->sType = cb_sensor->itemData(iIndex, CMultiSensorList::ROLE_TYPE).toString();
    pChannel->sSerial = cb_sensor->itemData(iIndex, CMultiSensorList::ROLE_SERIAL).toString();
    Tracer::Debug(tr("Ch %1: %2 %3 Host:%4").arg(m_iCurChannel + 1).arg(pChannel->sType, pChannel->sSerial,
                                                                         pChannel->sHost));
    gui_validate_sensors();
}

void MultiDlg::gui_prev_sensor()
{
    m_iCurChannel = MultiWindowShared::stepped(m_iCurChannel, m_iMaxSensors, -1);
    gui_update_settings();
}

void MultiDlg::gui_next_sensor()
{
    m_iCurChannel = MultiWindowShared::stepped(m_iCurChannel, m_iMaxSensors, 1);
    gui_update_settings();
}

void MultiDlg::gui_prev_math()
{
    m_iCurMath = MultiWindowShared::stepped(m_iCurMath, s_iMathChannels, -1);
    gui_update_settings();
}

void MultiDlg::gui_next_math()
{
    m_iCurMath = MultiWindowShared::stepped(m_iCurMath, s_iMathChannels, 1);
    gui_update_settings();
}

void MultiDlg::gui_view_changed(int iIndex)
{
    Q_UNUSED(iIndex);
    const int m = m_iCurMath;
    const int n = m_iMaxSensors;
    if (m < 0 || m >= s_iMathChannels)
        return;
    const int iA = cb_chan_a->currentIndex();
    const int iB = cb_chan_b->currentIndex();
    m_iMathA[m] = iA;
    m_iMathB[m] = iB;
    m_iMathOp[m] = cb_math->currentIndex();
    cb_chan_b->setVisible(iA != 0);
    cb_math->setVisible(iA != 0);
    const bool bValid = iA >= 1 && iA <= n && iB >= 0 && iB < n && m_vecChannels[iA - 1].bInUse
                        && m_vecChannels[iB].bInUse;
    CWidgetMulti::tMeasData cTile = m_vecTiles[n + m];
    cTile.bShow = iA != 0;
    cTile.bAvailable = bValid;
    cTile.bZeroing = false;
    cTile.bZeroError = false;
    cTile.dValue = s_dNoValue;
    cTile.dLowLimit = 0.0;
    cTile.dFreq = 0.0;
    cTile.iAvCount = -1;
    cTile.dAperture = -1.0;
    cTile.sUnit.clear();
    cTile.sName = QStringLiteral("M %1").arg(m + 1);
    cTile.sType.clear();
    cTile.sSerial.clear();
    cTile.sAlias.clear();
    m_vecTiles[n + m] = cTile;
    m_pReadout->SetMeasData(m_vecTiles);
    m_pReadout->update();
}

void MultiDlg::initAvCntComboBox(CDeviceVisa& cDevice)
{
    const int iSelected = cb_avcnt->currentIndex();
    const int iExponent = cDevice.GetMaxAvCntCav();
    cb_avcnt->clear();
    if (iExponent < 0) {
        cb_avcnt->addItem(QString());
    } else {
        for (int k = 0; k <= iExponent; ++k)
            cb_avcnt->addItem(QString::number(1LL << k));
    }
    if (iSelected >= 0)
        cb_avcnt->setCurrentIndex(qMin(iSelected, cb_avcnt->count() - 1));
}

void MultiDlg::gui_update_settings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_iCurMath < 0 || m_iCurMath >= s_iMathChannels)
        return;
    const tSensorChannel& cRecord = m_vecChannels[m_iCurChannel];
    CDeviceVisa& cDevice = *m_vecDevices[m_iCurChannel];
    const bool bUse = cRecord.bInUse;
    bool bClamp = false;
    gui_setup_connections(false);
    l_sensor->setText(tr("Ch %1").arg(m_iCurChannel + 1));
    l_math->setText(tr("M %1").arg(m_iCurMath + 1));
    for (int i = 0; i < cb_sensor->count(); ++i) {
        const bool bMatch =
            cRecord.sHost.isEmpty()
                ? cb_sensor->itemData(i, CMultiSensorList::ROLE_TYPE).toString() == cRecord.sType
                      && cb_sensor->itemData(i, CMultiSensorList::ROLE_SERIAL).toString() == cRecord.sSerial
                : cb_sensor->itemData(i, CMultiSensorList::ROLE_HOST).toString() == cRecord.sHost;
        if (bMatch) {
            cb_sensor->setCurrentIndex(i);
            break;
        }
    }
    le_offset->setVal(cRecord.dOffset);
    le_offset->setEnabled(bUse);
    le_foffset->setMinVal(cRecord.dFreqMin);
    le_foffset->setMaxVal(cRecord.dFreqMax);
    le_foffset->setVal(cRecord.dFreq);
    le_foffset->setEnabled(bUse);
    const bool bFqx = cDevice.IsFreqSelective();
    if (bFqx) {
        cb_filter->setCurrentIndex(1);
        cb_filter->setEnabled(false);
    } else {
        cb_filter->setCurrentIndex(cRecord.iAvMode);
        cb_filter->setEnabled(bUse);
    }
    initAvCntComboBox(cDevice);
    const int iLargest = cb_avcnt->itemText(cb_avcnt->count() - 1).toInt();
    cb_avcnt->setCurrentIndex(cb_avcnt->findText(QString::number(qMin(cRecord.iAvCnt, iLargest)),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    cb_avcnt->setEnabled(cRecord.iAvMode != 0 && bUse);
    bClamp = cRecord.iAvCnt > iLargest;
    if (bFqx) {
        cb_dutycycle->setChecked(false);
        cb_dutycycle->setEnabled(false);
        le_dutycycle->setVal(0.0);
        le_dutycycle->setEnabled(false);
        cb_spara->setChecked(false);
        cb_spara->setEnabled(false);
        cb_spprofile->clear();
        cb_spprofile->setEnabled(false);
    } else {
        cb_dutycycle->setChecked(cRecord.bDutyCycle);
        cb_dutycycle->setEnabled(bUse);
        le_dutycycle->setVal(cRecord.dDutyCycle);
        le_dutycycle->setEnabled(cRecord.bDutyCycle && bUse);
        cb_spara->setChecked(cRecord.bSPara);
        cb_spara->setEnabled(bUse && cRecord.bSParaAvail);
        cb_spprofile->clear();
        cb_spprofile->addItems(cRecord.slSParaProfiles);
        cb_spprofile->setCurrentIndex(0);
        bool bFound = false;
        for (int i = 0; i < cb_spprofile->count() && !bFound; ++i) {
            if (MultiWindowShared::sParaSetNumber(cb_spprofile->itemText(i)) == cRecord.iSParaProfile) {
                cb_spprofile->setCurrentIndex(i);
                bFound = true;
            }
        }
        cb_spprofile->setEnabled(bUse && cRecord.bSParaAvail && cb_spprofile->count() > 0);
        bClamp = bClamp || (!bFound && cb_spprofile->count() > 0);
    }
    cb_winmanual->setChecked(cRecord.bManualAper);
    cb_winmanual->setEnabled(bUse);
    le_win->setMinVal(cRecord.dAperMin);
    le_win->setMaxVal(cRecord.dAperMax);
    le_win->setVal(cRecord.dAperture);
    le_win->setEnabled(cRecord.bManualAper && bUse);
    cb_chan_a->setCurrentIndex(m_iMathA[m_iCurMath]);
    cb_chan_b->setCurrentIndex(m_iMathB[m_iCurMath]);
    cb_math->setCurrentIndex(m_iMathOp[m_iCurMath]);
    cb_chan_b->setVisible(m_iMathA[m_iCurMath] != 0);
    cb_math->setVisible(m_iMathA[m_iCurMath] != 0);
    gui_setup_connections(true);

    for (int i = 0; i < m_iMaxSensors; ++i) {
        CWidgetMulti::tMeasData& cTile = m_vecTiles[i];
        cTile.sName = QString::number(i + 1);
        cTile.sType = m_vecDevices[i]->GetSensorType();
        cTile.sSerial = m_vecDevices[i]->GetSensorSerial();
        cTile.sAlias = GetSensorAlias(cTile.sType, cTile.sSerial, cTile.sHost);
        cTile.iAvCount = m_vecChannels[i].iAvCnt;
        cTile.dAperture = m_vecChannels[i].dAperture;
        cTile.bShow = m_vecChannels[i].bInUse;
        cTile.bAvailable = m_vecChannels[i].bValid;
        cTile.dValue = s_dNoValue;
        cTile.bZeroing = false;
        cTile.bZeroError = false;
    }
    m_pReadout->SetMeasData(m_vecTiles);
    m_pReadout->update();
    if (bClamp)
        gui_read_settings();
}

void MultiDlg::gui_read_settings(double dValue)
{
    Q_UNUSED(dValue);
    gui_read_settings();
}

void MultiDlg::gui_read_settings(int iValue)
{
    Q_UNUSED(iValue);
    gui_read_settings();
}

void MultiDlg::gui_read_settings(bool bValue)
{
    Q_UNUSED(bValue);
    gui_read_settings();
}

void MultiDlg::gui_read_settings()
{
    tSensorChannel* pChannel = getCurrentChannel();
    if (pChannel == nullptr)
        return;
    tSensorChannel cRecord = *pChannel;
    cRecord.dOffset = le_offset->getDoubleValue();
    cRecord.dFreq = le_foffset->getDoubleValue();
    cRecord.iAvMode = cb_filter->currentIndex();
    cRecord.iAvCnt = MultiWindowShared::shownCount(cb_avcnt->currentText());
    cRecord.bDutyCycle = cb_dutycycle->isChecked();
    cRecord.dDutyCycle = le_dutycycle->getDoubleValue();
    cRecord.bSPara = cb_spara->isChecked();
    cRecord.iSParaProfile = qMax(0, MultiWindowShared::sParaSetNumber(cb_spprofile->currentText()));
    cRecord.bManualAper = cb_winmanual->isChecked();
    cRecord.dAperture = le_win->getDoubleValue();
    *pChannel = cRecord;
    gui_update_settings();
    gui_transfer_settings(IDENT_NONE);
}

void MultiDlg::gui_transfer_settings(MultiDlg::E_IDENT_MODE eIdentify)
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_pMeas == nullptr)
        return;
    if (!m_pMeas->isRunning()
        && !MultiWindowShared::giveIdentities(m_vecChannels, m_vecDevices, QStringLiteral("Multi Channel Measurement")))
        return;
    QVector<CDeviceZrmZ::ContConfig> cConfig;
    for (int i = 0; i < m_iMaxSensors; ++i) {
        cConfig << MultiWindowShared::channelConfig(m_vecChannels[i], *m_vecDevices[i]);
        cConfig.last().bIdentify = cConfig.last().bEnabled && eIdentify == IDENT_ON && i == m_iCurChannel;
    }
    m_pMeas->SetupMulti(cConfig, m_pFqxSettings != nullptr ? *m_pFqxSettings : CFqxSettings(),
                        eIdentify != IDENT_NONE);
}

void MultiDlg::gui_ident_this()
{
    gui_transfer_settings(IDENT_ON);
    // Real time on the program clock's scale.
    QTimer::singleShot(int(std::ceil(s_iIdentifyMs * CClock::scale())), this, &MultiDlg::ident_off);
}

void MultiDlg::ident_this()
{
    gui_ident_this();
}

void MultiDlg::ident_off()
{
    gui_transfer_settings(IDENT_OFF);
}

bool MultiDlg::isRunning()
{
    return m_pMeas->isRunning();
}

bool MultiDlg::isEnabled()
{
    return true;
}

QString MultiDlg::getMyName()
{
    return QStringLiteral("Multi Channel");
}

QWidget* MultiDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

QPixmap MultiDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_multi.png"));
}

bool MultiDlg::hasSettings() { return true; }
bool MultiDlg::hasMenuEntry() { return true; }
bool MultiDlg::hasToolbarButton() { return true; }
bool MultiDlg::canSaveData() { return false; }
bool MultiDlg::canPrint() { return true; }
bool MultiDlg::canCopyToClipboard() { return true; }
bool MultiDlg::canSaveToFile() { return true; }
bool MultiDlg::isMeasurementWindow() { return true; }
bool MultiDlg::isDataSink() { return false; }
bool MultiDlg::dimGeneralSettings() { return true; }

void MultiDlg::setDisableLCD(bool bDisable)
{
    setStyleSheet(CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame "), bDisable));
}

void MultiDlg::wait_for_stop_and_terminate(int iMSec)
{
    m_pMeas->stop();
    m_pMeas->wait(iMSec);
}
