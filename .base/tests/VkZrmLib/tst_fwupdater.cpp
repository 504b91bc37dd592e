// Firmware updates through the exported functions against simulated sensors whose
// boot loader takes the download, on a clock that runs twenty times faster.

#include "apihelpers.h"

#include <zip.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared byte for byte after a successful run, so the double spaces and line breaks count.
const char* const s_pszUnplugText =
    "Firmware-Update done.  You should unplug the Sensor from the USB and\n"
    "connect it temporary to a DIFFERENT USB-port (due to a possible Kernel\n"
    "USB-driver flaw!).  If no other port is available, please reboot...\n";

// A firmware file without checks: the header, then iPayload bytes of a pattern.
QByteArray firmwareFile(int iPayload, uint8_t iMode = 0)
{
    // The zero fill leaves the check flags at offset 10 clear, so the file suits any sensor until
    // a test sets them.
    QByteArray cFile(236, '\0');
    // Copies the eight characters without the terminating null.
    memcpy(cFile.data(), "fuhdr_01", 8);
    cFile[8] = char(236); // payload offset, little-endian
    // 0 makes a plain firmware file, 13 a container whose payload is a ZIP archive.
    cFile[232] = char(iMode);
    // The added i / 256 shifts the pattern by one for each block of 256 bytes: byte 0 is 0, byte
    // 256 is 1792 + 1, which is 1 in a char. Without it all blocks would be alike and a swapped
    // one would go unnoticed.
    for (int i = 0; i < iPayload; ++i)
        cFile.append(char(i * 7 + i / 256));
    return cFile;
}

bool writeFile(const QString& sPath, const QByteArray& cData)
{
    // A short write counts as a failure, like a file that cannot be opened.
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(cData) == cData.size();
}

// A container: the header with the container mode, then a ZIP archive of the files.
QByteArray containerFile(const QString& sScratch, const QList<QPair<QByteArray, QByteArray>>& cFiles)
{
    const QByteArray aZip = QFile::encodeName(sScratch + "/container.zip");
    // Creates the archive anew, so several tests can use the same scratch name one after the
    // other.
    zipFile pZip = zipOpen64(aZip.constData(), APPEND_STATUS_CREATE);
    for (const auto& cFile : cFiles) {
        zip_fileinfo cInfo = {};
        zipOpenNewFileInZip(pZip, cFile.first.constData(), &cInfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(pZip, cFile.second.constData(), unsigned(cFile.second.size()));
        zipCloseFileInZip(pZip);
    }
    // Closing writes the archive's central directory, so it has to happen before the file is read
    // back.
    zipClose(pZip, nullptr);
    QFile cZip(QString::fromLocal8Bit(aZip));
    cZip.open(QIODevice::ReadOnly);
    // With no payload of its own firmwareFile gives just the 236 header bytes, and the payload
    // offset of 236 then points at the start of the archive.
    return firmwareFile(0, 13) + cZip.readAll();
}

struct Outcome
{
    // The -1 values show what was not asked for: after a failed start iState keeps its -1, since
    // runUpdate does not query the state there.
    int iState = -1;
    long lError = -1;
    long lProgress = -1;
    QByteArray cText;
};

// Waits for a started update to return to the idle state, then closes it.
Outcome finishUpdate(ZrmUpdateHandle& pHandle)
{
    Outcome cOutcome;
    QElapsedTimer cTimer;
    cTimer.start();
    // Polls about every 5 ms for up to 20 seconds. On a timeout iState stays different from 0,
    // which the callers that compare it report as a failure.
    do {
        QTest::qWait(5);
        ZrmUpdateGetState(pHandle, &cOutcome.iState);
    } while (cOutcome.iState != 0 && cTimer.elapsed() < 20000);
    // Error, progress and text belong to the handle, so they are fetched before ZrmUpdateClose
    // ends it.
    cOutcome.lError = ZrmUpdateGetError(pHandle);
    cOutcome.lProgress = ZrmUpdateGetProgress(pHandle);
    cOutcome.cText = ZrmUpdateGetInfoText(pHandle);
    ZrmUpdateClose(&pHandle);
    return cOutcome;
}

// Starts an update and waits for the updater to return to its idle state.
Outcome runUpdate(const QByteArray& cResource, const QString& sFile, long* plStart = nullptr)
{
    ZrmUpdateHandle pHandle = nullptr;
    const long lStart = ZrmUpdateOpen(cResource.constData(), QFile::encodeName(sFile).constData(), &pHandle);
    // Hands out the return value of the start itself, which startErrors compares with the error
    // kept in the handle.
    if (plStart)
        *plStart = lStart;
    if (lStart == 0)
        return finishUpdate(pHandle);
    // A failed start still leaves a handle that answers for error and text and has to be closed,
    // but there is no run to wait for.
    Outcome cOutcome;
    cOutcome.lError = ZrmUpdateGetError(pHandle);
    cOutcome.lProgress = ZrmUpdateGetProgress(pHandle);
    cOutcome.cText = ZrmUpdateGetInfoText(pHandle);
    ZrmUpdateClose(&pHandle);
    return cOutcome;
}

} // namespace

