#pragma once

#include "BaseDlg.h"
#include "CResultDrain.h"
#include "CDeviceVisa.h"
#include "CMeasMultiBase.h"
#include "CMeasMultiWorker.h"
#include "CMultiSensorList.h"
#include "CStyleSheetRepository.h"
#include "CWidgetMulti.h"
#include "CWidgetOTAMulti.h"
#include "MultiWindowShared.h"
#include "Tracer.h"

#include "CClock.h"
#include "CColorRepository.h"
#include "CGraphicsExport.h"
#include "CMeasZeroMulti.h"
#include "ThreadEnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <cmath>
#include <limits>

// What the two multi-sensor windows share: the channels with their records,
// devices and tiles, the channel and math channel shown in the panel, the
// sensor list, the answers to the main window's capability queries, zeroing
// and the exports of the tile picture. TRecord is the window's channel
// record, TGrid its tile grid and TTile the grid's tile record.
template <typename TRecord, typename TGrid, typename TTile>
class CMultiWindowBase : public BaseDlg
{
public:
    bool isEnabled() override { return true; }
    QWidget* getSettingsWidget() override { return m_pSettingsWidget; }
    bool hasSettings() override { return true; }
    bool hasMenuEntry() override { return true; }
    bool hasToolbarButton() override { return true; }
    bool canSaveData() override { return false; }
    bool canPrint() override { return true; }
    bool canCopyToClipboard() override { return true; }
    bool canSaveToFile() override { return true; }
    bool isMeasurementWindow() override { return true; }
    bool isDataSink() override { return false; }
    bool dimGeneralSettings() override { return true; }
    bool isRunning() override { return m_pWorker != nullptr && m_pWorker->isRunning(); }
    void stop() override
    {
        if (isRunning())
            m_pWorker->stop();
    }
    void setDisableLCD(bool bDisable) override
    {
        setStyleSheet(CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame "), bDisable));
    }

    int findSensorItem(const QString& sType, const QString& sSerial, const QString& sHost)
    {
        return m_cSensorList.find(sType, sSerial, sHost);
    }
    QString GetSensorAlias(const QString& sType, const QString& sSerial, const QString& sHost)
    {
        return m_cSensorList.alias(sType, sSerial, sHost);
    }
    void resetAllAssignments() { m_cSensorList.resetMarks(); }
    void updateChannel(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel)
    {
        m_cSensorList.mark(sType, sSerial, sHost, iChannel);
    }
    // The record of the channel shown, null when none is.
    TRecord* getCurrentChannel()
    {
        if (m_iMaxSensors < 1 || m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)
            return nullptr;
        return &m_vecChannels[m_iCurChannel];
    }

    void slot_clearSensorList() override { m_cSensorList.clear(); }
    void slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState = true) override
    {
        if (MultiWindowShared::isOverTheAir(sType, sSerial) == m_bOverTheAir)
            m_cSensorList.add(sType, sSerial, sHost, sAlias, bState);
    }
    void slot_scan_finished() override { validateSensors(); }
    void slot_updateAlias(QString sType, QString sSerial, QString sHost, QString sAlias) override
    {
        m_cSensorList.updateAlias(sType, sSerial, sHost, sAlias);
        updateSettings();
    }

    // The main window granted a request: 1 zeroes all channels, 0 the current one.
    void meas_ack_start(long lCode) override
    {
        if (lCode == 1)
            zero_all();
        else if (lCode == 0)
            zero_this();
    }

