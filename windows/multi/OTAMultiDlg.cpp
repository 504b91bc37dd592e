/*
 * Runs a measurement window for four channels with three antenna values each, plus math tiles that
 * combine two antenna values. A change on the panel goes through takePanelSettings into the
 * channel records, back to the panel through gui_update_settings, and on to the worker through
 * gui_transfer_settings. Results come the other way: the poll timer calls meas_hasdata, which
 * fills the channel's tile, sends its values to the data sink and recomputes the math. Channel
 * tiles and math tiles share m_vecTiles, channels first. The panel's signals must be off whenever
 * code fills the controls, or the slots would write half-filled values into the records.
 */
#include "OTAMultiDlg.h"

#include "CMeasOTAMulti.h"
#include "MultiMath.h"
#include "MultiResources.h"
#include "MultiWindowShared.h"
#include "SettingsPanel.h"

#include <cmath>
#include <limits>

namespace {

constexpr int s_iChannels = 4;
// Counts run from 2^0 to 2^10 = 1024. initAvCntComboBox and countExponent both use it, so the list
// and the reported limit agree.
constexpr int s_iAvCntExponent = 10;

} // namespace

// %1 is the channel or math number counted from 1. req_datasink_channels announces the feeds and
// the measuring code sends under the same strings, so both sides must build the names alike.
const QString OTAMultiDlg::_FEED_MULTICHW1_ = QStringLiteral("OTA Multi:Ch %1 Ant 1:W");
const QString OTAMultiDlg::_FEED_MULTICHW2_ = QStringLiteral("OTA Multi:Ch %1 Ant 2:W");
const QString OTAMultiDlg::_FEED_MULTICHW3_ = QStringLiteral("OTA Multi:Ch %1 Ant 3:W");
const QString OTAMultiDlg::_FEED_MULTICHM_ = QStringLiteral("OTA Multi:Math %1:1");

OTAMultiDlg::OTAMultiDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CMultiWindowBase(pParent, eFlags, s_iChannels, true,
                       {{QStringLiteral("OTA multi channel: Adding sensor '%1' to list."),
                         QStringLiteral("OTA sensor '%1' is reused. Turning channel %2 off.")},
                        tr("Zeroing OTA sensor..."),
                        tr("Zeroing all OTA sensors..."),
                        QStringLiteral("Zeroing OTA..."),
                        tr("OTA zeroing complete."),
                        tr("OTA Multi-Channel Printout"),
                        QStringLiteral("yyMMdd-HHmmss"),
                        tr("OTA Multi Channel Measurement started."),
                        tr("OTA Multi Channel Measurement stopped."),
                        tr("OTA Multi measurement error. See log for details.")})
{
    initMultiResources();
    Ui_win_otamulticontav::setupUi(this);
    m_pSettingsWidget = newSettingsPanel<Ui_win_otamulticontav_settings>(this, *this);
    attachSensorList(cb_sensor);

    m_pReadout = new CWidgetOTAMulti(this);
    MultiWindowShared::buildDisplay(this, m_pReadout, QStringLiteral("otamultinumeric"));
    MultiWindowShared::setNumericModes(le_dutycycle, le_foffset, le_offset, le_win);

    // Must come before gui_update_settings, which reads the current math record.
    m_vecMath.fill(tOTAMath(), s_iMathChannels);

    m_pMeas = new CMeasOTAMulti(this, m_vecDevices);
    setWorker(m_pMeas);
    slot_clearSensorList();
    // Fills the antenna lists first, since gui_update_settings then selects entries in them by
    // index.
    SetupMaxSensors(2);
    gui_update_settings();
    connect(pb_down, &QToolButton::clicked, this, &OTAMultiDlg::gui_prev_sensor);
    connect(pb_up, &QToolButton::clicked, this, &OTAMultiDlg::gui_next_sensor);
    connect(pb_mdown, &QToolButton::clicked, this, &OTAMultiDlg::gui_prev_math);
    connect(pb_mup, &QToolButton::clicked, this, &OTAMultiDlg::gui_next_math);
    attachZeroButtons(pb_zerothis, pb_zeroall);
    connect(m_pMeas, &QThread::started, this, &OTAMultiDlg::meas_started);
    connect(m_pMeas, &QThread::finished, this, &OTAMultiDlg::meas_finished);
    connect(m_pMeas, &CMeasOTAMulti::meas_error, this, &OTAMultiDlg::meas_error);
    connect(&m_cPollTimer, &QTimer::timeout, this, &OTAMultiDlg::meas_hasdata);
    // gui_update_settings selects list entries with the signals off, so this slot has not run for
    // them; the call brings the current math tile in line with the lists.
    gui_math_changed();
}