// The tests share one open driver and one simulated bus. Each run plugs a sensor of its own, and
// the folder named by TEMP serves as a witness: it has to be empty before and after a run.
class TestFwUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void updatesPlainFile();
    void updatesEveryFileOfAContainer();
    void containerProgressNamesEachFile();
    void failures_data();
    void failures();
    void startErrors_data();
    void startErrors();
    void nullHandles();
    void cancelEndsTheThread();
    void cancelDuringDownloadRestartsTheSensor();

private:
    QByteArray plug(const QByteArray& cKeys);

    // Becomes TEMP and must stay empty between runs. The input files and the scratch archive
    // therefore live in the second folder.
    QTemporaryDir m_cTemp;
    QTemporaryDir m_cFiles;
    // Also names the sensor plugged last: containerProgressNamesEachFile builds its "s" name from
    // it.
    int m_iSensors = 0;
};

void TestFwUpdater::initTestCase()
{
    // The simulated bus is selected and its clock set before the driver opens. A scale of 0.05
    // turns one second into 50 ms.
    QVERIFY(sim("select"));
    QVERIFY(sim("clock scale 0.05"));
    QCOMPARE(ZrmOpenDriver(), 0L);
    // Gives the updater a temporary folder that nobody else writes to, so whatever is found there
    // was left by a run.
    qputenv("TEMP", m_cTemp.path().toUtf8());
}

void TestFwUpdater::cleanupTestCase()
{
    ZrmCloseDriver();
}

