// Frequency and level lists of a signal generator, sent as blocks of doubles.
#include "VisaCalls.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const char* const s_pszPrefix = "SOUR1:";
const int s_iLearnPauseMs = 500;

} // namespace

// Sends the values as a definite-length block: "#", the number of digits in the byte count, the
// byte count, then the data. Three values are 24 bytes, so the header ends in "#224"; 100 values
// give "#3800".
bool VisaDevice::sendDoubleBlock(const QString& sHeader, const double* pdValues, int iCount)
{
    const qint64 lBytes = qint64(iCount) * 8;
    const QByteArray cHeader =
        (QLatin1String(s_pszPrefix) + sHeader + QStringLiteral(" #%1%2").arg(visaio::decimalDigits(lBytes)).arg(lBytes))
            .toLatin1();
    // The message is one buffer: header and values must fit what it can hold.
    const qint64 lTotal = cHeader.size() + lBytes;
    // The sum is kept in 64 bits, so this test comes before the size is narrowed to int for the
    // buffer.
    if (lTotal > std::numeric_limits<int>::max() - 64)
        return Tracer::Error(tr("'%1' with %2 values does not fit one message.").arg(sHeader).arg(iCount));
    QVector<char> cBlock(static_cast<int>(lTotal));
    std::memcpy(cBlock.data(), cHeader.constData(), size_t(cHeader.size()));
    char* pOut = cBlock.data() + cHeader.size();
    for (int i = 0; i < iCount; ++i, pOut += 8) {
        quint64 lBits = 0;
        // Copying the bits into an integer allows the byte order to be set, so the values go out
        // little-endian on any host.
        std::memcpy(&lBits, &pdValues[i], 8);
        qToLittleEndian(lBits, pOut);
    }
    return WriteBin(cBlock);
}

// Arguments and the open state are checked before anything is sent. Then the folder is set, an old
// list file deleted, the new one selected and filled, and with bActivate also started.
bool VisaDevice::TOV_GenerateRFList(T_RF_DATA* pData, const QString& sListFile, bool bActivate)
{
    if (!pData)
        return false;
    Tracer::Info(tr("Creating RF list file '%1'").arg(sListFile));
    if (!pData->pdFreq || !pData->pdPower)
        return Tracer::Error(tr("RF list '%1' has no frequency or level values.").arg(sListFile));
    if (pData->iCount < 1 || pData->iCount > s_iMaxRfListPoints)
        return Tracer::Error(tr("RF list '%1' has %2 points; a list holds 1 to %3 points.")
                                 .arg(sListFile)
                                 .arg(pData->iCount)
                                 .arg(s_iMaxRfListPoints));
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    if (!isSafeMmemText(sListFile))
        return false;

    QString sDrive, sDir, sFileName, sBaseName, sExtension;
    splitPath(sListFile, sDrive, sDir, sFileName, sBaseName, sExtension);
    if (!setDirectory(sDrive, sDir))
        return Tracer::Error(tr("Error setting instrument target directory."));
    // A folder just created leaves the refused change in the error queue, which
    // would fail the block transfers below.
    checkErr();
    const QString sPrefix = QLatin1String(s_pszPrefix);
    // With activation the generator leaves list mode and its output goes off before the list is
    // replaced; the setup below turns the output on again.
    if (bActivate
        && (!Write(sPrefix + QStringLiteral("FREQ:MODE CW; *OPC?")) || !Write(sPrefix + QStringLiteral("STAT OFF; *OPC?"))))
        return false;

    // A list file that is not on the instrument yet is created by the selection below.
    bool bExists = true;
    const QString sFolder = sDrive + sDir;
    if (!sFolder.isEmpty()) {
        QList<DirEntry> cEntries;
        if (!readDirectory(cEntries, sFolder))
            return false;
        bExists = std::any_of(cEntries.cbegin(), cEntries.cend(), [&](const DirEntry& cEntry) {
            return cEntry.sType != QLatin1String("DIR") && cEntry.sName == sFileName;
        });
    }
    // deleteFile reports an error for a file missing from its folder, so it is called only when
    // the catalog shows the file. The false argument suppresses the question.
    if (bExists && !deleteFile(sListFile, false))
        return false;
    if (!Write(sPrefix + QStringLiteral("LIST:SEL '") + sListFile + QStringLiteral("'; *OPC?")))
        return false;

    // Scales in place, 2.5 becoming 2.5e9, so the caller's array holds the larger values
    // afterwards. Returns above this point leave it unchanged.
    for (int i = 0; i < pData->iCount; ++i)
        pData->pdFreq[i] *= 1e9;
    if (!sendDoubleBlock(QStringLiteral("LIST:FREQ"), pData->pdFreq, pData->iCount)
        || !sendDoubleBlock(QStringLiteral("LIST:POW"), pData->pdPower, pData->iCount))
        return false;
    // Without activation the list is stored and selected, but the generator's mode and output stay
    // as they were.
    if (!bActivate)
        return true;

    // Sent in this order, stopping at the first failure. The dwell time goes out in milliseconds
    // with at most six significant digits, so 12.5 is written as "12.5 ms".
    const QStringList pszSetup = {
        QStringLiteral("STAT ON; *OPC?"),
        QStringLiteral("LIST:DWEL %1 ms; *OPC?").arg(QString::asprintf("%g", pData->dDwell)),
        QStringLiteral("LIST:MODE AUTO; *OPC?"),
        QStringLiteral("LIST:TRIG:SOUR AUTO; *OPC?"),
        QStringLiteral("LIST:LEAR; *OPC?"),
    };
    for (const QString& sCommand : pszSetup) {
        if (!Write(sPrefix + sCommand))
            return false;
    }
    // Gives the generator time after learning the list before it is switched to list mode.
    CClock::sleepMs(s_iLearnPauseMs);
    // The trigger is sent only if the switch to list mode succeeded.
    return Write(sPrefix + QStringLiteral("FREQ:MODE LIST; *OPC?"))
        && Write(sPrefix + QStringLiteral("LIST:TRIG:EXEC; *OPC?"));
}