// m_pMeas can be null here after wait_for_stop_and_terminate has cleared it; deleting null does
// nothing.
OTAMultiDlg::~OTAMultiDlg()
{
    // Its destructor ends its run, while the devices still exist.
    delete m_pMeas;
}

void OTAMultiDlg::SetupMaxSensors(int iMax)
{
    Q_UNUSED(iMax);
    // Clearing and refilling the lists changes their index, which would make gui_math_changed
    // overwrite the math record. The signals come back only if they were on before.
    const bool bConnected = m_bConnected;
    if (bConnected)
        gui_setup_connections(false);
    cb_chan_a->clear();
    cb_chan_b->clear();
    // List A has "Off" at index 0 and list B has no such entry, so the same antenna sits one index
    // higher in A. gui_math_changed and gui_update_settings rely on this and on three antennas in
    // a row per channel.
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

void OTAMultiDlg::gui_setup_connections(bool bEnable)
{
    // Connecting twice would run every slot twice per change, so a call that asks for the present
    // state does nothing.
    if (bEnable == m_bConnected)
        return;
    m_bConnected = bEnable;
    const auto fIndex = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (bEnable) {
        for (QtNumericEdit* pEdit : {le_offset, le_dutycycle})
            connect(pEdit, &QtNumericEdit::valueUpdated, this, &OTAMultiDlg::gui_read_settings);
        // Read as asked: also an entry that leaves the value shown limited by the sensors' ranges.
        for (QtNumericEdit* pEdit : {le_foffset, le_win})
            connect(pEdit, &QtNumericEdit::askedUpdated, this, &OTAMultiDlg::gui_read_settings);
        for (QComboBox* pBox : {cb_filter, cb_avcnt})
            connect(pBox, fIndex, this, &OTAMultiDlg::gui_read_settings);
        // clicked comes from the user only, not from setChecked, and editingFinished below waits
        // for Return or loss of focus instead of reporting each key.
        for (QCheckBox* pBox : {cb_dutycycle, cb_winmanual, cb_ant1, cb_ant2, cb_ant3})
            connect(pBox, &QCheckBox::clicked, this, &OTAMultiDlg::gui_read_settings);
        for (QLineEdit* pEdit : {le_alias1, le_alias2, le_alias3})
            connect(pEdit, &QLineEdit::editingFinished, this, &OTAMultiDlg::gui_read_settings);
        connect(cb_sensor, fIndex, this, &OTAMultiDlg::gui_sensor_changed);
        for (QComboBox* pBox : {cb_chan_a, cb_chan_b, cb_math})
            connect(pBox, fIndex, this, &OTAMultiDlg::gui_math_changed);
    } else {
        // Drops all connections from these controls to this window. A control added to the
        // connecting branch must be listed here too, or each panel update would connect it once
        // more.
        for (QObject* pControl :
             std::initializer_list<QObject*>{le_offset, le_foffset, le_dutycycle, le_win, cb_filter, cb_avcnt,
                                             cb_dutycycle, cb_winmanual, cb_ant1, cb_ant2, cb_ant3, le_alias1,
                                             le_alias2, le_alias3, cb_sensor, cb_chan_a, cb_chan_b, cb_math})
            disconnect(pControl, nullptr, this, nullptr);
    }
}

void OTAMultiDlg::gui_validate_sensors()
{
    validateSensors();
}

void OTAMultiDlg::gui_sensor_changed()
{
    takeChosenSensor(cb_sensor);
}

void OTAMultiDlg::gui_prev_sensor()
{
    stepChannel(-1);
}

void OTAMultiDlg::gui_next_sensor()
{
    stepChannel(1);
}

void OTAMultiDlg::gui_prev_math()
{
    stepMath(-1);
}

void OTAMultiDlg::gui_next_math()
{
    stepMath(1);
}

void OTAMultiDlg::gui_math_changed()
{
    const int m = m_iCurMath;
    if (m < 0 || m >= s_iMathChannels)
        return;
    tOTAMath& cMath = m_vecMath[m];
    const int a = cb_chan_a->currentIndex();
    const int b = cb_chan_b->currentIndex();
    // iSensA counts from 1 with 0 for "Off", while iSensB counts from 0. For Ch 2 Ant 2, A has
    // index 5: 4 / 3 + 1 = 2 and 4 % 3 = 1. B has index 4: 4 / 3 = 1 and 4 % 3 = 1. With nothing
    // selected in B, index -1 gives antenna -1, which computeMath rejects.
    cMath.iSensA = a <= 0 ? 0 : (a - 1) / 3 + 1;
    cMath.iAntA = a <= 0 ? 0 : (a - 1) % 3;
    cMath.iSensB = b / 3;
    cMath.iAntB = b % 3;
    cMath.iOp = cb_math->currentIndex();
    cb_chan_b->setVisible(cMath.iSensA != 0);
    cb_math->setVisible(cMath.iSensA != 0);
    refreshMathTile(m, cMath.iSensA != 0, cMath.iSensA - 1, cMath.iSensB);
}

int OTAMultiDlg::countExponent(CDeviceVisa& cDevice) const
{
    Q_UNUSED(cDevice);
    return s_iAvCntExponent;
}

void OTAMultiDlg::initAvCntComboBox()
{
    // The selection is restored by position: entry k is always 2^k, so the same index means the
    // same count. Clearing the list changes the index, so the panel's signals should be off.
    const int iSelected = cb_avcnt->currentIndex();
    cb_avcnt->clear();
    for (int k = 0; k <= s_iAvCntExponent; ++k)
        cb_avcnt->addItem(QString::number(1 << k));
    if (iSelected >= 0)
        cb_avcnt->setCurrentIndex(qMin(iSelected, cb_avcnt->count() - 1));
}

void OTAMultiDlg::gui_update_settings()
{
    if (!panelShowsAChannel() || holdWhileZeroing(HELD_UPDATE))
        return;
    const tOTASensorChannel& cRecord = m_vecChannels[m_iCurChannel];
    const bool bUse = cRecord.bInUse;
    // Without this, the selections below would call gui_read_settings, which would store a partly
    // filled panel and come back here.
    gui_setup_connections(false);
    l_sensor->setText(tr("Ch %1").arg(m_iCurChannel + 1));
    l_math->setText(tr("M %1").arg(m_iCurMath + 1));
    const int iEntry = m_cSensorList.findFirst(cRecord.sType, cRecord.sSerial, cRecord.sHost);
    // A sensor that is not in the list leaves the present selection as it is.
    if (iEntry >= 0)
        cb_sensor->setCurrentIndex(iEntry);
    QCheckBox* apAnt[3] = {cb_ant1, cb_ant2, cb_ant3};
    QLineEdit* apAlias[3] = {le_alias1, le_alias2, le_alias3};
    for (int k = 0; k < 3; ++k) {
        // Bit k stands for antenna k + 1: a mask of 5 ticks antennas 1 and 3.
        apAnt[k]->setChecked((cRecord.iAntMask >> k) & 1);
        apAlias[k]->setText(cRecord.sAntAlias[k]);
    }
    // The filter and the count list must be set before showChannelFields: it enables the count by
    // the filter's index and looks the record's count up in the list.
    cb_filter->setCurrentIndex(cRecord.iAvMode);
    cb_filter->setEnabled(bUse);
    initAvCntComboBox();
    MultiWindowShared::showChannelFields<Ui_win_otamulticontav_settings>(*this, cRecord, bUse);
    cb_dutycycle->setChecked(cRecord.bDutyCycle);
    cb_dutycycle->setEnabled(bUse);
    le_dutycycle->setVal(cRecord.dDutyCycle);
    le_dutycycle->setEnabled(cRecord.bDutyCycle && bUse);
    const tOTAMath& cMath = m_vecMath[m_iCurMath];
    // Reverses the split in gui_math_changed: channel 2, antenna index 1 gives 3 * 2 - 2 + 1 = 5
    // in list A, and channel index 1 gives 3 * 1 + 1 = 4 in list B.
    cb_chan_a->setCurrentIndex(cMath.iSensA == 0 ? 0 : 3 * cMath.iSensA - 2 + cMath.iAntA);
    cb_chan_b->setCurrentIndex(3 * cMath.iSensB + cMath.iAntB);
    cb_math->setCurrentIndex(cMath.iOp);
    cb_chan_b->setVisible(cMath.iSensA != 0);
    cb_math->setVisible(cMath.iSensA != 0);
    gui_setup_connections(true);

    refreshChannelTiles();
}

void OTAMultiDlg::gui_read_settings()
{
    takePanelSettings();
}

bool OTAMultiDlg::takePanelSettings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)
        return false;
    // The panel's values are every channel's; each channel's sensor limits
    // them when the channel is set up.
    for (tOTASensorChannel& cRecord : m_vecChannels) {
        // Fields that readChannelFields guards with isUsersField are skipped for every record when
        // the current channel's panel has them disabled, so the other channels then keep their own
        // values.
        MultiWindowShared::readChannelFields<Ui_win_otamulticontav_settings>(*this, cRecord);
        cRecord.bSPara = false;
        cRecord.iSParaProfile = 0;
    }
    tOTASensorChannel& cCurrent = m_vecChannels[m_iCurChannel];
    // Antenna choice and aliases belong to the current channel alone, unlike the values copied to
    // all records above.
    cCurrent.iAntMask = quint8((cb_ant1->isChecked() ? 1 : 0) | (cb_ant2->isChecked() ? 2 : 0)
                               | (cb_ant3->isChecked() ? 4 : 0));
    cCurrent.sAntAlias[0] = le_alias1->text();
    cCurrent.sAntAlias[1] = le_alias2->text();
    cCurrent.sAntAlias[2] = le_alias3->text();
    // Brings the enabled states up to date with what was just read: ticking the manual aperture,
    // for example, frees its field, which is read from the next change on.
    gui_update_settings();
    return gui_transfer_settings();
}