    // The tile picture, 800 x 600 unless the custom size is on, painted on
    // the LCD background.
    QImage tilesImage(bool bCustomSize, int iWidth, int iHeight)
    {
        const QColor cBackground = CColorRepository().GetColor(CColorRepository::AppLcdBackground1, true);
        return CGraphicsExport::paintedImage(CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight), cBackground,
                                             [this](QPainter& cPainter, QRect& cRect) {
                                                 m_pReadout->PaintToObj(cPainter, cRect);
                                             });
    }
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override
    {
        CGraphicsExport::printPage(this, [&](QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm) {
            MultiWindowShared::printTiles(cPainter, cPagePx, cPageMm, m_cTexts.sPrintTitle,
                                          tilesImage(bCustomSize, iWidth, iHeight));
        });
    }
    // The colours are the screen's whatever bNoInvert says.
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override
    {
        Q_UNUSED(bNoInvert);
        CGraphicsExport::copyToClipboard(tilesImage(bCustomSize, iWidth, iHeight));
        sendMessage(QStringLiteral("Graphics copied to clipboard"));
    }
    // Into the desktop folder, or home without one; an existing name is kept
    // and the picture gets the next free "_n".
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override
    {
        Q_UNUSED(bNoInvert);
        const QString sFile =
            CGraphicsExport::saveImage(tilesImage(bCustomSize, iWidth, iHeight), m_cTexts.sImagePattern);
        sendMessage(sFile.isEmpty() ? QStringLiteral("Failed to save image.")
                                    : QStringLiteral("Graphics saved to %1.").arg(sFile));
    }

