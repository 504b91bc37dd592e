#pragma once

#include "BaseDlg.h"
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
#include "CMessageBoxes.h"

#include <QComboBox>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <cmath>
#include <limits>

// What the two multi-sensor windows share: the channels with their records,
// devices and tiles, the channel and math channel shown in the panel, the
// sensor list and the answers to the main window's capability queries.
// TRecord is the window's channel record, TTile its grid's tile record.
template <typename TRecord, typename TTile>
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

protected:
    static constexpr int s_iMathChannels = 4;

    // iChannels device objects, records and tiles (and four math tiles), the
    // defaults taken from the first device.
    CMultiWindowBase(QWidget* pParent, Qt::WindowFlags eFlags, int iChannels, bool bOverTheAir,
                     const MultiWindowShared::ValidationTexts& cTexts)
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
    // The derived window has joined its threads by now.
    ~CMultiWindowBase() override
    {
        qDeleteAll(m_vecDevices);
        m_vecDevices.clear();
    }

    // The panel and the tiles from the records.
    virtual void updateSettings() = 0;

    // The list from the sensor box, its change notification held back while
    // the box changes; the panel must exist.
    void attachSensorList(QComboBox* pBox) { m_cSensorList = CMultiSensorList(pBox); }

    void validateSensors()
    {
        MultiWindowShared::validateChannels(m_vecChannels, m_vecDevices, m_cSensorList, m_cTexts,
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
    // the channel's next result.
    template <typename TGrid>
    void refreshChannelTiles(TGrid* pGrid)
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
        pGrid->SetMeasData(m_vecTiles);
        pGrid->update();
    }

    // The tile of the math channel shown, on (bShown) or off, marked valid
    // when both its operand channels have a sensor assigned.
    template <typename TGrid>
    void refreshMathTile(TGrid* pGrid, bool bShown, int iChannelA, int iChannelB)
    {
        const int n = m_iMaxSensors;
        const bool bValid = iChannelA >= 0 && iChannelA < n && iChannelB >= 0 && iChannelB < n
                            && m_vecChannels[iChannelA].bInUse && m_vecChannels[iChannelB].bInUse;
        TTile cTile = m_vecTiles[n + m_iCurMath];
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
        cTile.sName = QStringLiteral("M %1").arg(m_iCurMath + 1);
        cTile.sType.clear();
        cTile.sSerial.clear();
        cTile.sAlias.clear();
        m_vecTiles[n + m_iCurMath] = cTile;
        pGrid->SetMeasData(m_vecTiles);
        pGrid->update();
    }

    // Start: the zero buttons off, the settings handed over by fTransfer, the
    // poll timer running and the worker started; nothing while it runs.
    template <typename TWorker, typename TTransfer>
    void startWorker(TWorker* pWorker, QWidget* pZeroThis, QWidget* pZeroAll, TTransfer fTransfer)
    {
        if (pWorker->isRunning())
            return;
        pZeroThis->setEnabled(false);
        pZeroAll->setEnabled(false);
        fTransfer();
        m_cPollTimer.setInterval(s_iPollMs);
        m_cPollTimer.start();
        // A stop right after this start must not be lost.
        pWorker->resetStop();
        pWorker->start(QThread::InheritPriority);
    }
    // Waits up to iMSec ms on the program clock for the worker to end, then
    // terminates it with a warning box of sText.
    void waitForWorker(QThread* pWorker, int iMSec, const QString& sText)
    {
        const quint64 lEnd = CClock::nowNs() + quint64(qMax(0, iMSec)) * 1000000ULL;
        while (pWorker->isRunning() && CClock::nowNs() < lEnd)
            CClock::sleepMs(s_iWaitSliceMs);
        if (!pWorker->isRunning())
            return;
        pWorker->terminate();
        pWorker->wait();
        CMessageBoxes::warning(this, BaseDlg::tr("Error"), sText);
    }
    // The worker's started and finished: the sensor box off while it measures,
    // the zero buttons back and the poll timer stopped after it.
    void enterMeasuring(QWidget* pSensorBox)
    {
        pSensorBox->setEnabled(false);
        restartRefreshTime();
    }
    void leaveMeasuring(QWidget* pSensorBox, QWidget* pZeroThis, QWidget* pZeroAll)
    {
        pSensorBox->setEnabled(true);
        pZeroThis->setEnabled(true);
        pZeroAll->setEnabled(true);
        m_cPollTimer.stop();
    }
    // The worker's error text to the log, and the log shown.
    void logWorkerError(CMeasMultiBase* pWorker)
    {
        QString sError;
        pWorker->getError(sError);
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
    // The grid gets the tiles when the refresh is due.
    template <typename TGrid>
    void refreshWhenDue(TGrid* pGrid)
    {
        if (!refreshDue())
            return;
        pGrid->SetMeasData(m_vecTiles);
        pGrid->update();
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
    QTimer m_cPollTimer;
    quint64 m_lRefreshNs = 0;
    int m_iMaxSensors;
    int m_iCurChannel = 0;
    QVector<TRecord> m_vecChannels;
    QVector<CDeviceVisa*> m_vecDevices;
    QVector<TTile> m_vecTiles;
    int m_iCurMath = 0;
    CMultiSensorList m_cSensorList{nullptr};

private:
    const bool m_bOverTheAir;
    const MultiWindowShared::ValidationTexts m_cTexts;
};
