// What the limit monitor does with each feed value: conversion, the limit
// check, the status table, the event line with its message list, event
// file and TCP client, and the warning sound.
#include "MonitorDlg.h"

#include "CSound.h"

#include <QHash>
#include <QIcon>
#include <QListWidgetItem>
#include <QTableWidgetItem>

#include <cmath>

namespace {

// The image of a channel's state, read once: an icon made from a file name
// decodes the file.
const QIcon& stateImage(const MonitorChannelData& cChannel)
{
    static QHash<QString, QIcon> s_cImages;
    const QString sFile = cChannel.stateIcon();
    auto it = s_cImages.find(sFile);
    if (it == s_cImages.end())
        it = s_cImages.insert(sFile, QIcon(sFile));
    return *it;
}

} // namespace

void MonitorDlg::slot_datasink_receive_data(QString sName, double dData, double dMeasTime)
{
    if (!m_bEnabled)
        return;
    const QString sMeas = sName.section(QLatin1Char(':'), 0, 0);
    const QString sChannel = sName.section(QLatin1Char(':'), 1, 1);
    const QString sUnit = sName.section(QLatin1Char(':'), 2, 2);
    if (sMeas.isEmpty() || sChannel.isEmpty() || sMeas != m_sSourceMeas)
        return;
    const QString sKey = sChannel + QStringLiteral(" /") + sUnit;
    for (int i = 0; i < s_iChannels; ++i) {
        ChannelData& cChannel = m_vecChannels[i];
        if (!cChannel.isActive() || cChannel.sMeasurand != sKey)
            continue;
        cChannel.takeValue(dData, sUnit, dMeasTime);
        processLimitCheck(i);
    }
}

void MonitorDlg::processLimitCheck(int iCh)
{
    if (iCh < 0 || iCh >= s_iChannels || !m_vecChannels[iCh].hasLimits())
        return;
    ChannelData& cChannel = m_vecChannels[iCh];
    // Whole seconds of the time stamp after the start; the time of day wraps.
    const double dSeconds = std::isfinite(cChannel.dTime) ? std::fmod(cChannel.dTime, 86400.0) : 0.0;
    cChannel.cIncident = m_cStartTime.addSecs(static_cast<int>(dSeconds));
    const bool bChanged = cChannel.judge();
    updateTableState(iCh);
    if (bChanged)
        writeLogEntry(iCh);
    if (cChannel.anyViolation() && m_bSound)
        playWarningSound();
}

void MonitorDlg::updateTableState(int iCh)
{
    if (iCh < 0 || iCh >= s_iChannels)
        return;
    const ChannelData& cChannel = m_vecChannels[iCh];
    const QString sNumber = QString::number(iCh + 1);
    for (int iRow = 0; iRow < tw_status->rowCount(); ++iRow) {
        const QTableWidgetItem* pNumber = tw_status->item(iRow, 0);
        if (!pNumber || pNumber->text() != sNumber)
            continue;
        if (QTableWidgetItem* pStatus = tw_status->item(iRow, 2)) {
            pStatus->setText(cChannel.tableStatus());
            pStatus->setIcon(stateImage(cChannel));
        }
        QTableWidgetItem* pIncident = tw_status->item(iRow, 3);
        if (pIncident && cChannel.anyViolation())
            pIncident->setText(cChannel.cIncident.toString(QStringLiteral("HH:mm:ss")));
    }
}

void MonitorDlg::writeLogEntry(int iCh)
{
    if (iCh < 0 || iCh >= s_iChannels)
        return;
    const ChannelData& cChannel = m_vecChannels[iCh];
    const QString sLine = monitorEventLine(cChannel);
    while (lv_messages->count() >= s_iMaxMessages)
        delete lv_messages->takeItem(0);
    lv_messages->addItem(new QListWidgetItem(stateImage(cChannel), sLine));
    // One scroll for all events of this turn of the event loop.
    m_cScrollTimer.start();
    writeLogFile(sLine);
    writeTcpIpEntry(sLine + QLatin1Char('\n'));
}

void MonitorDlg::writeLogFile(const QString& sLine)
{
    if (m_bWriteFile && m_cEventFile.isOpen())
        m_cEventFile.writeLine(sLine);
}

void MonitorDlg::playWarningSound()
{
    if (!CSound::hasOutputDevice())
        return;
    if (!m_pSound->isPlaying())
        m_pSound->play();
}