protected:
    static constexpr int s_iMathChannels = 4;

    // iChannels device objects, records and tiles (and four math tiles), the
    // defaults taken from the first device.
    CMultiWindowBase(QWidget* pParent, Qt::WindowFlags eFlags, int iChannels, bool bOverTheAir,
                     const MultiWindowShared::WindowTexts& cTexts)
        : BaseDlg(pParent, eFlags), m_iMaxSensors(iChannels), m_bOverTheAir(bOverTheAir), m_cTexts(cTexts)
    {
        for (int i = 0; i < iChannels; ++i)
            m_vecDevices << new CDeviceVisa;
        TTile cTile = MultiWindowShared::defaultTile<TTile>();
        cTile.sType = m_vecDevices[0]->GetSensorType();
        cTile.sSerial = m_vecDevices[0]->GetSensorSerial();
        m_vecTiles.fill(cTile, iChannels + s_iMathChannels);
        TRecord cChannel;
        cChannel.dAperMin = m_vecDevices[0]->GetContAvMinAperT();
        cChannel.dAperMax = m_vecDevices[0]->GetContAvMaxAperT();
        cChannel.dFreqMin = m_vecDevices[0]->getCacheMinFreq();
        cChannel.dFreqMax = m_vecDevices[0]->getCacheMaxFreq();
        m_vecChannels.fill(cChannel, iChannels);
    }
    // The derived window has joined its worker by now; the zeroing thread
    // ends by itself and is joined before the devices go. The devices of a
    // worker left running stay with it.
    ~CMultiWindowBase() override
    {
        delete m_pZero;
        m_pZero = nullptr;
        if (!m_bDevicesGivenUp)
            qDeleteAll(m_vecDevices);
        m_vecDevices.clear();
    }

    // The panel and the tiles from the records.
    virtual void updateSettings() = 0;
    // The records to the worker as the last transfer held back asked for.
    virtual void transferHeldSettings() = 0;
    // Emits the window's send_message.
    virtual void sendMessage(const QString& sText) = 0;
    // The poll of the worker's queue (drainResults); runs again for each batch.
    virtual void meas_hasdata() = 0;
    // The largest averaging count the panel offers for the device's sensor, as
    // a power of two; below 0 for none.
    virtual int countExponent(CDeviceVisa& cDevice) const { return cDevice.GetMaxAvCntCav(); }

    // The worker's configuration of every channel from its record, as the
    // channel's sensor takes it; each frequency limit is told once in the
    // status bar.
    QVector<CDeviceZrmZ::ContConfig> channelConfigs()
    {
        QStringList lstLimits;
        const auto said = [&lstLimits](const QString& sText) {
            if (!lstLimits.contains(sText))
                lstLimits << sText;
        };
        QVector<CDeviceZrmZ::ContConfig> vecConfig;
        for (int i = 0; i < m_iMaxSensors; ++i) {
            CDeviceVisa& cDevice = *m_vecDevices[i];
            vecConfig << MultiWindowShared::channelConfig(m_vecChannels[i], cDevice, countExponent(cDevice), said);
        }
        for (const QString& sText : qAsConst(lstLimits))
            sendMessage(sText);
        return vecConfig;
    }

    // The zero buttons, clicked to request zeroing of the current or all channels.
    void attachZeroButtons(QAbstractButton* pZeroThis, QAbstractButton* pZeroAll)
    {
        m_pZeroThis = pZeroThis;
        m_pZeroAll = pZeroAll;
        QObject::connect(pZeroThis, &QAbstractButton::clicked, this, &CMultiWindowBase::gui_zero_this);
        QObject::connect(pZeroAll, &QAbstractButton::clicked, this, &CMultiWindowBase::gui_zero_all);
    }
    void gui_zero_this() { emit meas_req_start(0); }
    void gui_zero_all() { emit meas_req_start(1); }
    void zero_this() { startZeroing(false); }
    void zero_all() { startZeroing(true); }
    bool isZeroing() const { return m_pZero != nullptr && m_pZero->isRunning(); }

    // While the zeroing thread runs, the devices are its own: work that would
    // read or reconfigure them is only noted (true) and done once it has ended.
    enum HeldWork { HELD_UPDATE = 1, HELD_VALIDATE = 2, HELD_TRANSFER = 4 };
    bool holdWhileZeroing(int iWork)
    {
        if (!isZeroing())
            return false;
        m_iHeldWork |= iWork;
        return true;
    }
    // While the worker runs, the devices are its own too: work that gives them
    // a sensor or connects them is only noted (true) and done once it has ended.
    bool holdWhileMeasuring(int iWork)
    {
        if (!isRunning())
            return false;
        m_iHeldWork |= iWork;
        return true;
    }

    // The zeroing thread's error: its text to the log and the status bar.
    // Zeroing goes on; it ends when the thread has finished.
    void zero_err_multi()
    {
        QString sError;
        m_pZero->getError(sError);
        Tracer::Error(sError);
        sendMessage(sError);
    }
    // One character per channel: "1" zeroing, "E" failed, else neither;
    // channels beyond the text keep their marks. Taken by value: the zeroing
    // thread may drop the text's last other reference as soon as it was sent,
    // and this copy's release then orders the reads here before that drop.
    void zero_update_state(QString sRunState)
    {
        for (int i = 0; i < m_iMaxSensors && i < sRunState.size(); ++i) {
            m_vecTiles[i].bZeroing = sRunState.at(i) == QLatin1Char('1');
            m_vecTiles[i].bZeroError = sRunState.at(i) == QLatin1Char('E');
        }
        m_pReadout->SetMeasData(m_vecTiles);
        m_pReadout->update();
        QCoreApplication::processEvents();
    }
    // The zeroing thread has finished: the tiles leave "Zeroing" (their
    // failure marks stay), the panel returns and does what was held back
    // meanwhile, the run flag is released and the buttons return.
    void zero_ok_multi()
    {
        // finished() comes just before the thread is done; the devices are
        // the GUI thread's again once it is.
        m_pZero->wait();
        for (int i = 0; i < m_iMaxSensors; ++i)
            m_vecTiles[i].bZeroing = false;
        m_pReadout->SetMeasData(m_vecTiles);
        m_pReadout->update();
        m_pSettingsWidget->setEnabled(true);
        runHeldWork();
        emit stopped();
        setZeroButtons(true);
        Tracer::Info(m_cTexts.sZeroDone);
    }

    // The list from the sensor box, its change notification held back while
    // the box changes; the panel must exist.
    void attachSensorList(QComboBox* pBox) { m_cSensorList = CMultiSensorList(pBox); }

    void validateSensors()
    {
        if (holdWhileZeroing(HELD_VALIDATE) || holdWhileMeasuring(HELD_VALIDATE))
            return;
        MultiWindowShared::validateChannels(m_vecChannels, m_vecDevices, m_cSensorList, m_cTexts.cValidation,
                                            [this](const QString& sType, const QString& sSerial, const QString& sHost) {
                                                slot_addSensor(sType, sSerial, sHost, QString(), false);
                                            });
        updateSettings();
    }

    // The sensor of the chosen entry of pBox goes to the channel shown.
    void takeChosenSensor(QComboBox* pBox)
    {
        TRecord* pChannel = getCurrentChannel();
        if (pChannel == nullptr)
            return;
        const int iIndex = pBox->currentIndex();
        pChannel->sHost = pBox->itemData(iIndex, CMultiSensorList::ROLE_HOST).toString();
        pChannel->sType = pBox->itemData(iIndex, CMultiSensorList::ROLE_TYPE).toString();
        pChannel->sSerial = pBox->itemData(iIndex, CMultiSensorList::ROLE_SERIAL).toString();
        Tracer::Debug(BaseDlg::tr("Ch %1: %2 %3 Host:%4")
                          .arg(m_iCurChannel + 1)
                          .arg(pChannel->sType, pChannel->sSerial, pChannel->sHost));
        validateSensors();
    }

    void stepChannel(int iStep)
    {
        m_iCurChannel = MultiWindowShared::stepped(m_iCurChannel, m_iMaxSensors, iStep);
        updateSettings();
    }
    void stepMath(int iStep)
    {
        m_iCurMath = MultiWindowShared::stepped(m_iCurMath, s_iMathChannels, iStep);
        updateSettings();
    }

    bool panelShowsAChannel() const
    {
        return m_iCurChannel >= 0 && m_iCurChannel < m_iMaxSensors && m_iCurMath >= 0 && m_iCurMath < s_iMathChannels;
    }

    // Every channel tile shows its sensor and settings without a value until
    // the channel's next result, and so does every math tile, computed from
    // channel tiles, until the next result of one of its operands.
    void refreshChannelTiles()
    {
        for (int i = 0; i < m_iMaxSensors; ++i) {
            TTile& cTile = m_vecTiles[i];
            cTile.sName = QString::number(i + 1);
            cTile.sType = m_vecDevices[i]->GetSensorType();
            cTile.sSerial = m_vecDevices[i]->GetSensorSerial();
            cTile.sAlias = GetSensorAlias(cTile.sType, cTile.sSerial, cTile.sHost);
            cTile.iAvCount = m_vecChannels[i].iAvCnt;
            cTile.dAperture = m_vecChannels[i].dAperture;
            cTile.bShow = m_vecChannels[i].bInUse;
            cTile.bAvailable = m_vecChannels[i].bValid;
            MultiWindowShared::blankValues(cTile);
            cTile.bZeroing = false;
            cTile.bZeroError = false;
        }
        for (int m = 0; m < s_iMathChannels; ++m) {
            TTile& cTile = m_vecTiles[m_iMaxSensors + m];
            MultiWindowShared::blankValues(cTile);
            cTile.sUnit.clear();
        }
        m_pReadout->SetMeasData(m_vecTiles);
        m_pReadout->update();
    }

    // The tile of math channel m (0 to 3), on (bShown) or off, marked valid
    // when both its operand channels have a sensor assigned.
    void refreshMathTile(int m, bool bShown, int iChannelA, int iChannelB)
    {
        const int n = m_iMaxSensors;
        const bool bValid = iChannelA >= 0 && iChannelA < n && iChannelB >= 0 && iChannelB < n
                            && m_vecChannels[iChannelA].bInUse && m_vecChannels[iChannelB].bInUse;
        TTile cTile = m_vecTiles[n + m];
        cTile.bShow = bShown;
        cTile.bAvailable = bValid;
        cTile.bZeroing = false;
        cTile.bZeroError = false;
        MultiWindowShared::blankValues(cTile);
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

    // The tile of a math channel read from the settings, shown at once as its
    // lists would show it rather than only once a run begins; operands outside
    // the channels (0-based) show none.
    void restoreMathTile(int m, int iChannelA, int iChannelB)
    {
        const bool bShown = iChannelA >= 0 && iChannelA < m_iMaxSensors && iChannelB >= 0 && iChannelB < m_iMaxSensors;
        refreshMathTile(m, bShown, iChannelA, iChannelB);
    }

    // Start: the zero buttons off, the settings handed over by fTransfer, the
    // poll timer running and the worker started; nothing while it runs. A
    // transfer that fails (its line is logged) starts nothing: the log is
    // shown, the buttons return and the run ends at once.
    template <typename TWorker, typename TTransfer>
    void startWorker(TWorker* pWorker, TTransfer fTransfer)
    {
        if (pWorker == nullptr || pWorker->isRunning() || isZeroing())
            return;
        // The last run's thread has ended: what it held back is done first,
        // and nothing it queued is shown by this run.
        pWorker->wait();
        runHeldWork();
        pWorker->clearBuffer();
        m_cDrain.cancel();
        setZeroButtons(false);
        if (!fTransfer()) {
            emit showLog();
            setZeroButtons(true);
            emit stopped();
            return;
        }
        // A stop right after this start must not be lost.
        pWorker->resetStop();
        pWorker->start(QThread::InheritPriority);
        ++m_iOpenRuns;
    }
    // Waits up to iMSec ms on the program clock for the worker and the
    // zeroing thread to end. A zeroing thread still running is terminated
    // and logged; a worker still running is terminated, logged and shown in a
    // warning box of sText. A thread that not even termination ends is left
    // running with the devices it drives, so that the program can go on;
    // for the worker then true, and the window has no worker any more.
    bool waitForWorker(int iMSec, const QString& sText)
    {
        if (m_pWorker == nullptr)
            return false;
        const quint64 lEnd = CClock::nowNs() + quint64(qMax(0, iMSec)) * 1000000ULL;
        while ((m_pWorker->isRunning() || isZeroing()) && CClock::nowNs() < lEnd)
            CClock::sleepMs(s_iWaitSliceMs);
        endZeroing();
        return ThreadEnd::endWindowWorker(m_pWorker, 0, this, getMyName(), sText, [this] { leaveWorkerRunning(); });
    }
    // The window's worker, owned by the window; set once in its constructor,
    // null once the window has left it running.
    void setWorker(CMeasMultiBase* pWorker) { m_pWorker = pWorker; }
    // The worker's started and finished, with their status messages: the
    // sensor box off while it measures, the tiles without the values of the
    // run before until this run's results, the zero buttons back, the poll
    // timer stopped and the run flag released after it.
    void enterMeasuring(QWidget* pSensorBox)
    {
        pSensorBox->setEnabled(false);
        refreshChannelTiles();
        restartRefreshTime();
        // The poll runs once the worker's thread does.
        m_cPollTimer.setInterval(s_iPollMs);
        m_cPollTimer.start();
        sendMessage(m_cTexts.sStarted);
    }
    void leaveMeasuring(QWidget* pSensorBox)
    {
        // A start may follow the end of the thread before its finished is
        // handled here: that end is the earlier run's, and the run started
        // since keeps the poll and the controls until it ends itself.
        m_iOpenRuns = qMax(0, m_iOpenRuns - 1);
        if (m_iOpenRuns > 0)
            return;
        pSensorBox->setEnabled(true);
        setZeroButtons(true);
        m_cPollTimer.stop();
        m_cDrain.cancel();
        // finished() comes just before the thread is done; the devices are
        // the GUI thread's again once it is.
        if (m_pWorker != nullptr)
            m_pWorker->wait();
        runHeldWork();
        sendMessage(m_cTexts.sStopped);
        emit stopped();
    }
    // The worker's error: the status message, its text to the log, and the log shown.
    void logWorkerError()
    {
        sendMessage(m_cTexts.sMeasError);
        QString sError;
        m_pWorker->getError(sError);
        Tracer::Error(sError);
        emit showLog();
    }
    // Tile i from a result of channel i with the channel's record cChannel:
    // the fields both windows share; the values are the caller's.
    void fillChannelTile(TTile& cTile, const TRecord& cChannel, const CMultiRecordHead& cResult, int i)
    {
        cTile.bMath = false;
        cTile.bShow = cChannel.bInUse;
        cTile.bAvailable = cChannel.bValid;
        cTile.bZeroing = false;
        cTile.bZeroError = false;
        cTile.dFreq = cChannel.dFreq;
        cTile.iAvCount = int(cResult.lAvgCount);
        cTile.dAperture = cResult.dAperture;
        cTile.dLowLimit = cResult.dMinLevel;
        cTile.sName = QString::number(i + 1);
        cTile.sType = m_vecDevices[i]->GetSensorType();
        cTile.sSerial = m_vecDevices[i]->GetSensorSerial();
        cTile.sAlias = GetSensorAlias(cTile.sType, cTile.sSerial, cTile.sHost);
        cTile.bOffset = std::fabs(cChannel.dOffset) > 1e-12;
        cTile.bDutyCycle = cChannel.bDutyCycle;
        cTile.bSParam = cChannel.bSPara;
    }
    // Drains the worker's queue, one bounded batch per turn of the event
    // loop: the tile of each result of a channel in use, filled by
    // fillChannelTile, goes with the record and the result to fnTake, which
    // sets its values, stores it and sends the feeds; then the grid is
    // refreshed when due. A result of an unknown channel ends the drain with
    // the status message and sWhere's log line.
    template <typename TWorker, typename TTake>
    void drainResults(TWorker* pWorker, const QString& sWhere, TTake fnTake)
    {
        typename TWorker::MultiMeasData cData;
        double dTime = 0.0;
        int iCount = 0;
        bool bInvalid = false;
        m_cDrain.batch([&] {
            if (!pWorker->getData(cData, dTime, iCount))
                return false;
            const int i = cData.iChannel;
            if (i < 0 || i >= m_iMaxSensors) {
                bInvalid = true;
                return false;
            }
            const TRecord& cChannel = m_vecChannels[i];
            if (cChannel.bInUse) {
                TTile cTile = m_vecTiles[i];
                fillChannelTile(cTile, cChannel, cData, i);
                fnTake(cTile, cChannel, cData, i);
            }
            return true;
        });
        if (bInvalid) {
            sendMessage(BaseDlg::tr("Measurement error. See log for details."));
            Tracer::Error(sWhere + QStringLiteral(" - Invalid channel index."));
            return;
        }
        refreshWhenDue();
    }
    // The grid gets the tiles when the refresh is due.
    void refreshWhenDue()
    {
        if (!refreshDue())
            return;
        m_pReadout->SetMeasData(m_vecTiles);
        m_pReadout->update();
    }
    void restartRefreshTime() { m_lRefreshNs = CClock::nowNs(); }

    // The channels' custom commands from the debug-option lines "<sWord><k>=
    // <command>=": appended to channel k's, after ";", in the order given;
    // keys with "#" are comments. Nothing while the worker runs.
    void takeCustomCommands(const QStringList& lstOptions, const QString& sWord, bool bRunning)
    {
        if (bRunning)
            return;
        for (TRecord& cRecord : m_vecChannels)
            cRecord.sCustomCmd.clear();
        for (const QString& sLine : lstOptions) {
            QString sKey = sLine.section(QLatin1Char('='), 0, 0);
            if (sKey.contains(QLatin1Char('#')) || !sKey.contains(sWord, Qt::CaseInsensitive))
                continue;
            sKey.remove(sWord, Qt::CaseInsensitive);
            const int k = sKey.trimmed().toInt();
            if (k < 1 || k > m_vecChannels.size()) {
                Tracer::Error(BaseDlg::tr("Invalid channel number used with custom command."));
                continue;
            }
            QString& sCommands = m_vecChannels[k - 1].sCustomCmd;
            if (!sCommands.isEmpty())
                sCommands += QLatin1Char(';');
            sCommands += sLine.section(QLatin1Char('='), 1, 1).simplified();
        }
    }
    // True, restarting the refresh time, once 200 ms have passed since it was
    // restarted on the monotonic program clock.
    bool refreshDue()
    {
        const quint64 lNow = CClock::nowNs();
        if (lNow - m_lRefreshNs < quint64(s_iRefreshMs) * 1000000ULL)
            return false;
        m_lRefreshNs = lNow;
        return true;
    }

    static constexpr int s_iPollMs = 20;
    static constexpr int s_iRefreshMs = 200;
    static constexpr int s_iWaitSliceMs = 5;

    QWidget* m_pSettingsWidget = nullptr;
    TGrid* m_pReadout = nullptr;
    CMeasZeroMulti* m_pZero = nullptr;
    QTimer m_cPollTimer;
    CResultDrain m_cDrain{this, [this] { meas_hasdata(); }};
    quint64 m_lRefreshNs = 0;
    int m_iMaxSensors;
    int m_iCurChannel = 0;
    QVector<TRecord> m_vecChannels;
    QVector<CDeviceVisa*> m_vecDevices;
    QVector<TTile> m_vecTiles;
    int m_iCurMath = 0;
    CMultiSensorList m_cSensorList{nullptr};

private:
    // A validation refreshes the panel, which may transfer in its turn.
    void runHeldWork()
    {
        const int iWork = m_iHeldWork;
        m_iHeldWork = 0;
        if (iWork & HELD_VALIDATE)
            validateSensors();
        else if (iWork & HELD_UPDATE)
            updateSettings();
        if (iWork & HELD_TRANSFER)
            transferHeldSettings();
    }
    void setZeroButtons(bool bEnabled)
    {
        m_pZeroThis->setEnabled(bEnabled);
        m_pZeroAll->setEnabled(bEnabled);
    }
    // Zeroes the channels in use and valid, all of them or the current one,
    // in a new zeroing thread; a request that finds the worker or zeroing
    // running (or no current channel) only releases the run flag again.
    void startZeroing(bool bAll)
    {
        if ((!bAll && (m_iCurChannel < 0 || m_iCurChannel >= m_iMaxSensors)) || isRunning() || isZeroing()) {
            emit stopped();
            return;
        }
        emit started();
        Tracer::Info(bAll ? m_cTexts.sZeroAll : m_cTexts.sZeroOne);
        sendMessage(m_cTexts.sZeroing);
        setZeroButtons(false);
        m_pSettingsWidget->setEnabled(false);
        QVector<bool> cSelect(m_iMaxSensors, false);
        for (int i = 0; i < m_iMaxSensors; ++i) {
            cSelect[i] = m_vecChannels[i].bInUse && m_vecChannels[i].bValid && (bAll || i == m_iCurChannel);
            m_vecTiles[i].bZeroing = cSelect[i];
        }
        delete m_pZero;
        m_pZero = m_bOverTheAir ? new CMeasZeroOTAMulti(this, m_vecDevices, cSelect)
                                : new CMeasZeroMulti(this, m_vecDevices, cSelect);
        QObject::connect(m_pZero, &CMeasZeroMulti::meas_error, this, &CMultiWindowBase::zero_err_multi);
        QObject::connect(m_pZero, &CMeasZeroMulti::meas_update_state, this, &CMultiWindowBase::zero_update_state);
        QObject::connect(m_pZero, &QThread::finished, this, &CMultiWindowBase::zero_ok_multi);
        m_pReadout->SetMeasData(m_vecTiles);
        m_pReadout->update();
        if (bAll)
            QCoreApplication::processEvents();
        m_pZero->start(QThread::InheritPriority);
    }

    // The zeroing thread ended, or terminated; one that termination did not
    // end is given up with the devices it drives.
    void endZeroing()
    {
        if (m_pZero == nullptr)
            return;
        const ThreadEnd::EEnd eEnd = ThreadEnd::waitOrTerminate(m_pZero, 0);
        if (eEnd == ThreadEnd::ENDED)
            return;
        Tracer::Warning(BaseDlg::tr("%1: the zeroing thread did not end in time and was terminated.").arg(getMyName()));
        if (eEnd == ThreadEnd::STUCK) {
            ThreadEnd::leaveRunning(m_pZero, this, getMyName(), ThreadEnd::ZEROING);
            m_pZero = nullptr;
            m_bDevicesGivenUp = true;
        }
    }

    // Destroying a running thread aborts the program, and the worker still
    // drives the devices: both are given up (ThreadEnd::leaveRunning has
    // cut the worker off).
    void leaveWorkerRunning()
    {
        m_pWorker = nullptr;
        m_iOpenRuns = 0;
        m_cPollTimer.stop();
        m_cDrain.cancel();
        m_bDevicesGivenUp = true;
    }

    const bool m_bOverTheAir;
    const MultiWindowShared::WindowTexts m_cTexts;
    CMeasMultiBase* m_pWorker = nullptr;
    QAbstractButton* m_pZeroThis = nullptr;
    QAbstractButton* m_pZeroAll = nullptr;
    int m_iHeldWork = 0;
    // Runs started whose finished has not been handled yet.
    int m_iOpenRuns = 0;
    bool m_bDevicesGivenUp = false;
};
