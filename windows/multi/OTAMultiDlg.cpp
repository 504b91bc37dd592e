#include "OTAMultiDlg.h"

#include "CMeasOTAMulti.h"
#include "CMeasZeroMulti.h"
#include "CStyleSheetRepository.h"
#include "MultiDlg.h"
#include "MultiResources.h"
#include "MultiWindowShared.h"
#include "Tracer.h"

#include <limits>

namespace {

constexpr int s_iChannels = 4;
constexpr int s_iMathChannels = 4;
constexpr int s_iAvCntExponent = 10;
constexpr double s_dNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

OTAMultiDlg::OTAMultiDlg(QWidget* pParent, Qt::WindowFlags eFlags) : BaseDlg(pParent, eFlags)
{
    initMultiResources();
    Ui_win_otamulticontav::setupUi(this);
    m_pSettingsWidget = new QWidget(this);
    m_pSettingsWidget->setWindowFlags(Qt::Widget);
    Ui_win_otamulticontav_settings::setupUi(m_pSettingsWidget);
    m_pSettingsWidget->hide();
    m_cSensorList = CMultiSensorList(cb_sensor);

    m_pReadout = new CWidgetOTAMulti(this);
    MultiWindowShared::buildDisplay(this, m_pReadout, QStringLiteral("otamultinumeric"));
    MultiWindowShared::setNumericModes(le_dutycycle, le_foffset, le_offset, le_win);

    m_vecMath.fill(tOTAMath(), s_iMathChannels);
    for (int i = 0; i < s_iChannels; ++i)
        m_vecDevices << new CDeviceVisa;
    CWidgetOTAMulti::COTAMeasData cTile;
    cTile.sType = m_vecDevices[0]->GetSensorType();
    cTile.sSerial = m_vecDevices[0]->GetSensorSerial();
    m_vecTiles.fill(cTile, s_iChannels + s_iMathChannels);
    tOTASensorChannel cChannel;
    cChannel.dAperMin = m_vecDevices[0]->GetContAvMinAperT();
    cChannel.dAperMax = m_vecDevices[0]->GetContAvMaxAperT();
    cChannel.dFreqMin = m_vecDevices[0]->getCacheMinFreq();
    cChannel.dFreqMax = m_vecDevices[0]->getCacheMaxFreq();
    m_vecChannels.fill(cChannel, s_iChannels);

    m_pMeas = new CMeasOTAMulti(this, m_vecDevices);
    slot_clearSensorList();
    SetupMaxSensors(2);
    gui_update_settings();
    connect(pb_down, &QToolButton::clicked, this, &OTAMultiDlg::gui_prev_sensor);
    connect(pb_up, &QToolButton::clicked, this, &OTAMultiDlg::gui_next_sensor);
    connect(pb_mdown, &QToolButton::clicked, this, &OTAMultiDlg::gui_prev_math);
    connect(pb_mup, &QToolButton::clicked, this, &OTAMultiDlg::gui_next_math);
    gui_math_changed();
}

OTAMultiDlg::~OTAMultiDlg()
{
    m_pMeas->stop();
    m_pMeas->wait();
    delete m_pMeas;
    delete m_pZero;
    qDeleteAll(m_vecDevices);
    m_vecDevices.clear();
}

int OTAMultiDlg::findSensorItem(const QString& sType, const QString& sSerial, const QString& sHost)
{
    return m_cSensorList.find(sType, sSerial, sHost);
}

QString OTAMultiDlg::GetSensorAlias(const QString& sType, const QString& sSerial, const QString& sHost)
{
    return m_cSensorList.alias(sType, sSerial, sHost);
}

void OTAMultiDlg::resetAllAssignments()
{
    m_cSensorList.resetMarks();
}

void OTAMultiDlg::updateChannel(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel)
{
    m_cSensorList.mark(sType, sSerial, sHost, iChannel);
}

void OTAMultiDlg::SetupMaxSensors(int iMax)
{
    Q_UNUSED(iMax);
    const bool bConnected = m_bConnected;
    if (bConnected)
        gui_setup_connections(false);
    cb_chan_a->clear();
    cb_chan_b->clear();
    cb_chan_a->addItem(QStringLiteral("Off"));
    for (int k = 1; k <= s_iChannels; ++k) {
        const QStringList cAntennas = {tr("Ch %1 Ant 1").arg(k), tr("Ch %1 Ant 2").arg(k), tr("Ch %1 Ant 3").arg(k)};
        cb_chan_a->addItems(cAntennas);
        cb_chan_b->addItems(cAntennas);
    }
    if (bConnected)
        gui_setup_connections(true);
    m_iMaxSensors = s_iChannels;
    if (m_iCurChannel >= m_iMaxSensors) {
        m_iCurChannel = 0;
        gui_update_settings();
    }
}

OTAMultiDlg::tOTASensorChannel* OTAMultiDlg::getCurrentChannel()
{
    if (m_iMaxSensors < 1 || m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)
        return nullptr;
    return &m_vecChannels[m_iCurChannel];
}

void OTAMultiDlg::gui_setup_connections(bool bEnable)
{
    if (bEnable == m_bConnected)
        return;
    m_bConnected = bEnable;
    const auto fIndex = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (bEnable) {
        for (QtNumericEdit* pEdit : {le_offset, le_foffset, le_dutycycle, le_win})
            connect(pEdit, &QtNumericEdit::valueUpdated, this, &OTAMultiDlg::gui_read_settings);
        for (QComboBox* pBox : {cb_filter, cb_avcnt})
            connect(pBox, fIndex, this, &OTAMultiDlg::gui_read_settings);
        for (QCheckBox* pBox : {cb_dutycycle, cb_winmanual, cb_ant1, cb_ant2, cb_ant3})
            connect(pBox, &QCheckBox::clicked, this, &OTAMultiDlg::gui_read_settings);
        for (QLineEdit* pEdit : {le_alias1, le_alias2, le_alias3})
            connect(pEdit, &QLineEdit::editingFinished, this, &OTAMultiDlg::gui_read_settings);
        connect(cb_sensor, fIndex, this, &OTAMultiDlg::gui_sensor_changed);
        for (QComboBox* pBox : {cb_chan_a, cb_chan_b, cb_math})
            connect(pBox, fIndex, this, &OTAMultiDlg::gui_math_changed);
    } else {
        for (QObject* pControl :
             std::initializer_list<QObject*>{le_offset, le_foffset, le_dutycycle, le_win, cb_filter, cb_avcnt,
                                             cb_dutycycle, cb_winmanual, cb_ant1, cb_ant2, cb_ant3, le_alias1,
                                             le_alias2, le_alias3, cb_sensor, cb_chan_a, cb_chan_b, cb_math})
            disconnect(pControl, nullptr, this, nullptr);
    }
}

void OTAMultiDlg::slot_clearSensorList()
{
    m_cSensorList.clear();
}

void OTAMultiDlg::slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState)
{
    if (MultiWindowShared::isOverTheAir(sType, sSerial))
        m_cSensorList.add(sType, sSerial, sHost, sAlias, bState);
}

