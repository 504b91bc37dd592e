/*
 * Connects the settings panel, the channel records, the measurement worker and the tile display of
 * a 16-channel window. A change in the panel is read into the current channel's record, shown
 * again from that record and then handed to the worker as configurations for the channels. Results
 * come back on the poll timer, fill the channel tiles, go out to the data sink and trigger the
 * math channels that use them. Signals from the panel's controls are cut while code fills them, so
 * that only a user's change is read back. While sensors are being zeroed, panel updates and
 * transfers are held back.
 */
#include "MultiDlg.h"

#include "CClock.h"
#include "CFqxSettings.h"
#include "CMeasMulti.h"
#include "MultiMath.h"
#include "MultiResources.h"
#include "MultiWindowShared.h"
#include "SensorSelection.h"
#include "SettingsPanel.h"

#include <QTimer>

#include <limits>

namespace {

constexpr int s_iChannels = 16;
constexpr int s_iIdentifyMs = 5000;

} // namespace

// The number filled in counts from 1, so the tile at index 2 feeds "Multi:Ch 3:W".
// req_datasink_channels and the sending code build their names from the same two patterns, which
// keeps announced and sent names equal.
const QString MultiDlg::_FEED_MULTICHW_ = QStringLiteral("Multi:Ch %1:W");
const QString MultiDlg::_FEED_MULTICHM_ = QStringLiteral("Multi:Math %1:1");

// The order matters: the worker must exist before settings can be handed to it, and
// SetupMaxSensors must fill the channel boxes before gui_update_settings selects entries in them.
MultiDlg::MultiDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CMultiWindowBase(pParent, eFlags, s_iChannels, false,
                       {{QStringLiteral("Multi Channel: Adding sensor '%1' to list."),
                         QStringLiteral("Sensor '%1' is reused. Turning channel %2 off.")},
                        tr("Zeroing sensor..."),
                        tr("Zeroing all sensors..."),
                        QStringLiteral("Zeroing..."),
                        tr("Zeroing complete."),
                        tr("Multi-Channel Printout"),
                        QStringLiteral("yyMMdd"),
                        tr("Multi Channel Measurement started."),
                        tr("Multi Channel Measurement stopped."),
                        tr("Measurement error. See log for details.")})
{
    initMultiResources();
    Ui_win_multicontav::setupUi(this);
    m_pSettingsWidget = newSettingsPanel<Ui_win_multicontav_settings>(this, *this);
    attachSensorList(cb_sensor);

    m_pReadout = new CWidgetMulti(this);
    MultiWindowShared::buildDisplay(this, m_pReadout, QStringLiteral("multinumeric"));
    MultiWindowShared::setNumericModes(le_dutycycle, le_foffset, le_offset, le_win);

    m_pMeas = new CMeasMulti(this, m_vecDevices);
    setWorker(m_pMeas);
    slot_clearSensorList();
    SetupMaxSensors(s_iChannels);
    gui_update_settings();
    connect(pb_down, &QToolButton::clicked, this, &MultiDlg::gui_prev_sensor);
    connect(pb_up, &QToolButton::clicked, this, &MultiDlg::gui_next_sensor);
    connect(pb_mdown, &QToolButton::clicked, this, &MultiDlg::gui_prev_math);
    connect(pb_mup, &QToolButton::clicked, this, &MultiDlg::gui_next_math);
    gui_view_changed(0);
    attachZeroButtons(pb_zerothis, pb_zeroall);
    connect(pb_ident, &QToolButton::clicked, this, &MultiDlg::gui_ident_this);
    connect(m_pMeas, &QThread::started, this, &MultiDlg::meas_started);
    connect(m_pMeas, &QThread::finished, this, &MultiDlg::meas_finished);
    connect(m_pMeas, &CMeasMulti::meas_error, this, &MultiDlg::meas_error);
    connect(m_pMeas, &CMeasMulti::identify_marked, this, &MultiDlg::ident_marked);
    // Qt calls slots in the order of their connection, so of these two the results are taken first
    // and the ends of marks are looked at afterwards.
    connect(&m_cPollTimer, &QTimer::timeout, this, &MultiDlg::meas_hasdata);
    connect(&m_cPollTimer, &QTimer::timeout, this, &MultiDlg::ident_off_when_due);
}

// The worker pointer is null here if wait_for_stop_and_terminate has given it up; delete accepts
// that.
MultiDlg::~MultiDlg()
{
    // Its destructor ends its run, while the devices still exist.
    delete m_pMeas;
}