void TestFwUpdater::init()
{
    // A failed check in init skips the test function, so leftovers of one test are not blamed on
    // the checks of the next.
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

// Plugs a sensor with a fresh name and serial number and answers its resource name. The first call
// sends "plug s1 serial=101 bootloader=ok", the second uses s2 and 102. Earlier sensors are not
// unplugged here, so the numbers must not repeat.
QByteArray TestFwUpdater::plug(const QByteArray& cKeys)
{
    ++m_iSensors;
    QByteArray cResource;
    sim("plug s" + QByteArray::number(m_iSensors) + " serial=10" + QByteArray::number(m_iSensors) + " " + cKeys,
        &cResource);
    return cResource;
}

void TestFwUpdater::updatesPlainFile()
{
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(5000)));
    const Outcome cOutcome = runUpdate(plug("bootloader=ok"), sFile);
    QCOMPARE(cOutcome.iState, 0);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.lProgress, 100L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
    // The private folder went with the run.
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::updatesEveryFileOfAContainer()
{
    const QString sFile = m_cFiles.filePath("two.zrm");
    // The second name points out of the folder it is unpacked to. The update must still go through
    // and leave TEMP empty.
    QVERIFY(writeFile(sFile, containerFile(m_cFiles.path(), {{"a.zrm", firmwareFile(3000)},
                                                             {"../b.zrm", firmwareFile(100)}})));
    const Outcome cOutcome = runUpdate(plug("bootloader=ok"), sFile);
    QCOMPARE(cOutcome.iState, 0);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::containerProgressNamesEachFile()
{
    const QString sFile = m_cFiles.filePath("two.zrm");
    QVERIFY(writeFile(sFile, containerFile(m_cFiles.path(), {{"a.zrm", firmwareFile(3000)},
                                                             {"b.zrm", firmwareFile(100)}})));
    // In this mode the test drives the boot loader: a "step" command lets one query pass and
    // answers its text, so the updater's info text and progress can be compared at a known point.
    const QByteArray cResource = plug("bootloader=stepwise");
    const QByteArray cName = "s" + QByteArray::number(m_iSensors);
    ZrmUpdateHandle pHandle = nullptr;
    QCOMPARE(ZrmUpdateOpen(cResource.constData(), QFile::encodeName(sFile).constData(), &pHandle), 0L);
    // Each file takes two erasing, two programming and one manifestation query, while
    // the sensor's progress byte rises by 25 a query; the updater is seen at each one.
    const char* const aExpected[] = {
        "5 1: Erasing flash (#1 of 2)... at 11",     "5 1: Erasing flash (#1 of 2)... at 24",
        "5 2: Programming flash (#1 of 2)... at 36", "5 2: Programming flash (#1 of 2)... at 49",
        "5 4: Programming finished at 49",           "5 1: Erasing flash (#2 of 2)... at 61",
        "5 1: Erasing flash (#2 of 2)... at 74",     "5 2: Programming flash (#2 of 2)... at 86",
        "5 2: Programming flash (#2 of 2)... at 99", "5 4: Programming finished at 99",
    };
    // The first pass must build "5 1: Erasing flash (#1 of 2)... at 11" from the query, the info
    // text and the progress. The two files share one scale: the first ends at 49, the second at
    // 99, and 100 is left for the finished run.
    for (const char* pszExpected : aExpected) {
        QByteArray cQuery;
        QVERIFY(sim("step " + cName, &cQuery));
        const QByteArray cSeen = cQuery + ": " + ZrmUpdateGetInfoText(pHandle) + " at "
                                 + QByteArray::number(qlonglong(ZrmUpdateGetProgress(pHandle)));
        QCOMPARE(cSeen, QByteArray(pszExpected));
    }
    // Ends the stepping after the ten expected queries, so that the updater can run on to its idle
    // state by itself.
    QVERIFY(sim("step " + cName + " end"));
    const Outcome cOutcome = finishUpdate(pHandle);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.lProgress, 100L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
}

void TestFwUpdater::failures_data()
{
    QTest::addColumn<QByteArray>("cKeys");
    QTest::addColumn<QByteArray>("cFile");
    // The error literals must have exactly the column's type. 0xD000008BL is a long where long has
    // 64 bits; with 32 bits it would be unsigned.
    QTest::addColumn<long>("lError");
    const QByteArray cPlain = firmwareFile(3000);
    // A file for another vendor's sensors, with the vendor check enabled.
    QByteArray cOtherVendor = cPlain;
    cOtherVendor[10] = 0x01; // check flags: vendor id
    cOtherVendor[20] = 0x34; // vendor id 0x1234
    cOtherVendor[21] = 0x12;
    QTest::newRow("download status 3") << QByteArray("bootloader=download-fails") << cPlain << 0xD000008BL;
    QTest::newRow("bad checksum") << QByteArray("bootloader=bad-checksum") << cPlain << 0xD000000AL;
    QTest::newRow("never comes back") << QByteArray("bootloader=never-back") << cPlain << 0xC0000004L;
    // Without any keys the sensor has no boot loader to come back as, which ends in the same error
    // as one that stays away.
    QTest::newRow("no boot loader") << QByteArray() << cPlain << 0xC0000004L;
    // The boot loader would accept a download here, so the error can come from the vendor check
    // alone.
    QTest::newRow("file for another sensor") << QByteArray("bootloader=ok") << cOtherVendor << 0xC000001AL;
}

void TestFwUpdater::failures()
{
    QFETCH(QByteArray, cKeys);
    QFETCH(QByteArray, cFile);
    QFETCH(long, lError);
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, cFile));
    const Outcome cOutcome = runUpdate(plug(cKeys), sFile);
    QCOMPARE(cOutcome.iState, 0);
    QCOMPARE(cOutcome.lError, lError);
    // Progress reaches 100 after a failure too: it says that the run is over, not that it
    // succeeded.
    QCOMPARE(cOutcome.lProgress, 100L);
    QCOMPARE(cOutcome.cText, QByteArray("Failed"));
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::startErrors_data()
{
    QTest::addColumn<QByteArray>("cResource");
    QTest::addColumn<QByteArray>("cFile");
    QTest::addColumn<QString>("sName");
    QTest::addColumn<long>("lError");
    QTest::addColumn<QByteArray>("cText");
    // No plugged sensor has this serial number. None is needed, because the errors below are found
    // before a sensor is searched for.
    const QByteArray cAny = "USB::0x1D7E::0x0003::999";
    const QByteArray cFileText = "Invalid filename or File not found.";
    // The null array tells startErrors to write no file at all.
    QTest::newRow("missing file") << cAny << QByteArray() << "missing.zrm" << 0xC0000021L << cFileText;
    // One byte less than the header of 236 bytes.
    QTest::newRow("235 bytes") << cAny << QByteArray(235, 'x') << "short.zrm" << 0xC0000021L << cFileText;
    // The file does exist under this very name, so it is the wildcard that is refused, not a
    // missing file.
    QTest::newRow("wildcard") << cAny << firmwareFile(10) << "a*.zrm" << 0xC0000021L << cFileText;
    QTest::newRow("question mark") << cAny << firmwareFile(10) << "a?.zrm" << 0xC0000021L << cFileText;
    // constData() of a null QByteArray points to an empty string, so this row tests an empty
    // resource; nullHandles passes a real null pointer.
    QTest::newRow("empty resource") << QByteArray() << firmwareFile(10) << "a.zrm" << 0xC0000002L
                                    << QByteArray("Invalid resource. Incorrect format or device is not available.");
    // The header announces a container, but the 300 payload bytes are the test pattern and no ZIP
    // archive.
    QTest::newRow("container of no archive")
        << cAny << firmwareFile(300, 13) << "bad-container.zrm" << 0xC0000021L << cFileText;
}