void OTAMultiDlg::slot_scan_finished()
{
    gui_validate_sensors();
}

void OTAMultiDlg::slot_updateAlias(QString sType, QString sSerial, QString sHost, QString sAlias)
{
    m_cSensorList.updateAlias(sType, sSerial, sHost, sAlias);
    gui_update_settings();
}

void OTAMultiDlg::gui_validate_sensors()
{
    MultiWindowShared::validateChannels(
        m_vecChannels, m_vecDevices, m_cSensorList,
        {QStringLiteral("OTA multi channel: Adding sensor '%1' to list."),
         QStringLiteral("OTA sensor '%1' is reused. Turning channel %2 off.")},
        [this](const QString& sType, const QString& sSerial, const QString& sHost) {
            slot_addSensor(sType, sSerial, sHost, QString(), false);
        });
    gui_update_settings();
}

void OTAMultiDlg::gui_sensor_changed()
{
    tOTASensorChannel* pChannel = getCurrentChannel();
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

void OTAMultiDlg::gui_prev_sensor()
{
    m_iCurChannel = MultiWindowShared::stepped(m_iCurChannel, m_iMaxSensors, -1);
    gui_update_settings();
}

void OTAMultiDlg::gui_next_sensor()
{
    m_iCurChannel = MultiWindowShared::stepped(m_iCurChannel, m_iMaxSensors, 1);
    gui_update_settings();
}

void OTAMultiDlg::gui_prev_math()
{
    m_iCurMath = MultiWindowShared::stepped(m_iCurMath, s_iMathChannels, -1);
    gui_update_settings();
}

void OTAMultiDlg::gui_next_math()
{
    m_iCurMath = MultiWindowShared::stepped(m_iCurMath, s_iMathChannels, 1);
    gui_update_settings();
}

void OTAMultiDlg::gui_math_changed()
{
    const int m = m_iCurMath;
    const int n = m_iMaxSensors;
    if (m < 0 || m >= s_iMathChannels)
        return;
    tOTAMath& cMath = m_vecMath[m];
    const int a = cb_chan_a->currentIndex();
    const int b = cb_chan_b->currentIndex();
    cMath.iSensA = a <= 0 ? 0 : (a - 1) / 3 + 1;
    cMath.iAntA = a <= 0 ? 0 : (a - 1) % 3;
    cMath.iSensB = b / 3;
    cMath.iAntB = b % 3;
    cMath.iOp = cb_math->currentIndex();
    cb_chan_b->setVisible(cMath.iSensA != 0);
    cb_math->setVisible(cMath.iSensA != 0);
    const bool bValid = cMath.iSensA >= 1 && cMath.iSensA <= n && cMath.iSensB >= 0 && cMath.iSensB < n
                        && m_vecChannels[cMath.iSensA - 1].bInUse && m_vecChannels[cMath.iSensB].bInUse;
    CWidgetOTAMulti::COTAMeasData cTile = m_vecTiles[n + m];
    cTile.bShow = cMath.iSensA != 0;
    cTile.bAvailable = bValid;
    cTile.bZeroError = false;
    cTile.bZeroing = false;
    for (double& dValue : cTile.dAntValue)
        dValue = s_dNoValue;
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

void OTAMultiDlg::initAvCntComboBox()
{
    const int iSelected = cb_avcnt->currentIndex();
    cb_avcnt->clear();
    for (int k = 0; k <= s_iAvCntExponent; ++k)
        cb_avcnt->addItem(QString::number(1 << k));
    if (iSelected >= 0)
        cb_avcnt->setCurrentIndex(qMin(iSelected, cb_avcnt->count() - 1));
}

void OTAMultiDlg::gui_update_settings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_iCurMath < 0 || m_iCurMath >= s_iMathChannels)
        return;
    const tOTASensorChannel& cRecord = m_vecChannels[m_iCurChannel];
    const bool bUse = cRecord.bInUse;
    gui_setup_connections(false);
    l_sensor->setText(tr("Ch %1").arg(m_iCurChannel + 1));
    l_math->setText(tr("M %1").arg(m_iCurMath + 1));
    const int iEntry = m_cSensorList.find(cRecord.sType, cRecord.sSerial, cRecord.sHost);
    if (iEntry >= 0)
        cb_sensor->setCurrentIndex(iEntry);
    QCheckBox* apAnt[3] = {cb_ant1, cb_ant2, cb_ant3};
    QLineEdit* apAlias[3] = {le_alias1, le_alias2, le_alias3};
    for (int k = 0; k < 3; ++k) {
        apAnt[k]->setChecked((cRecord.iAntMask >> k) & 1);
        apAlias[k]->setText(cRecord.sAntAlias[k]);
    }
    le_offset->setVal(cRecord.dOffset);
    le_offset->setEnabled(bUse);
    le_foffset->setMinVal(cRecord.dFreqMin);
    le_foffset->setMaxVal(cRecord.dFreqMax);
    le_foffset->setVal(cRecord.dFreq);
    le_foffset->setEnabled(bUse);
    cb_filter->setCurrentIndex(cRecord.iAvMode);
    cb_filter->setEnabled(bUse);
    initAvCntComboBox();
    const int iLargest = cb_avcnt->itemText(cb_avcnt->count() - 1).toInt();
    cb_avcnt->setCurrentIndex(cb_avcnt->findText(QString::number(qMin(cRecord.iAvCnt, iLargest)),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    cb_avcnt->setEnabled(cRecord.iAvMode != 0 && bUse);
    const bool bClamp = cRecord.iAvCnt > iLargest;
    cb_dutycycle->setChecked(cRecord.bDutyCycle);
    cb_dutycycle->setEnabled(bUse);
    le_dutycycle->setVal(cRecord.dDutyCycle);
    le_dutycycle->setEnabled(cRecord.bDutyCycle && bUse);
    cb_winmanual->setChecked(cRecord.bManualAper);
    cb_winmanual->setEnabled(bUse);
    le_win->setMinVal(cRecord.dAperMin);
    le_win->setMaxVal(cRecord.dAperMax);
    le_win->setVal(cRecord.dAperture);
    le_win->setEnabled(cRecord.bManualAper && bUse);
    const tOTAMath& cMath = m_vecMath[m_iCurMath];
    cb_chan_a->setCurrentIndex(cMath.iSensA == 0 ? 0 : 3 * cMath.iSensA - 2 + cMath.iAntA);
    cb_chan_b->setCurrentIndex(3 * cMath.iSensB + cMath.iAntB);
    cb_math->setCurrentIndex(cMath.iOp);
    cb_chan_b->setVisible(cMath.iSensA != 0);
    cb_math->setVisible(cMath.iSensA != 0);
    gui_setup_connections(true);

    for (int i = 0; i < m_iMaxSensors; ++i) {
        CWidgetOTAMulti::COTAMeasData& cTile = m_vecTiles[i];
        cTile.sName = QString::number(i + 1);
        cTile.sType = m_vecDevices[i]->GetSensorType();
        cTile.sSerial = m_vecDevices[i]->GetSensorSerial();
        cTile.sAlias = GetSensorAlias(cTile.sType, cTile.sSerial, cTile.sHost);
        cTile.iAvCount = m_vecChannels[i].iAvCnt;
        cTile.dAperture = m_vecChannels[i].dAperture;
        cTile.bShow = m_vecChannels[i].bInUse;
        cTile.bAvailable = m_vecChannels[i].bValid;
        for (double& dValue : cTile.dAntValue)
            dValue = s_dNoValue;
        cTile.bZeroing = false;
        cTile.bZeroError = false;
    }
    m_pReadout->SetMeasData(m_vecTiles);
    m_pReadout->update();
    if (bClamp)
        gui_read_settings();
}

void OTAMultiDlg::gui_read_settings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)
        return;
    for (tOTASensorChannel& cRecord : m_vecChannels) {
        cRecord.dOffset = le_offset->getDoubleValue();
        cRecord.dFreq = le_foffset->getDoubleValue();
        cRecord.iAvMode = cb_filter->currentIndex();
        cRecord.iAvCnt = MultiWindowShared::shownCount(cb_avcnt->currentText());
        cRecord.bDutyCycle = cb_dutycycle->isChecked();
        cRecord.dDutyCycle = le_dutycycle->getDoubleValue();
        cRecord.bManualAper = cb_winmanual->isChecked();
        cRecord.dAperture = le_win->getDoubleValue();
        cRecord.bSPara = false;
        cRecord.iSParaProfile = 0;
    }
    tOTASensorChannel& cCurrent = m_vecChannels[m_iCurChannel];
    cCurrent.iAntMask = quint8((cb_ant1->isChecked() ? 1 : 0) | (cb_ant2->isChecked() ? 2 : 0)
                               | (cb_ant3->isChecked() ? 4 : 0));
    cCurrent.sAntAlias[0] = le_alias1->text();
    cCurrent.sAntAlias[1] = le_alias2->text();
    cCurrent.sAntAlias[2] = le_alias3->text();
    gui_update_settings();
    gui_transfer_settings();
}