QString MultiDlg::getSensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                                         const QString& sAlias)
{
    return sensorSelectionName(sType, sSerial, sHost, sAlias);
}

// Fills the operand boxes and sets the channel count, which is 16 whatever is asked for.
void MultiDlg::SetupMaxSensors(int iMax)
{
    Q_UNUSED(iMax);
    const bool bConnected = m_bConnected;
    // Clearing and refilling the boxes changes their index. With the signals still connected,
    // gui_view_changed would overwrite the stored operands of the current math channel.
    if (bConnected)
        gui_setup_connections(false);
    cb_chan_a->clear();
    cb_chan_b->clear();
    // "OFF" shifts the first box by one: its index is the channel number, with 0 for off, while
    // the index of the second box counts channels from 0. Ch 3 is index 3 in the first and index 2
    // in the second. The math code relies on this difference.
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

// Connects or cuts the signals by which the controls report changes. Code that fills the controls
// cuts them first and connects them again when done.
void MultiDlg::gui_setup_connections(bool bEnable)
{
    // A second connect without a cut in between would make each change run its slot twice, so a
    // call that asks for the present state does nothing.
    if (bEnable == m_bConnected)
        return;
    m_bConnected = bEnable;
    const auto fDouble = QOverload<double>::of(&MultiDlg::gui_read_settings);
    const auto fInt = QOverload<int>::of(&MultiDlg::gui_read_settings);
    const auto fBool = QOverload<bool>::of(&MultiDlg::gui_read_settings);
    const auto fIndex = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (bEnable) {
        for (QtNumericEdit* pEdit : {le_offset, le_dutycycle})
            connect(pEdit, &QtNumericEdit::valueUpdated, this, fDouble);
        // Read as asked: also an entry that leaves the value shown limited by the sensor's range.
        for (QtNumericEdit* pEdit : {le_foffset, le_win})
            connect(pEdit, &QtNumericEdit::askedUpdated, this, fDouble);
        for (QComboBox* pBox : {cb_filter, cb_avcnt, cb_spprofile})
            connect(pBox, fIndex, this, fInt);
        // A check box sends clicked for a user's action but not for setChecked, unlike the index
        // signal of the combo boxes, which code sets off too.
        for (QCheckBox* pBox : {cb_dutycycle, cb_spara, cb_winmanual})
            connect(pBox, &QCheckBox::clicked, this, fBool);
        connect(cb_sensor, fIndex, this, &MultiDlg::gui_sensor_changed);
        for (QComboBox* pBox : {cb_chan_a, cb_chan_b, cb_math})
            connect(pBox, fIndex, this, &MultiDlg::gui_view_changed);
    } else {
        // This cuts every connection from these controls to the window, whoever made it. A new
        // control connected above must be added to this list as well, or it is connected once more
        // at each refresh.
        for (QObject* pControl : std::initializer_list<QObject*>{le_offset, le_foffset, le_dutycycle, le_win, cb_filter,
                                                                 cb_avcnt, cb_spprofile, cb_dutycycle, cb_spara,
                                                                 cb_winmanual, cb_sensor, cb_chan_a, cb_chan_b, cb_math})
            disconnect(pControl, nullptr, this, nullptr);
    }
}

void MultiDlg::gui_validate_sensors()
{
    validateSensors();
}

void MultiDlg::gui_sensor_changed()
{
    takeChosenSensor(cb_sensor);
}

void MultiDlg::gui_prev_sensor()
{
    stepChannel(-1);
}

void MultiDlg::gui_next_sensor()
{
    stepChannel(1);
}

void MultiDlg::gui_prev_math()
{
    stepMath(-1);
}

void MultiDlg::gui_next_math()
{
    stepMath(1);
}

// Stores the three boxes as the current math channel's operands and operation, whichever of them
// changed, and redraws its tile.
void MultiDlg::gui_view_changed(int iIndex)
{
    Q_UNUSED(iIndex);
    const int m = m_iCurMath;
    if (m < 0 || m >= s_iMathChannels)
        return;
    const int iA = cb_chan_a->currentIndex();
    const int iB = cb_chan_b->currentIndex();
    m_iMathA[m] = iA;
    m_iMathB[m] = iB;
    m_iMathOp[m] = cb_math->currentIndex();
    // With the first operand off there is nothing to combine, so the other two boxes are hidden;
    // their values stay stored.
    cb_chan_b->setVisible(iA != 0);
    cb_math->setVisible(iA != 0);
    // The tile takes both operands counted from 0. Ch 3 with Ch 5 has the box indexes 3 and 4 and
    // is passed as 2 and 4; off is passed as -1.
    refreshMathTile(m, iA != 0, iA - 1, iB);
}

// Offers the powers of two up to the sensor's largest count, so an entry's index is its exponent:
// a maximum exponent of 3 gives 1, 2, 4 and 8. A negative exponent leaves one blank entry.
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
    // Keeps the earlier choice by its index, limited to the last entry: index 10 on a sensor that
    // ends at exponent 4 becomes index 4, a count of 16.
    if (iSelected >= 0)
        cb_avcnt->setCurrentIndex(qMin(iSelected, cb_avcnt->count() - 1));
}

