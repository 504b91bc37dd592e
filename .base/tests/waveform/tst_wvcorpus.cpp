// The waveform reader on the fuzz corpus: every file recorded in
// wvcorpus-results.txt gives the same streams, fields, result and log lines as
// recorded. A changed reader that reads any file differently fails here, with a
// warning line for each such file that holds its name and its new digest. Files
// that a fuzz campaign added since are listed in the same form, to be recorded.
#include "BufferedIO.h"
#include "TraceCapture.h"
#include "VkFileIO.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

QByteArray number(double dValue)
{
    return QByteArray::number(dValue, 'g', 17);
}

// All bytes of a stream, or "<unreadable>".
QByteArray contentOf(BufferedIO& cStream)
{
    const qint64 lLength = cStream.streamLength();
    QByteArray cBytes(int(lLength), Qt::Uninitialized);
    if (lLength == 0)
        return cBytes;
    if (!cStream.restartAtBeginning() || !cStream.readBytes(unsigned(lLength), cBytes.data()))
        return QByteArrayLiteral("<unreadable>");
    return cBytes;
}

// One read of the file's bytes, with all four streams or the I/Q stream alone,
// into the hash: the result, every field, every stream and every log line.
void addRead(const QByteArray& cFileBytes, bool bAllStreams, QCryptographicHash& cHash)
{
    TraceCapture cTrace;
    BufferedIO acStreams[4];
    for (BufferedIO& cStream : acStreams)
        QVERIFY(cStream.initBuffer(false, false));
    VkFileIO::cWvInData cData;
    cData.sFileName = QStringLiteral("corpus.wv");
    cData.pIqStream = &acStreams[0];
    if (bAllStreams) {
        cData.pMarkerStream = &acStreams[1];
        cData.pTagStream = &acStreams[2];
        cData.pStatStream = &acStreams[3];
    }
    QByteArray cBytes = cFileBytes;
    QBuffer cFile(&cBytes);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    VkFileIO cReader;
    const bool bRead = cReader.ReadWvFile(cData, cFile);

    QByteArray cFields = (bRead ? "ok " : "failed ") + number(cData.dClock) + ' ' + QByteArray::number(cData.lSamples)
                         + ' ' + QByteArray::number(cData.lControlLength) + ' '
                         + QByteArray::number(cData.lWaveformHeaderValue) + ' ' + number(cData.dRmsOffsetMeasured)
                         + ' ' + number(cData.dPeakOffsetMeasured) + ' ' + number(cData.dRmsOffset) + ' '
                         + number(cData.dPeakOffset) + ' ' + QByteArray::number(int(cData.eType)) + ' '
                         + (cData.bMultiSegment ? "mseg " : "single ") + (cData.bExtendedLists ? "ext\n" : "plain\n");
    for (const QString& sText : { cData.sComment, cData.sCopyright, cData.sSystem, cData.sDate })
        cFields += sText.toUtf8() + '\n';
    for (const VkFileIO::CMSEGDef& cSegment : qAsConst(cData.vSegments))
        cFields += QByteArray::number(cSegment.lStart) + ' ' + QByteArray::number(cSegment.lLength) + ' '
                   + number(cSegment.dClock) + ' ' + number(cSegment.dDuration) + '\n';
    cHash.addData(cFields);
    for (BufferedIO& cStream : acStreams) {
        const QByteArray cContent = contentOf(cStream);
        cHash.addData(QByteArray::number(cContent.size()) + ':');
        cHash.addData(cContent);
    }
    // The read-back above logs nothing of its own on success.
    cHash.addData(cTrace.all().join(QLatin1Char('\n')).toUtf8());
}

} // namespace

class TestWvCorpus : public QObject
{
    Q_OBJECT

private slots:
    void readsAsRecorded();
};

void TestWvCorpus::readsAsRecorded()
{
    QFile cRecord(QStringLiteral(LUMETRA_WV_CORPUS_RESULTS));
    QVERIFY2(cRecord.open(QIODevice::ReadOnly), qPrintable(cRecord.fileName()));
    QMap<QString, QByteArray> cExpected;
    for (const QByteArray& cLine : cRecord.readAll().split('\n')) {
        const QList<QByteArray> lstParts = cLine.split(' ');
        if (lstParts.size() == 2)
            cExpected.insert(QString::fromLatin1(lstParts[0]), lstParts[1]);
    }
    const QDir cCorpus(QStringLiteral(LUMETRA_WV_CORPUS));
    const QStringList lstFiles = cCorpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!lstFiles.isEmpty());

    for (auto it = cExpected.cbegin(); it != cExpected.cend(); ++it)
        QVERIFY2(lstFiles.contains(it.key()), qPrintable(it.key() + " is recorded but not in the corpus"));

    int iDiffering = 0;
    for (const QString& sName : lstFiles) {
        QFile cFile(cCorpus.filePath(sName));
        QVERIFY2(cFile.open(QIODevice::ReadOnly), qPrintable(cFile.fileName()));
        const QByteArray cBytes = cFile.readAll();
        QCryptographicHash cHash(QCryptographicHash::Sha1);
        addRead(cBytes, true, cHash);
        addRead(cBytes, false, cHash);
        if (QTest::currentTestFailed())
            return;
        const QByteArray cDigest = cHash.result().toHex();
        if (!cExpected.contains(sName)) {
            qInfo("not recorded: %s %s", qPrintable(sName), cDigest.constData());
            continue;
        }
        if (cExpected.value(sName) != cDigest) {
            qWarning("%s %s", qPrintable(sName), cDigest.constData());
            ++iDiffering;
        }
    }
    QVERIFY2(iDiffering == 0,
             qPrintable(QStringLiteral("%1 of %2 files read differently").arg(iDiffering).arg(lstFiles.size())));
}

QTEST_GUILESS_MAIN(TestWvCorpus)
#include "tst_wvcorpus.moc"
