// The older-format writer: a "WV" file from the vectors, markers as lists.
#include "WvDate.h"
#include "WvFormat.h"
#include "WvOutFile.h"

#include "Tracer.h"

// All input is checked before the file is opened, since opening cuts an existing file to zero
// length.
bool VkFileIO::DAWK_GenerateWvFile(cWvOutData* pData, const QString& sFileName)
{
    const QDateTime cNow = wvformat::writingTime();
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(tr("Creating waveform file %1...").arg(sFileName));
    if (!pData)
        return Tracer::Error(tr("Invalid input parameter."));
    const cWvOutData& cData = *pData;
    const qint64 lSamples = cData.lSamples;
    if (lSamples < 1)
        return Tracer::Error(tr("Number of points cannot be zero."));
    if (sFileName.isEmpty())
        return Tracer::Error(tr("Waveform file name is empty."));
    const bool bMarkers = !cData.vMarkers.isEmpty();
    // The loops below read through raw pointers up to lSamples, so the vectors in use must be long
    // enough. An empty marker vector means no markers.
    if (!wvformat::checkVectorLengths(cData, true, bMarkers))
        return false;

    emit ProgressUpdate(0, -1);
    const QByteArray cClock = wvformat::number(cData.dClock);
    Tracer::Info(tr("Clock rate is %1 Hz").arg(QString::fromLatin1(cClock)));
    wvformat::CWvOutFile cOut(sFileName);
    if (!cOut.open()) {
        Tracer::Error(tr("Error opening output file."));
        return Tracer::Error(cOut.errorString());
    }
    emit ProgressUpdate(10, -1);

    QByteArray cHead = "{TYPE:WV,0}";
    if (!cData.sComment.isEmpty())
        cHead += "{COMMENT:" + wvformat::tagText(cData.sComment, tr("The comment")) + "}";
    if (!cData.sCopyright.isEmpty())
        cHead += "{COPYRIGHT:" + wvformat::tagText(cData.sCopyright, tr("The copyright")) + "}";
    cOut.write(cHead);
    cOut.write(wvformat::dateTag(cNow));
    cOut.write("{CLOCK:" + cClock + "}");
    cOut.write("{SAMPLES:" + QByteArray::number(lSamples) + "}");
    if (bMarkers) {
        cOut.write("{CONTROL LENGTH:" + QByteArray::number(lSamples) + "}");
        const unsigned char* pMarkers = cData.vMarkers.constData();
        // Each list follows one bit through the whole record, so i starts at 0 again for every k.
        // The callback always returns true, which is why the result is not looked at.
        for (int k = 0; k < 4; ++k) {
            qint64 i = 0;
            wvformat::writeTransitionList(cOut, wvformat::controlListName(k), k, lSamples, [&](quint8& iByte) {
                iByte = pMarkers[i++];
                return true;
            });
        }
    }
    emit ProgressUpdate(50, -1);

    // Four bytes for each sample and one for the '#': 100 samples give 401.
    cOut.write("{WAVEFORM-" + QByteArray::number(4 * lSamples + 1) + ": #");
    const qint64 lStep = lSamples / 5;
    const float* pI = cData.vI.constData();
    const float* pQ = cData.vQ.constData();
    // A failed write ends the loop early, and finish() then reports it.
    for (qint64 i = 0; i < lSamples && cOut.ok(); ++i) {
        cOut.writeWord(wvformat::encodeOffsetNoMarkers(pI[i]));
        cOut.writeWord(wvformat::encodeOffsetNoMarkers(pQ[i]));
        // Reports 50, 62, 74, 86 and 98. With 7 samples lStep is 1, and the limit of 4 keeps i = 5
        // from reporting 110. Below 5 samples lStep is 0, and the first test prevents a division
        // by zero.
        if (lStep >= 1 && i % lStep == 0 && i / lStep <= 4)
            emit ProgressUpdate(50 + 12 * int(i / lStep), -1);
    }
    cOut.writeByte('}');
    if (!cOut.finish())
        return false;
    emit ProgressUpdate(100, -1);
    return true;
}