void TestFwUpdater::startErrors()
{
    QFETCH(QByteArray, cResource);
    QFETCH(QByteArray, cFile);
    QFETCH(QString, sName);
    QFETCH(long, lError);
    QFETCH(QByteArray, cText);
    const QString sFile = m_cFiles.filePath(sName);
    if (!cFile.isNull())
        QVERIFY(writeFile(sFile, cFile));
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cResource, sFile, &lStart);
    // The error must be returned by the start and also be kept in the handle, where
    // ZrmUpdateGetError finds it.
    QCOMPARE(lStart, lError);
    QCOMPARE(cOutcome.lError, lError);
    QCOMPARE(cOutcome.cText, cText);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::nullHandles()
{
    // Any value but null will do: it shows that a refused ZrmUpdateOpen resets the handle.
    ZrmUpdateHandle pHandle = this;
    QCOMPARE(ZrmUpdateOpen(nullptr, "x.zrm", &pHandle), 0xC0000002L);
    QCOMPARE(pHandle, nullptr);
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::1", nullptr, &pHandle), 0xC0000021L);
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::1", "x.zrm", nullptr), 0xC0000013L);
    QCOMPARE(ZrmUpdateGetError(nullptr), 0xC0000006L);
    QCOMPARE(ZrmUpdateGetProgress(nullptr), 0L);
    QCOMPARE(ZrmUpdateGetInfoText(nullptr), "");
    QCOMPARE(ZrmUpdateCancel(nullptr), 0xC0000006L);
    int iState = 0;
    QCOMPARE(ZrmUpdateGetState(nullptr, &iState), 0xC0000006L);
    // A null pointer to the handle and a pointer to a null handle, two lines further down, give
    // different errors.
    QCOMPARE(ZrmUpdateClose(nullptr), 0xC0000011L);
    pHandle = nullptr;
    QCOMPARE(ZrmUpdateClose(&pHandle), 0xC0000006L);
}

void TestFwUpdater::cancelEndsTheThread()
{
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(100)));
    // Nobody answers: the updater searches until it is cancelled.
    ZrmUpdateHandle pHandle = nullptr;
    // The start succeeds although no sensor matches, because the search is part of the run and not
    // of the opening.
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::nobody", QFile::encodeName(sFile).constData(), &pHandle), 0L);
    int iState = 0;
    QCOMPARE(ZrmUpdateGetState(pHandle, &iState), 0L);
    QVERIFY(iState != 0);
    QCOMPARE(ZrmUpdateCancel(pHandle), 0L);
    // The state is read once, without polling: ZrmUpdateCancel returns only after the run has
    // ended.
    QCOMPARE(ZrmUpdateGetState(pHandle, &iState), 0L);
    QCOMPARE(iState, 0);
    // A cancelled run is a failed one, with a text of its own.
    QCOMPARE(ZrmUpdateGetError(pHandle), 0xC0000004L);
    QCOMPARE(ZrmUpdateGetProgress(pHandle), 100L);
    QCOMPARE(ZrmUpdateGetInfoText(pHandle), "Cancelled");
    // The thread has ended: a second cancel returns at once.
    QCOMPARE(ZrmUpdateCancel(pHandle), 0L);
    QCOMPARE(ZrmUpdateClose(&pHandle), 0L);
    QCOMPARE(pHandle, nullptr);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::cancelDuringDownloadRestartsTheSensor()
{
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(3000)));
    const QByteArray cResource = plug("bootloader=download-endless");
    ZrmUpdateHandle pHandle = nullptr;
    QCOMPARE(ZrmUpdateOpen(cResource.constData(), QFile::encodeName(sFile).constData(), &pHandle), 0L);
    // The boot loader never reports the download complete.
    int iState = 0;
    // Waits until the download is under way, so that the cancel hits a sensor that is in its boot
    // loader and not one still being searched for.
    QTRY_VERIFY_WITH_TIMEOUT(ZrmUpdateGetState(pHandle, &iState) == 0 && iState == 10, 20000);
    QCOMPARE(ZrmUpdateCancel(pHandle), 0L);
    QCOMPARE(ZrmUpdateGetState(pHandle, &iState), 0L);
    QCOMPARE(iState, 0);
    QCOMPARE(ZrmUpdateGetError(pHandle), 0xC0000004L);
    QCOMPARE(ZrmUpdateGetInfoText(pHandle), "Cancelled");
    QCOMPARE(ZrmUpdateClose(&pHandle), 0L);
    // The restart brought the sensor back.
    long lSession = 0;
    // Opened by its old resource name and without a retry, so the sensor must be back by the time
    // the cancel and close have returned.
    QCOMPARE(ZrmOpenSensor(cResource.constData(), &lSession), 0L);
    ZrmCloseSensor(lSession);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestFwUpdater)
#include "tst_fwupdater.moc"