void OTAMultiDlg::gui_transfer_settings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_pMeas == nullptr)
        return;
    if (!m_pMeas->isRunning()
        && !MultiWindowShared::giveIdentities(m_vecChannels, m_vecDevices,
                                              QStringLiteral("OTA Multi Channel measurement")))
        return;
    QVector<CDeviceZrmZ::ContConfig> cConfig;
    for (int i = 0; i < m_iMaxSensors; ++i) {
        cConfig << MultiWindowShared::channelConfig(m_vecChannels[i], *m_vecDevices[i]);
        if (cConfig.last().bEnabled)
            cConfig.last().iChannelMask = m_vecChannels[i].iAntMask;
    }
    m_pMeas->SetupMulti(cConfig);
}

bool OTAMultiDlg::isRunning()
{
    return m_pMeas->isRunning();
}

bool OTAMultiDlg::isEnabled()
{
    return true;
}

QString OTAMultiDlg::getMyName()
{
    return QStringLiteral("OTA Multi Sensor");
}

QWidget* OTAMultiDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

QPixmap OTAMultiDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_otamulti.png"));
}

bool OTAMultiDlg::hasSettings() { return true; }
bool OTAMultiDlg::hasMenuEntry() { return true; }
bool OTAMultiDlg::hasToolbarButton() { return true; }
bool OTAMultiDlg::canSaveData() { return false; }
bool OTAMultiDlg::canPrint() { return true; }
bool OTAMultiDlg::canCopyToClipboard() { return true; }
bool OTAMultiDlg::canSaveToFile() { return true; }
bool OTAMultiDlg::isMeasurementWindow() { return true; }
bool OTAMultiDlg::isDataSink() { return false; }
bool OTAMultiDlg::dimGeneralSettings() { return true; }

void OTAMultiDlg::setDisableLCD(bool bDisable)
{
    setStyleSheet(CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame "), bDisable));
}

void OTAMultiDlg::wait_for_stop_and_terminate(int iMSec)
{
    m_pMeas->stop();
    m_pMeas->wait(iMSec);
}