bool OTAMultiDlg::gui_transfer_settings()
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_pMeas == nullptr)
        return false;
    // A held transfer counts as success, so the caller does not take the zeroing for a failure.
    if (holdWhileZeroing(HELD_TRANSFER))
        return true;
    // The devices get their sensors only while the worker is stopped; during a run just the
    // configuration is passed on. A type that its device refuses ends the transfer before the
    // worker is set up.
    if (!m_pMeas->isRunning()
        && !MultiWindowShared::giveIdentities(m_vecChannels, m_vecDevices,
                                              QStringLiteral("OTA Multi Channel measurement")))
        return false;
    QVector<CDeviceZrmZ::ContConfig> cConfig = channelConfigs();
    for (int i = 0; i < m_iMaxSensors; ++i) {
        // The antenna mask is added here because the shared channelConfig does not set it; a
        // disabled channel keeps the default.
        if (cConfig[i].bEnabled)
            cConfig[i].iChannelMask = m_vecChannels[i].iAntMask;
    }
    m_pMeas->SetupMulti(cConfig);
    return true;
}

QString OTAMultiDlg::getMyName()
{
    return QStringLiteral("OTA Multi Sensor");
}

QPixmap OTAMultiDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_otamulti.png"));
}

void OTAMultiDlg::wait_for_stop_and_terminate(int iMSec)
{
    // Once the pointer is cleared, gui_transfer_settings returns false instead of using the
    // worker.
    if (waitForWorker(iMSec, tr("OTA multi channel measurement was forced to terminate.")))
        m_pMeas = nullptr;
}