// Shows the current channel's record in the panel and refreshes the tiles. Does nothing without a
// channel to show, and is put off while zeroing runs.
void MultiDlg::gui_update_settings()
{
    if (!panelShowsAChannel() || holdWhileZeroing(HELD_UPDATE))
        return;
    const tSensorChannel& cRecord = m_vecChannels[m_iCurChannel];
    CDeviceVisa& cDevice = *m_vecDevices[m_iCurChannel];
    const bool bUse = cRecord.bInUse;
    // The setters below change box indexes, which would otherwise call gui_read_settings and write
    // a half-filled panel back into the record.
    gui_setup_connections(false);
    l_sensor->setText(tr("Ch %1").arg(m_iCurChannel + 1));
    l_math->setText(tr("M %1").arg(m_iCurMath + 1));
    // A sensor missing from the list leaves the selection of the box as it was.
    const int iEntry = m_cSensorList.findFirst(cRecord.sType, cRecord.sSerial, cRecord.sHost);
    if (iEntry >= 0)
        cb_sensor->setCurrentIndex(iEntry);
    // A frequency-selective sensor averages by a fixed count; the mode
    // chosen stays in the record for other sensors.
    const bool bFqx = cDevice.IsFreqSelective();
    cb_filter->setCurrentIndex(bFqx ? 1 : cRecord.iAvMode);
    cb_filter->setEnabled(bUse && !bFqx);
    // A stored mode outside the box's entries has an empty text, and then no limit is reported.
    const QString sChosenFilter = cb_filter->itemText(cRecord.iAvMode);
    MultiWindowShared::tellLimit(cb_filter, bFqx && cRecord.iAvMode != 1 && !sChosenFilter.isEmpty(),
                                 cb_filter->currentText(), sChosenFilter);
    initAvCntComboBox(cDevice);
    MultiWindowShared::showChannelFields<Ui_win_multicontav_settings>(*this, cRecord, bUse);
    // A stored set that the sensor does not offer gives way to its first one.
    bool bSetMissing = false;
    if (bFqx) {
        cb_dutycycle->setChecked(false);
        cb_dutycycle->setEnabled(false);
        le_dutycycle->setVal(cRecord.dDutyCycle);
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
        // The first set is selected beforehand, so that it stays when the search below finds no
        // match.
        cb_spprofile->setCurrentIndex(0);
        bool bFound = false;
        for (int i = 0; i < cb_spprofile->count() && !bFound; ++i) {
            // Sets are matched by the number read from their text, not by their position in the
            // list, which can differ between sensors.
            if (MultiWindowShared::sParaSetNumber(cb_spprofile->itemText(i)) == cRecord.iSParaProfile) {
                cb_spprofile->setCurrentIndex(i);
                bFound = true;
            }
        }
        cb_spprofile->setEnabled(bUse && cRecord.bSParaAvail && cb_spprofile->count() > 0);
        bSetMissing = !bFound && cb_spprofile->count() > 0;
    }
    cb_chan_a->setCurrentIndex(m_iMathA[m_iCurMath]);
    cb_chan_b->setCurrentIndex(m_iMathB[m_iCurMath]);
    cb_math->setCurrentIndex(m_iMathOp[m_iCurMath]);
    cb_chan_b->setVisible(m_iMathA[m_iCurMath] != 0);
    cb_math->setVisible(m_iMathA[m_iCurMath] != 0);
    gui_setup_connections(true);

    refreshChannelTiles();
    // Done after the signals are back and the tiles are refreshed: the first set, now selected, is
    // read back like a user's choice, so that record and worker follow what the panel shows.
    if (bSetMissing)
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

// Takes the panel into the current record, shows the result and hands it to the worker. IDENT_NONE
// makes the transfer carry no request about marks.
void MultiDlg::gui_read_settings()
{
    tSensorChannel* pChannel = getCurrentChannel();
    if (pChannel == nullptr)
        return;
    // Works on a copy of the record, so that values whose controls are not the user's at the
    // moment keep what was stored.
    tSensorChannel cRecord = *pChannel;
    MultiWindowShared::readChannelFields<Ui_win_multicontav_settings>(*this, cRecord);
    // Not where the window disabled them: a frequency-selective sensor shows
    // its S-parameter correction off, whatever the record holds.
    if (MultiWindowShared::isUsersField(cb_spara))
        cRecord.bSPara = cb_spara->isChecked();
    // A text that gives a negative set number is stored as 0.
    if (MultiWindowShared::isUsersField(cb_spprofile))
        cRecord.iSParaProfile = qMax(0, MultiWindowShared::sParaSetNumber(cb_spprofile->currentText()));
    *pChannel = cRecord;
    gui_update_settings();
    gui_transfer_settings(IDENT_NONE);
}

// Hands the configurations of the channels, not just the current one, to the worker. During
// zeroing the request counts as accepted: it returns true and is sent later with the
// identification kept here, where a newer request replaces an older one.
bool MultiDlg::gui_transfer_settings(MultiDlg::E_IDENT_MODE eIdentify)
{
    if (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors || m_pMeas == nullptr)
        return false;
    if (holdWhileZeroing(HELD_TRANSFER)) {
        m_eHeldIdent = eIdentify;
        return true;
    }
    // The devices are given their sensors only while the worker is stopped; a running worker just
    // gets new configurations.
    if (!m_pMeas->isRunning()
        && !MultiWindowShared::giveIdentities(m_vecChannels, m_vecDevices, QStringLiteral("Multi Channel Measurement")))
        return false;
    QVector<CDeviceZrmZ::ContConfig> cConfig = channelConfigs();
    // Only the current channel can be marked, and only if it is enabled. IDENT_OFF leaves the
    // flags false but still sends them as a request, which takes the mark away; with IDENT_NONE
    // the last argument tells the worker to disregard them.
    for (int i = 0; i < m_iMaxSensors; ++i)
        cConfig[i].bIdentify = cConfig[i].bEnabled && eIdentify == IDENT_ON && i == m_iCurChannel;
    m_pMeas->SetupMulti(cConfig, m_pFqxSettings != nullptr ? *m_pFqxSettings : CFqxSettings(),
                        eIdentify != IDENT_NONE);
    return true;
}

// The mark's time runs from when the worker has served the request, which a
// busy worker may do long after the click: an end counted from the click
// would replace the request before it was ever served.
void MultiDlg::gui_ident_this()
{
    gui_transfer_settings(IDENT_ON);
}

void MultiDlg::ident_marked()
{
    // The clock counts nanoseconds: 5000 ms times 1000000 is 5000000000, too large for 32 bits,
    // hence the 64-bit arithmetic. As the span is constant, appending keeps the ends sorted with
    // the oldest first.
    m_vecIdentEndNs << CClock::nowNs() + quint64(s_iIdentifyMs) * 1000000ULL;
}

void MultiDlg::ident_off_when_due()
{
    const quint64 lNow = CClock::nowNs();
    bool bDue = false;
    // A late poll can find several ends due. They are removed together and lead to a single
    // request.
    while (!m_vecIdentEndNs.isEmpty() && m_vecIdentEndNs.first() <= lNow) {
        m_vecIdentEndNs.removeFirst();
        bDue = true;
    }
    if (bDue)
        ident_off();
}

void MultiDlg::ident_this()
{
    gui_ident_this();
}

void MultiDlg::ident_off()
{
    gui_transfer_settings(IDENT_OFF);
}

QString MultiDlg::getMyName()
{
    return QStringLiteral("Multi Channel");
}

QPixmap MultiDlg::getIcon()
{
    return QPixmap(QStringLiteral(":/32points/action_multi.png"));
}

void MultiDlg::wait_for_stop_and_terminate(int iMSec)
{
    // Once the worker has been given up the pointer must not be used again; null makes
    // gui_transfer_settings refuse and the destructor skip it.
    if (waitForWorker(iMSec, tr("Multi Channel measurement was forced to terminate.")))
        m_pMeas = nullptr;
}

void MultiDlg::start()
{
    // The transfer is passed along as a callback, so that startWorker can have the settings handed
    // over and learn from the result whether that worked.
    startWorker(m_pMeas, [this]() { return gui_transfer_settings(IDENT_NONE); });
}

void MultiDlg::setDebugOptions(QStringList& lstOptions)
{
    takeCustomCommands(lstOptions, QStringLiteral("multi.cmd"), isRunning());
}

void MultiDlg::req_datasink_channels()
{
    for (int i = 1; i <= m_iMaxSensors; ++i)
        emit datasink_configure(_FEED_MULTICHW_.arg(i));
    for (int m = 1; m <= s_iMathChannels; ++m)
        emit datasink_configure(_FEED_MULTICHM_.arg(m));
}

void MultiDlg::meas_started()
{
    // A start hands over no mark, so ends left from the last run are void.
    m_vecIdentEndNs.clear();
    enterMeasuring(cb_sensor);
    emit datasink_init();
    emit started();
}

void MultiDlg::meas_finished()
{
    leaveMeasuring(cb_sensor);
}

void MultiDlg::meas_error()
{
    logWorkerError();
}

// Takes the waiting results. The tile list holds the channels at 0 to n - 1 and the math channels
// from n on.
void MultiDlg::meas_hasdata()
{
    const int n = m_iMaxSensors;
    drainResults(m_pMeas, QStringLiteral("MultiDlg::meas_hasdata()"),
                 [&](CWidgetMulti::tMeasData& cTile, const tSensorChannel&, const CMeasMulti::MultiMeasData& cData,
                     int i) {
                     cTile.dValue = cData.dAvg;
                     // Must be stored before the math loop, because computeMath reads its operands
                     // from the tile list.
                     m_vecTiles[i] = cTile;
                     emit datasink_send_data(_FEED_MULTICHW_.arg(i + 1), cData.dAvg, cData.dTime);
                     for (int m = 0; m < s_iMathChannels; ++m) {
                         const int iA = m_iMathA[m];
                         const int iB = m_iMathB[m];
                         // Stored settings are read without a range check, so the operands are
                         // checked here before they serve as indexes. A first operand of 0,
                         // meaning off, ends up here too. Otherwise the math runs only when the
                         // result belongs to an operand: for Ch 3 with Ch 5 that is i = 2 or i =
                         // 4, using the newest value of the other.
                         if (iA < 1 || iA > n || iB < 0 || iB >= n)
                             m_vecTiles[n + m] = emptyMathTile(m);
                         else if (i == iA - 1 || i == iB)
                             computeMath(m, cData.dTime);
                     }
                 });
}

CWidgetMulti::tMeasData MultiDlg::emptyMathTile(int m) const
{
    // Starts from the present tile, so fields not reset here keep their values.
    CWidgetMulti::tMeasData cTile = m_vecTiles[m_iMaxSensors + m];
    cTile.bMath = true;
    cTile.bShow = false;
    cTile.bAvailable = false;
    cTile.bZeroing = false;
    cTile.bZeroError = false;
    cTile.iAvCount = -1;
    cTile.dAperture = -1.0;
    cTile.dValue = 0.0;
    cTile.sUnit.clear();
    cTile.sType.clear();
    cTile.sSerial.clear();
    cTile.sAlias.clear();
    cTile.sName = QStringLiteral("M %1").arg(m + 1);
    return cTile;
}

// The caller must have checked the operands: iA from 1 to the channel count, iB from 0 to one
// less. dTime is the time of the result that set off the calculation.
void MultiDlg::computeMath(int m, double dTime)
{
    const int iA = m_iMathA[m];
    const int iB = m_iMathB[m];
    CWidgetMulti::tMeasData cTile = emptyMathTile(m);
    const bool bValid = m_vecChannels[iA - 1].bInUse && m_vecChannels[iB].bInUse;
    if (bValid) {
        const MultiMath::Result cResult =
            MultiMath::multiChannel(m_iMathOp[m], m_vecTiles[iA - 1].dValue, m_vecTiles[iB].dValue);
        // An operation without a value shows as not-a-number and sends nothing to the data sink.
        // The tile still counts as available, unlike one with an operand that is not in use.
        cTile.dValue = cResult.bValue ? cResult.dValue : std::numeric_limits<double>::quiet_NaN();
        cTile.sUnit = cResult.sUnit;
        if (cResult.bValue)
            emit datasink_send_data(_FEED_MULTICHM_.arg(m + 1), cResult.dValue, dTime);
    } else {
        cTile.dValue = std::numeric_limits<double>::quiet_NaN();
    }
    // The label wants both channel numbers counted from 1, so only the second operand is raised by
    // one.
    cTile.sAlias = MultiMath::multiLabel(m_iMathOp[m], iA, iB + 1);
    cTile.bShow = true;
    cTile.bAvailable = bValid;
    m_vecTiles[m_iMaxSensors + m] = cTile;
}
