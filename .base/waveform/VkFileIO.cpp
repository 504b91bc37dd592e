/*
 * Keeps the break and error state of the waveform I/O object and writes the plain I/Q export file.
 * cancel() and the two attached flags meet in checkUserBreak(); progressBreak() asks it only after
 * events have run, so a cancel() triggered by one of those events stops the operation at the same
 * step. The export takes two sample lists of equal length and reports a failure through Tracer and
 * its return value, not through the stored error text.
 */
#include "VkFileIO.h"
#include "WvEvents.h"

#include "QtFileTool.h"
#include "Tracer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

constexpr int s_iIbnHeaderBytes = 40;

} // namespace

VkFileIO::VkFileIO() = default;

void VkFileIO::cancel()
{
    m_bUserBreak = true;
}

void VkFileIO::setAbortFlags(const std::atomic<bool>* pbAbort1, const std::atomic<bool>* pbAbort2)
{
    // Only the pointers are kept, so each flag must outlive its use here or be detached with null
    // first.
    m_pbAbort1 = pbAbort1;
    m_pbAbort2 = pbAbort2;
}

bool VkFileIO::progressBreak(int iPercentage, int iRemaining)
{
    emit ProgressUpdate(iPercentage, iRemaining);
    wvformat::letEventsRun();
    return checkUserBreak();
}

bool VkFileIO::checkUserBreak() const
{
    if (m_bUserBreak)
        return true;
    if (m_pbAbort1 && *m_pbAbort1)
        return true;
    if (m_pbAbort2)
        return *m_pbAbort2;
    return false;
}

QString VkFileIO::getErrorText()
{
    QString sText;
    sText.swap(m_sErrorText);
    return sText;
}

VkFileIO::E_WV_TARGET VkFileIO::getTargetWvType(const E_WV_TYPE& eType)
{
    return eType == WV_DYK ? WV_TARGET_DYK : WV_TARGET_KUX;
}

bool VkFileIO::createFileList(QStringList& pszFiles, qint64& lSize, const QString& sPath)
{
    return QtFileTool::createFileList(pszFiles, lSize, sPath);
}

void VkFileIO::ByteSwap(char* pBuffer, int iLength)
{
    // Swaps from both ends inwards: for 4 bytes 0 with 3, then 1 with 2. An odd middle byte stays,
    // and a length of 0 or 1 changes nothing.
    for (int iLow = 0, iHigh = iLength - 1; iLow < iHigh; ++iLow, --iHigh)
        std::swap(pBuffer[iLow], pBuffer[iHigh]);
}

bool VkFileIO::SaveIQAsIbn(const QString& sFile, const QList<float>& cI, const QList<float>& cQ, int iValueA,
                           int iValueB)
{
    if (cI.size() != cQ.size()) {
        Tracer::Trace(Tracer::LevelFile, tr("I and Q data array dimensions disagree."));
        return false;
    }
    if (cI.isEmpty()) {
        Tracer::Trace(Tracer::LevelFile, tr("I and Q data array size is zero."));
        return false;
    }
    QFile cFile(sFile);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Tracer::Trace(Tracer::LevelFile, tr("Cannot open destination file."));
        return false;
    }
    // Zero-filled first, so the gaps between the fields below are written as zeros. Header numbers
    // are little-endian, unlike the samples behind them.
    uchar aHeader[s_iIbnHeaderBytes] = {};
    qToLittleEndian<quint32>(s_iIbnHeaderBytes, aHeader);
    qToLittleEndian<qint32>(cI.size(), aHeader + 4);
    std::memcpy(aHeader + 8, "V&K", 4);
    qToLittleEndian<qint32>(iValueB, aHeader + 20);
    const double dValueA = iValueA;
    // The double goes through an integer of the same size so that its bytes can be put in
    // little-endian order.
    quint64 iBits;
    std::memcpy(&iBits, &dValueA, sizeof iBits);
    qToLittleEndian<quint64>(iBits, aHeader + 28);
    bool bWritten = cFile.write(reinterpret_cast<const char*>(aHeader), sizeof aHeader) == sizeof aHeader;

    // The stream continues behind the header. At its default precision QDataStream widens each
    // float to 8 bytes, so 3 samples give 40 + 2 * 3 * 8 = 88 bytes.
    QDataStream cOut(&cFile);
    for (const float fValue : cI)
        cOut << fValue;
    for (const float fValue : cQ)
        cOut << fValue;
    // flush() brings out errors of data still buffered; its result is taken before close(), and
    // error() then covers the close itself.
    bWritten = bWritten && cOut.status() == QDataStream::Ok && cFile.flush();
    cFile.close();
    if (!bWritten || cFile.error() != QFileDevice::NoError) {
        Tracer::Trace(Tracer::LevelFile, tr("Cannot write destination file."));
        return false;
    }
    return true;
}

bool createLargeTestFile(QTemporaryFile& cFile)
{
    // A unique name of the temporary folder: an existing file or a planted link
    // is never written through.
    if (!cFile.isOpen() && !cFile.open())
        return false;
    for (int i = 0; i < 100; ++i) {
        char szLine[32];
        // A line has 17 characters, such as "0x0063    0x0063" and the line feed for 99, so it
        // fits the buffer, and 100 lines make 1700 bytes.
        const int iLength = std::snprintf(szLine, sizeof szLine, "0x%04x    0x%04x\n", i, i);
        if (cFile.write(szLine, iLength) != iLength)
            return false;
    }
    return cFile.flush();
}