void OTAMultiDlg::start()
{
    // The settings step is passed as a callable that returns false when the panel cannot be
    // applied, for instance because a device does not support its sensor type.
    startWorker(m_pMeas, [this]() { return takePanelSettings(); });
}

void OTAMultiDlg::setDebugOptions(QStringList& lstOptions)
{
    takeCustomCommands(lstOptions, QStringLiteral("otamulti.cmd"), isRunning());
}

void OTAMultiDlg::req_datasink_channels()
{
    // Announces the feeds of all channels and antennas, also of those switched off, so an antenna
    // enabled later already has its feed.
    for (int i = 1; i <= m_iMaxSensors; ++i) {
        for (const QString* pFeed : {&_FEED_MULTICHW1_, &_FEED_MULTICHW2_, &_FEED_MULTICHW3_})
            emit datasink_configure(pFeed->arg(i));
    }
    for (int m = 1; m <= s_iMathChannels; ++m)
        emit datasink_configure(_FEED_MULTICHM_.arg(m));
}

void OTAMultiDlg::meas_started()
{
    enterMeasuring(cb_sensor);
    emit datasink_init();
    emit started();
}

void OTAMultiDlg::meas_finished()
{
    leaveMeasuring(cb_sensor);
}

void OTAMultiDlg::meas_error()
{
    logWorkerError();
}

void OTAMultiDlg::meas_hasdata()
{
    drainResults(m_pMeas, QStringLiteral("OTAMultiDlg::meas_hasdata()"),
                 [&](CWidgetOTAMulti::COTAMeasData& cTile, const tOTASensorChannel& cChannel,
                     const CMeasOTAMulti::MultiMeasData& cData, int i) {
                     cTile.ucAntMask = cChannel.iAntMask;
                     const double adValues[3] = {cData.dAvg1, cData.dAvg2, cData.dAvg3};
                     for (int k = 0; k < 3; ++k) {
                         cTile.sAntName[k] = cChannel.sAntAlias[k];
                         cTile.dAntValue[k] = adValues[k];
                     }
                     // Must be stored before the math below, which reads its operands from
                     // m_vecTiles and not from cTile.
                     m_vecTiles[i] = cTile;
                     const QString* apFeeds[3] = {&_FEED_MULTICHW1_, &_FEED_MULTICHW2_, &_FEED_MULTICHW3_};
                     for (int k = 0; k < 3; ++k) {
                         // A missing value or an antenna outside the mask is not sent. The tile
                         // still holds all three values, so math can use an antenna that is
                         // switched off here.
                         if (!std::isnan(adValues[k]) && (cTile.ucAntMask & (1u << k)) != 0)
                             emit datasink_send_data(apFeeds[k]->arg(i + 1), adValues[k], cData.dTime);
                     }
                     // Each channel result recomputes all math tiles. One that joins two channels
                     // therefore pairs the new value with the other channel's latest one, and is
                     // sent with the new result's time.
                     for (int m = 0; m < m_vecMath.size(); ++m)
                         computeMath(m, cData.dTime);
                 });
}

void OTAMultiDlg::computeMath(int m, double dTime)
{
    const int n = m_iMaxSensors;
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    CWidgetOTAMulti::COTAMeasData cTile = m_vecTiles[n + m];
    cTile.bMath = true;
    cTile.bShow = false;
    cTile.bAvailable = false;
    cTile.bZeroError = false;
    cTile.bZeroing = false;
    // Mask 2 selects only the middle of the three antenna slots, which is why the result goes into
    // dAntValue[1].
    cTile.ucAntMask = 2;
    for (double& dValue : cTile.dAntValue)
        dValue = dNaN;
    cTile.iAvCount = -1;
    cTile.dAperture = -1.0;
    cTile.sUnit.clear();
    cTile.sType.clear();
    cTile.sSerial.clear();
    cTile.sAlias.clear();
    cTile.sName = QStringLiteral("Math %1").arg(m + 1);
    // Stores the tile hidden and without values first, so that the return below leaves no old
    // result on display.
    m_vecTiles[n + m] = cTile;
    const tOTAMath& cMath = m_vecMath[m];
    // "Off" has iSensA 0 and fails the first test. The other tests keep the indices below within
    // the channel tiles and the three antennas.
    if (cMath.iSensA < 1 || cMath.iSensA > n || cMath.iSensB < 0 || cMath.iSensB >= n || cMath.iAntA < 0
        || cMath.iAntA > 2 || cMath.iAntB < 0 || cMath.iAntB > 2)
        return;
    const double x = m_vecTiles[cMath.iSensA - 1].dAntValue[cMath.iAntA];
    const double y = m_vecTiles[cMath.iSensB].dAntValue[cMath.iAntB];
    // Both channels must still be in use, because a tile's number alone does not tell that its
    // channel is on.
    const bool bValid = !std::isnan(x) && !std::isnan(y) && m_vecChannels[cMath.iSensA - 1].bInUse
                        && m_vecChannels[cMath.iSensB].bInUse;
    if (bValid) {
        const MultiMath::Result cResult = MultiMath::otaChannel(cMath.iOp, x, y);
        if (cResult.bValue) {
            cTile.dAntValue[1] = cResult.dValue;
            cTile.sUnit = cResult.sUnit;
            emit datasink_send_data(_FEED_MULTICHM_.arg(m + 1), cResult.dValue, dTime);
        }
    }
    // Both labels take numbers from 1: iSensA already counts that way, the other three indices
    // need the + 1. They are set without a valid result too, so the tile is then shown as not
    // available but still names its operands.
    cTile.sType = MultiMath::otaFirstLabel(cMath.iOp, cMath.iSensA, cMath.iAntA + 1);
    cTile.sSerial = MultiMath::otaSecondLabel(cMath.iOp, cMath.iSensB + 1, cMath.iAntB + 1);
    cTile.bShow = true;
    cTile.bAvailable = bValid;
    m_vecTiles[n + m] = cTile;
}
