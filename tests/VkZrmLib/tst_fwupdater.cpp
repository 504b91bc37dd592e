// Firmware updates through the exported functions against simulated sensors whose
// boot loader takes the download, on a clock that runs twenty times faster.

#include "../support/CFifoWatch.h"
#include "apihelpers.h"
#include "firmware/infozip.h"
#include "fwfile.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>

namespace {

// The waits for the updater's state give up at this bound only when it
// hangs: on a loaded machine an update may take long.
constexpr int s_iHangMs = 300000;

const char* const s_pszUnplugText =
    "Firmware-Update done.  You should unplug the Sensor from the USB and\n"
    "connect it temporary to a DIFFERENT USB-port (due to a possible Kernel\n"
    "USB-driver flaw!).  If no other port is available, please reboot...\n";

// A firmware file without checks: the header, then iPayload bytes of a pattern.
QByteArray firmwareFile(int iPayload, uint8_t iMode = 0)
{
    QByteArray cFile(236, '\0');
    memcpy(cFile.data(), "fuhdr_01", 8);
    cFile[8] = char(236); // payload offset, little-endian
    cFile[232] = char(iMode);
    for (int i = 0; i < iPayload; ++i)
        cFile.append(char(i * 7 + i / 256));
    return cFile;
}

bool writeFile(const QString& sPath, const QByteArray& cData)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(cData) == cData.size();
}

// A container: the header with the container mode, then a ZIP archive of the files.
QByteArray containerFile(const QString& sScratch, const QList<QPair<QByteArray, QByteArray>>& cFiles)
{
    const QByteArray aZip = QFile::encodeName(sScratch + "/container.zip");
    zipFile pZip = zipOpen64(aZip.constData(), APPEND_STATUS_CREATE);
    for (const auto& cFile : cFiles) {
        zip_fileinfo cInfo = {};
        zipOpenNewFileInZip(pZip, cFile.first.constData(), &cInfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(pZip, cFile.second.constData(), unsigned(cFile.second.size()));
        zipCloseFileInZip(pZip);
    }
    zipClose(pZip, nullptr);
    QFile cZip(QString::fromLocal8Bit(aZip));
    cZip.open(QIODevice::ReadOnly);
    return firmwareFile(0, 13) + cZip.readAll();
}

// The three files of the named containers, apart in size and bytes.
QList<QByteArray> namedContents()
{
    return {firmwareFile(3000), firmwareFile(1700), firmwareFile(900)};
}

struct Outcome
{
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
    do {
        QTest::qWait(5);
        ZrmUpdateGetState(pHandle, &cOutcome.iState);
    } while (cOutcome.iState != 0 && cTimer.elapsed() < s_iHangMs);
    cOutcome.lError = ZrmUpdateGetError(pHandle);
    cOutcome.lProgress = ZrmUpdateGetProgress(pHandle);
    cOutcome.cText = ZrmUpdateGetInfoText(pHandle);
    ZrmUpdateClose(&pHandle);
    return cOutcome;
}

// Starts an update and waits for the updater to return to its idle state; the
// handle that was closed then goes to pClosed. A refused start writes no handle
// and tells its reason through the null handle.
Outcome runUpdate(const QByteArray& cResource, const QString& sFile, long* plStart = nullptr,
                  qint64 lFileLimit = 0, ZrmUpdateHandle* pClosed = nullptr)
{
    ZrmUpdateHandle pHandle = &pHandle;
    long lStart = -1;
    {
        InfoZip::FileSizeLimit cLimit(lFileLimit);
        lStart = ZrmUpdateOpen(cResource.constData(), QFile::encodeName(sFile).constData(), &pHandle);
    }
    if (plStart)
        *plStart = lStart;
    if (pClosed)
        *pClosed = pHandle;
    if (lStart == 0)
        return finishUpdate(pHandle);
    Outcome cOutcome;
    cOutcome.lError = pHandle ? -1 : lStart;
    cOutcome.cText = ZrmUpdateGetInfoText(nullptr);
    return cOutcome;
}

// What the boot loader of the named sensor took: its size and CRC-32, empty for nothing.
QByteArray flashed(const QByteArray& cName)
{
    QByteArray cReply;
    return sim("flashed " + cName, &cReply) ? cReply : QByteArray("(no boot loader)");
}

// cFile with its payload offset set to iOffset.
QByteArray withPayloadOffset(QByteArray cFile, int iOffset)
{
    cFile[8] = char(iOffset & 0xFF);
    cFile[9] = char(iOffset >> 8);
    return cFile;
}

// The one file below sFolder of that name, empty when there is none or several.
QString findFile(const QString& sFolder, const QString& sName)
{
    QStringList lstFound;
    QDirIterator cIt(sFolder, {sName}, QDir::Files, QDirIterator::Subdirectories);
    while (cIt.hasNext())
        lstFound << cIt.next();
    return lstFound.size() == 1 ? lstFound.first() : QString();
}

QByteArray imageOf(const QByteArray& cFile)
{
    const QByteArray cPayload = cFile.mid(236);
    char szCrc[9];
    qsnprintf(szCrc, sizeof(szCrc), "%08x",
              unsigned(crc32(0, reinterpret_cast<const Bytef*>(cPayload.constData()), uInt(cPayload.size()))));
    return QByteArray::number(cPayload.size()) + ' ' + QByteArray(szCrc);
}

} // namespace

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
    void failedStartLeavesNothingBehind_data();
    void failedStartLeavesNothingBehind();
    void damagedContainerIsRefusedBeforeAnythingIsSent_data();
    void damagedContainerIsRefusedBeforeAnythingIsSent();
    void fullFileSystemRefusesTheStart_data();
    void fullFileSystemRefusesTheStart();
    void startWhileAnotherRunsIsRefused();
    void containersOfInfoZip_data();
    void containersOfInfoZip();
    void entryNoImageForTheSensorFlashesNone_data();
    void entryNoImageForTheSensorFlashesNone();
    void filesThatAreNoPlainFilesAreRefusedAtOnce_data();
    void filesThatAreNoPlainFilesAreRefusedAtOnce();
    void closedHandleLeavesTheNextUpdateAlone();
    void nullHandles();
    void cancelEndsTheThread();
    void cancelDuringDownloadRestartsTheSensor();
    void noFirmwareImageIsRefusedBeforeTheBootLoader_data();
    void noFirmwareImageIsRefusedBeforeTheBootLoader();
    void threeEntriesOfInfoZipAreFlashedOnceEach();
    void slowReEnumerationTimesNothingOut_data();
    void slowReEnumerationTimesNothingOut();
    void sensorArrivingInPlaceOfTheBootLoaderIsLeftAlone_data();
    void sensorArrivingInPlaceOfTheBootLoaderIsLeftAlone();
    void filesChangedAfterTheCheckAreNotFlashed_data();
    void filesChangedAfterTheCheckAreNotFlashed();
    void cancelAndCloseInEveryOrderReturn_data();
    void cancelAndCloseInEveryOrderReturn();

private:
    QByteArray plug(const QByteArray& cKeys);
    QByteArray lastName() const { return "s" + QByteArray::number(m_iSensors); }
    ZrmUpdateHandle startHeldUpdate(const QString& sName, const QByteArray& cFile, QByteArray& cName,
                                    const std::function<void()>& fJustBefore = {});
    void nextStartFlashesItsOwnSensorAndFile(const QByteArray& cEarlier);
    ZrmUpdateHandle startHeldAtRequest(const QString& sFile, QByteArray& cName, QByteArray& cRequest);

    QTemporaryDir m_cTemp;
    QTemporaryDir m_cFiles;
    int m_iSensors = 0;
};

void TestFwUpdater::initTestCase()
{
    QVERIFY(sim("select"));
    QVERIFY(sim("clock scale 0.05"));
    QCOMPARE(ZrmOpenDriver(), 0L);
    qputenv("TEMP", m_cTemp.path().toUtf8());
}

void TestFwUpdater::cleanupTestCase()
{
    ZrmCloseDriver();
}

void TestFwUpdater::init()
{
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

QByteArray TestFwUpdater::plug(const QByteArray& cKeys)
{
    ++m_iSensors;
    QByteArray cResource;
    sim("plug s" + QByteArray::number(m_iSensors) + " serial=10" + QByteArray::number(m_iSensors) + " " + cKeys,
        &cResource);
    return cResource;
}

// Starts an update of cFile in the file sName, for a new sensor whose boot loader is
// stepwise, and holds it at the boot loader's first erasing query; fJustBefore runs
// right before the start. The handle, null when it did not get there; the sensor's
// name goes to cName.
ZrmUpdateHandle TestFwUpdater::startHeldUpdate(const QString& sName, const QByteArray& cFile, QByteArray& cName,
                                               const std::function<void()>& fJustBefore)
{
    const QString sFile = m_cFiles.filePath(sName);
    const QByteArray cResource = plug("bootloader=stepwise");
    cName = lastName();
    ZrmUpdateHandle pHandle = nullptr;
    QByteArray cQuery;
    const bool bWritten = writeFile(sFile, cFile);
    const QByteArray cPath = QFile::encodeName(sFile);
    if (fJustBefore)
        fJustBefore();
    if (!bWritten || ZrmUpdateOpen(cResource.constData(), cPath.constData(), &pHandle) != 0
        || !sim("step " + cName, &cQuery) || cQuery != "5 1") {
        qWarning("the update of %s was not held at its erasing: %s", cName.constData(), cQuery.constData());
        return nullptr;
    }
    return pHandle;
}

// Starts an update of sFile for a new sensor that holds its first request to start
// its boot loader or to restart, which goes to cRequest. The handle, null when the
// update did not get there; the sensor's name goes to cName.
ZrmUpdateHandle TestFwUpdater::startHeldAtRequest(const QString& sFile, QByteArray& cName, QByteArray& cRequest)
{
    const QByteArray cSensor = plug("bootloader=held-start");
    cName = lastName();
    ZrmUpdateHandle pHandle = nullptr;
    if (ZrmUpdateOpen(cSensor.constData(), QFile::encodeName(sFile).constData(), &pHandle) != 0
        || !sim("step " + cName, &cRequest)) {
        qWarning("the update of %s was not held at a request: %s", cName.constData(), ZrmUpdateGetInfoText(pHandle));
        return nullptr;
    }
    return pHandle;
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
    for (const char* pszExpected : aExpected) {
        QByteArray cQuery;
        QVERIFY(sim("step " + cName, &cQuery));
        const QByteArray cSeen = cQuery + ": " + ZrmUpdateGetInfoText(pHandle) + " at "
                                 + QByteArray::number(qlonglong(ZrmUpdateGetProgress(pHandle)));
        QCOMPARE(cSeen, QByteArray(pszExpected));
    }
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
    QTest::newRow("no boot loader") << QByteArray() << cPlain << 0xC0000004L;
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
    QCOMPARE(cOutcome.lProgress, 100L);
    QCOMPARE(cOutcome.cText, QByteArray("Failed"));
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

// After a refused start, a start for another sensor and file updates that sensor
// with that file; the sensor of the earlier start is left alone.
void TestFwUpdater::nextStartFlashesItsOwnSensorAndFile(const QByteArray& cEarlier)
{
    const QByteArray cResource = plug("bootloader=ok");
    const QByteArray cFile = firmwareFile(1700);
    const QString sFile = m_cFiles.filePath("other.zrm");
    QVERIFY(writeFile(sFile, cFile));
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cResource, sFile, &lStart);
    QCOMPARE(lStart, 0L);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
    QCOMPARE(flashed(lastName()), imageOf(cFile));
    QCOMPARE(flashed(cEarlier), QByteArray());
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::failedStartLeavesNothingBehind_data()
{
    QTest::addColumn<QByteArray>("cResource"); // "A" stands for the sensor plugged for the row
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QByteArray>("cFile");
    QTest::addColumn<QString>("sTemp"); // "missing" or "full" for the temporary folder
    QTest::addColumn<long>("lError");
    QTest::addColumn<QString>("sText");
    const QByteArray cFile = firmwareFile(3000);
    const QString sFileText = "Invalid filename or File not found.";
    QTest::newRow("empty resource") << QByteArray() << "a.zrm" << cFile << QString() << 0xC0000002L
                                    << "Invalid resource. Incorrect format or device is not available.";
    QTest::newRow("empty file name") << QByteArray("A") << QString() << QByteArray() << QString() << 0xC0000021L
                                     << sFileText;
    QTest::newRow("wildcard") << QByteArray("A") << "a*.zrm" << cFile << QString() << 0xC0000021L << sFileText;
    QTest::newRow("question mark") << QByteArray("A") << "a?.zrm" << cFile << QString() << 0xC0000021L << sFileText;
    QTest::newRow("missing file") << QByteArray("A") << "missing.zrm" << QByteArray() << QString() << 0xC0000021L
                                  << sFileText;
    QTest::newRow("235 bytes") << QByteArray("A") << "short.zrm" << QByteArray(235, 'x') << QString() << 0xC0000021L
                               << sFileText;
    QTest::newRow("temporary folder missing")
        << QByteArray("A") << "a.zrm" << cFile << "missing" << 0xC0000021L
        << "Cannot write the firmware image below %1/missing (No such file or directory)";
    QTest::newRow("temporary folder full") << QByteArray("A") << "big.zrm" << firmwareFile(100000) << "full"
                                           << 0xC0000021L << "Cannot write the firmware image below %1 (File too large)";
    QTest::newRow("container of no archive")
        << QByteArray("A") << "bad-container.zrm" << firmwareFile(300, 13) << QString() << 0xC0000021L
        << "Invalid firmware container: it is no ZIP archive, or one cut short";
}

void TestFwUpdater::failedStartLeavesNothingBehind()
{
    QFETCH(QByteArray, cResource);
    QFETCH(QString, sName);
    QFETCH(QByteArray, cFile);
    QFETCH(QString, sTemp);
    QFETCH(long, lError);
    QFETCH(QString, sText);
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    const QString sFile = sName.isEmpty() ? QString() : m_cFiles.filePath(sName);
    if (!cFile.isNull())
        QVERIFY(writeFile(sFile, cFile));
    if (sTemp == "missing")
        qputenv("TEMP", QFile::encodeName(m_cTemp.filePath("missing")));
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cResource == "A" ? cSensor : cResource, sFile, &lStart,
                                       sTemp == "full" ? 65536 : 0);
    qputenv("TEMP", QFile::encodeName(m_cTemp.path()));
    QCOMPARE(lStart, lError);
    nextStartFlashesItsOwnSensorAndFile(cName);
    // No handle was written; the reason stays with the null handle.
    QCOMPARE(cOutcome.lError, lError);
    QCOMPARE(QString::fromLatin1(cOutcome.cText), sText.arg(m_cTemp.path()));
}

void TestFwUpdater::damagedContainerIsRefusedBeforeAnythingIsSent_data()
{
    InfoZip::addDamagedRows(m_cFiles.path());
}

void TestFwUpdater::damagedContainerIsRefusedBeforeAnythingIsSent()
{
    QFETCH(InfoZip::Damaged, cDamaged);
    QByteArray cReport;
    QVERIFY2(InfoZip::judgedAsDescribed(m_cFiles.path(), cDamaged, cReport), cReport.constData());
    const QString sFile = m_cFiles.filePath("damaged.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(0, 13) + cDamaged.cArchive));
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart, cDamaged.lFileLimit);
    QCOMPARE(lStart, 0xC0000021L);
    QCOMPARE(cOutcome.lError, 0xC0000021L);
    QCOMPARE(QString::fromLatin1(cOutcome.cText), "Invalid firmware container: " + cDamaged.sReason);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
    // The sensor was never asked for its boot loader, nor sent anything.
    QCOMPARE(flashed(cName), QByteArray());
    long lSession = 0;
    QCOMPARE(ZrmOpenSensor(cSensor.constData(), &lSession), 0L);
    ZrmCloseSensor(lSession);
    nextStartFlashesItsOwnSensorAndFile(cName);
}

void TestFwUpdater::fullFileSystemRefusesTheStart_data()
{
    QTest::addColumn<bool>("bContainer");
    QTest::addColumn<QString>("sText");
    QTest::newRow("plain file") << false << "Cannot write the firmware image below %1 (No space left on device)";
    QTest::newRow("container") << true
                               << "Invalid firmware container: entry \"small.zrm\" cannot be written whole (No space "
                                  "left on device)";
}

// The temporary folder on a file system of 64 KiB that the file does not fit.
void TestFwUpdater::fullFileSystemRefusesTheStart()
{
    QFETCH(bool, bContainer);
    QFETCH(QString, sText);
    QByteArray cFile = firmwareFile(100000);
    if (bContainer) {
        QVERIFY(writeFile(m_cFiles.filePath("small.zrm"), QByteArray(200000, 'z')));
        cFile = firmwareFile(0, 13) + InfoZip::zip(m_cFiles.path(), {}, {"small.zrm"});
    }
    const QString sFile = m_cFiles.filePath("full.zrm");
    QVERIFY(writeFile(sFile, cFile));
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    const QString sMount = m_cFiles.filePath("small-fs");
    QVERIFY(QDir().mkpath(sMount));
    const QByteArray cMount = QFile::encodeName(sMount);
    // Nothing between mounting and unmounting may leave the test.
    if (mount("tmpfs", cMount.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here (%1)").arg(QString::fromLocal8Bit(strerror(errno)))));
    qputenv("TEMP", cMount);
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart);
    qputenv("TEMP", QFile::encodeName(m_cTemp.path()));
    const bool bEmpty = QDir(sMount).isEmpty();
    umount(cMount.constData());
    QCOMPARE(lStart, 0xC0000021L);
    QCOMPARE(QString::fromLatin1(cOutcome.cText), sText.arg(sMount));
    QVERIFY(bEmpty);
    QCOMPARE(flashed(cName), QByteArray());
    nextStartFlashesItsOwnSensorAndFile(cName);
}

void TestFwUpdater::startWhileAnotherRunsIsRefused()
{
    const QByteArray cFirstFile = firmwareFile(3000);
    QByteArray cFirstName;
    ZrmUpdateHandle pFirst = startHeldUpdate("first.zrm", cFirstFile, cFirstName);
    QVERIFY(pFirst);

    const QByteArray cSecond = plug("bootloader=ok");
    const QByteArray cSecondName = lastName();
    const QByteArray cSecondFile = firmwareFile(1700);
    const QString sSecond = m_cFiles.filePath("second.zrm");
    QVERIFY(writeFile(sSecond, cSecondFile));
    ZrmUpdateHandle pSecond = &pSecond;
    QCOMPARE(ZrmUpdateOpen(cSecond.constData(), QFile::encodeName(sSecond).constData(), &pSecond), 0xC000001DL);
    QCOMPARE(pSecond, nullptr);
    QCOMPARE(ZrmUpdateGetInfoText(nullptr), "Function restricted only for one sensor");
    QCOMPARE(ZrmUpdateClose(&pSecond), 0xC0000006L);

    // The first update goes on with its own sensor and file.
    int iState = 0;
    QCOMPARE(ZrmUpdateGetState(pFirst, &iState), 0L);
    QVERIFY(iState != 0);
    QVERIFY(sim("step " + cFirstName + " end"));
    const Outcome cOutcome = finishUpdate(pFirst);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(flashed(cFirstName), imageOf(cFirstFile));
    QCOMPARE(flashed(cSecondName), QByteArray());

    // Once the first is closed, the second starts.
    long lStart = -1;
    QCOMPARE(runUpdate(cSecond, sSecond, &lStart).lError, 0L);
    QCOMPARE(lStart, 0L);
    QCOMPARE(flashed(cSecondName), imageOf(cSecondFile));
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::containersOfInfoZip_data()
{
    InfoZip::addNamedRows(m_cFiles.path(), namedContents());
}

// Sound containers made by Info-ZIP: every entry is flashed once, with its own
// bytes, or the start is refused before the sensor is asked for anything.
void TestFwUpdater::containersOfInfoZip()
{
    QFETCH(InfoZip::Named, cNamed);
    QByteArray cReport;
    QVERIFY2(InfoZip::unzipTestPasses(m_cFiles.path(), cNamed.cArchive, cReport), cReport.constData());
    const QString sFile = m_cFiles.filePath("named.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(0, 13) + cNamed.cArchive));
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
    if (cNamed.cExtracted.isEmpty()) {
        QCOMPARE(lStart, 0xC0000021L);
        QCOMPARE(QString::fromLatin1(cOutcome.cText), "Invalid firmware container: " + cNamed.sReason);
        QCOMPARE(flashed(cName), QByteArray());
        // Still the application, never asked for its boot loader.
        long lSession = 0;
        QCOMPARE(ZrmOpenSensor(cSensor.constData(), &lSession), 0L);
        ZrmCloseSensor(lSession);
        return;
    }
    QByteArrayList cImages;
    for (int iFile : cNamed.cExtracted)
        cImages << imageOf(namedContents()[iFile]);
    QCOMPARE(lStart, 0L);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
    QCOMPARE(flashed(cName), cImages.join('\n'));
}

void TestFwUpdater::entryNoImageForTheSensorFlashesNone_data()
{
    QTest::addColumn<QByteArray>("cArchive");
    const QDir cDir(m_cFiles.path());
    QByteArray cOtherVendor = firmwareFile(900);
    cOtherVendor[10] = 0x01; // check flags: vendor id
    cOtherVendor[20] = 0x34; // vendor id 0x1234
    cOtherVendor[21] = 0x12;
    QVERIFY(writeFile(cDir.filePath("a.zrm"), firmwareFile(3000)));
    QVERIFY(writeFile(cDir.filePath("other.zrm"), cOtherVendor));
    QVERIFY(QFile::link("a.zrm", cDir.filePath("link.zrm")));
    QVERIFY(writeFile(cDir.filePath("short.zrm"), QByteArray(100, 'x')));
    const QByteArray cInner = InfoZip::zip(m_cFiles.path(), {}, {"a.zrm"});
    QVERIFY(writeFile(cDir.filePath("inner.zip"), cInner));
    QTest::newRow("second entry for another sensor") << InfoZip::zip(m_cFiles.path(), {}, {"a.zrm", "other.zrm"});
    QTest::newRow("second entry a link (zip -y)") << InfoZip::zip(m_cFiles.path(), {"-y"}, {"a.zrm", "link.zrm"});
    QTest::newRow("second entry a nested ZIP archive") << InfoZip::zip(m_cFiles.path(), {}, {"a.zrm", "inner.zip"});
    QTest::newRow("second entry shorter than a header") << InfoZip::zip(m_cFiles.path(), {}, {"a.zrm", "short.zrm"});
    for (const char* pszFile : {"a.zrm", "other.zrm", "link.zrm", "short.zrm", "inner.zip"})
        QFile::remove(cDir.filePath(pszFile));
}

// An entry that is no image for the sensor fails the update before the sensor is
// sent any entry, also those before it.
void TestFwUpdater::entryNoImageForTheSensorFlashesNone()
{
    QFETCH(QByteArray, cArchive);
    QByteArray cReport;
    QVERIFY2(InfoZip::unzipTestPasses(m_cFiles.path(), cArchive, cReport), cReport.constData());
    const QString sFile = m_cFiles.filePath("mixed.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(0, 13) + cArchive));
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart);
    QCOMPARE(lStart, 0L);
    QCOMPARE(cOutcome.lError, 0xC000001AL);
    QCOMPARE(flashed(cName), QByteArray());
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::filesThatAreNoPlainFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sKind"); // fifo, link to a device, folder, or a sparse file of that many bytes
    QTest::addColumn<QString>("sReason");
    const QString sNotPlain = QStringLiteral("is not a regular file");
    QTest::newRow("FIFO without a writer") << "fifo.zrm" << "fifo" << sNotPlain;
    QTest::newRow("/dev/zero") << "zero.zrm" << "/dev/zero" << sNotPlain;
    QTest::newRow("folder") << "folder.zrm" << "folder" << sNotPlain;
    const qulonglong lBound = FW_MAX_FILE_BYTES;
    QTest::newRow("sparse 4 GiB") << "huge.zrm" << "4294967296"
                                  << "holds 4294967296 bytes, more than " + QString::number(lBound);
    QTest::newRow("one byte over the bound") << "over.zrm" << QString::number(lBound + 1)
                                             << QStringLiteral("holds %1 bytes, more than %2").arg(lBound + 1).arg(lBound);
}

// Neither waited on nor read whole: each is refused before a byte is read.
void TestFwUpdater::filesThatAreNoPlainFilesAreRefusedAtOnce()
{
    QFETCH(QString, sName);
    QFETCH(QString, sKind);
    QFETCH(QString, sReason);
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(sName);
    std::unique_ptr<CFifoWatch> pFifo;
    if (sKind == "fifo") {
        pFifo.reset(new CFifoWatch(sFile));
        QVERIFY(pFifo->made());
    } else if (sKind == "folder") {
        QVERIFY(QDir().mkpath(sFile));
    } else if (sKind.startsWith('/')) {
        QVERIFY(QFile::link(sKind, sFile));
    } else {
        QVERIFY(InfoZip::writeSparse(sFile, sKind.toLongLong()));
    }
    const QByteArray cSensor = plug("bootloader=ok");
    const QByteArray cName = lastName();
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart);
    QCOMPARE(lStart, 0xC0000021L);
    QCOMPARE(QString::fromLatin1(cOutcome.cText), QStringLiteral("Firmware file \"%1\" %2").arg(sFile, sReason));
    if (pFifo)
        QVERIFY2(!pFifo->opened(), "the FIFO was opened for reading");
    QCOMPARE(flashed(cName), QByteArray());
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
    nextStartFlashesItsOwnSensorAndFile(cName);
}

// A handle kept after its update was closed names no later update: every call with
// it answers as with the null handle while the next update runs on untouched.
void TestFwUpdater::closedHandleLeavesTheNextUpdateAlone()
{
    const QString sFirst = m_cFiles.filePath("first.zrm");
    QVERIFY(writeFile(sFirst, firmwareFile(1200)));
    const QByteArray cFirst = plug("bootloader=ok");
    // The first update ends and is closed right before the second starts, which may
    // then well get what the first one had.
    ZrmUpdateHandle pKept = nullptr;
    long lFirstError = -1;
    const QByteArray cSecondFile = firmwareFile(3000);
    QByteArray cSecondName;
    ZrmUpdateHandle pSecond = startHeldUpdate("second.zrm", cSecondFile, cSecondName, [&] {
        lFirstError = runUpdate(cFirst, sFirst, nullptr, 0, &pKept).lError;
    });
    QCOMPARE(lFirstError, 0L);
    QVERIFY(pKept != nullptr);
    QVERIFY(pSecond);
    QVERIFY(pSecond != pKept);

    int iState = -1;
    QCOMPARE(ZrmUpdateGetState(pKept, &iState), 0xC0000006L);
    QCOMPARE(iState, -1);
    QCOMPARE(ZrmUpdateGetError(pKept), 0xC0000006L);
    QCOMPARE(ZrmUpdateGetProgress(pKept), 0L);
    QCOMPARE(ZrmUpdateGetInfoText(pKept), "");
    QCOMPARE(ZrmUpdateCancel(pKept), 0xC0000006L);
    ZrmUpdateHandle pCopy = pKept;
    QCOMPARE(ZrmUpdateClose(&pCopy), 0xC0000006L);
    QCOMPARE(pCopy, nullptr);

    QCOMPARE(ZrmUpdateGetState(pSecond, &iState), 0L);
    QCOMPARE(iState, 13);
    QCOMPARE(ZrmUpdateGetInfoText(pSecond), "Erasing flash (#1 of 1)...");
    QVERIFY(sim("step " + cSecondName + " end"));
    const Outcome cOutcome = finishUpdate(pSecond);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(cOutcome.cText, QByteArray(s_pszUnplugText));
    QCOMPARE(flashed(cSecondName), imageOf(cSecondFile));
}

void TestFwUpdater::nullHandles()
{
    ZrmUpdateHandle pHandle = this;
    QCOMPARE(ZrmUpdateOpen(nullptr, "x.zrm", &pHandle), 0xC0000002L);
    QCOMPARE(pHandle, nullptr);
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::1", nullptr, &pHandle), 0xC0000021L);
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::1", "x.zrm", nullptr), 0xC0000013L);
    QCOMPARE(ZrmUpdateGetError(nullptr), 0xC0000006L);
    QCOMPARE(ZrmUpdateGetProgress(nullptr), 0L);
    // The null handle tells why the last start was refused.
    QCOMPARE(ZrmUpdateGetInfoText(nullptr), "Invalid filename or File not found.");
    QCOMPARE(ZrmUpdateCancel(nullptr), 0xC0000006L);
    int iState = 0;
    QCOMPARE(ZrmUpdateGetState(nullptr, &iState), 0xC0000006L);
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
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::nobody", QFile::encodeName(sFile).constData(), &pHandle), 0L);
    int iState = 0;
    QCOMPARE(ZrmUpdateGetState(pHandle, &iState), 0L);
    QVERIFY(iState != 0);
    QCOMPARE(ZrmUpdateCancel(pHandle), 0L);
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
    QTRY_VERIFY_WITH_TIMEOUT(ZrmUpdateGetState(pHandle, &iState) == 0 && iState == 10, s_iHangMs);
    QCOMPARE(ZrmUpdateCancel(pHandle), 0L);
    QCOMPARE(ZrmUpdateGetState(pHandle, &iState), 0L);
    QCOMPARE(iState, 0);
    QCOMPARE(ZrmUpdateGetError(pHandle), 0xC0000004L);
    QCOMPARE(ZrmUpdateGetInfoText(pHandle), "Cancelled");
    QCOMPARE(ZrmUpdateClose(&pHandle), 0L);
    // The restart brought the sensor back.
    long lSession = 0;
    QCOMPARE(ZrmOpenSensor(cResource.constData(), &lSession), 0L);
    ZrmCloseSensor(lSession);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::noFirmwareImageIsRefusedBeforeTheBootLoader_data()
{
    QTest::addColumn<QByteArray>("cBad");   // the file, or the entry beside a good one
    QTest::addColumn<bool>("bContainer");
    QTest::addColumn<QString>("sReason");
    const QDir cDir(m_cFiles.path());
    QVERIFY(writeFile(cDir.filePath("good.zrm"), firmwareFile(2000)));
    QVERIFY(writeFile(cDir.filePath("inner-good.zrm"), firmwareFile(1500)));
    const QByteArray cInner = firmwareFile(0, 13) + InfoZip::zip(m_cFiles.path(), {}, {"inner-good.zrm"});
    const QString sOffset = QStringLiteral("its payload offset %1 is not the header's length 236");
    const struct
    {
        const char* pszRow;
        QByteArray cBad;
        QString sReason;
    } aRows[] = {
        {"bare header", firmwareFile(0), "its payload is empty"},
        {"container inside the container", cInner, "it is a container (mode byte 13), not a firmware image"},
        {"payload offset 0", withPayloadOffset(firmwareFile(800), 0), sOffset.arg(0)},
        {"payload offset 100", withPayloadOffset(firmwareFile(800), 100), sOffset.arg(100)},
        {"payload offset behind the end", withPayloadOffset(firmwareFile(800), 0xFFFF), sOffset.arg(0xFFFF)},
    };
    for (const auto& cRow : aRows) {
        QTest::newRow(cRow.pszRow) << cRow.cBad << true << cRow.sReason;
        // A plain file can hold no container: mode 13 makes it one.
        if (cRow.cBad[232] != char(13))
            QTest::newRow(QByteArray("plain file, ").append(cRow.pszRow).constData())
                << cRow.cBad << false << cRow.sReason;
    }
}

// An entry that is no firmware image fails the update before the boot loader is asked
// for: the first request that the sensor's hold sees is the restart, not the start
// of its boot loader, and nothing is flashed, also not the good entry before it.
void TestFwUpdater::noFirmwareImageIsRefusedBeforeTheBootLoader()
{
    QFETCH(QByteArray, cBad);
    QFETCH(bool, bContainer);
    QFETCH(QString, sReason);
    const QDir cDir(m_cFiles.path());
    QString sFile = cDir.filePath("bad.zrm");
    QVERIFY(writeFile(sFile, cBad));
    QString sText = QStringLiteral("Failed. Firmware file \"%1\": %2").arg(sFile, sReason);
    if (bContainer) {
        const QByteArray cArchive = InfoZip::zip(m_cFiles.path(), {}, {"good.zrm", "bad.zrm"});
        QByteArray cReport;
        QVERIFY2(InfoZip::unzipTestPasses(m_cFiles.path(), cArchive, cReport), cReport.constData());
        sFile = cDir.filePath("mixed.zrm");
        QVERIFY(writeFile(sFile, firmwareFile(0, 13) + cArchive));
        sText = QStringLiteral("Failed. Entry \"bad.zrm\": %1").arg(sReason);
    }
    QByteArray cName, cRequest;
    ZrmUpdateHandle pHandle = startHeldAtRequest(sFile, cName, cRequest);
    QVERIFY(pHandle);
    const QByteArray cShown = ZrmUpdateGetInfoText(pHandle);
    const long lError = ZrmUpdateGetError(pHandle);
    QVERIFY(sim("step " + cName + " end"));
    const Outcome cOutcome = finishUpdate(pHandle);
    QCOMPARE(cRequest, QByteArray("1 1"));
    QCOMPARE(QString::fromLatin1(cShown), sText);
    QCOMPARE(lError, 0xC0000021L);
    QCOMPARE(cOutcome.lError, 0xC0000021L);
    QCOMPARE(cOutcome.cText, QByteArray("Failed"));
    QCOMPARE(flashed(cName), QByteArray());
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::threeEntriesOfInfoZipAreFlashedOnceEach()
{
    const QDir cDir(m_cFiles.path());
    const QList<QByteArray> cImages = namedContents();
    const QStringList lstNames = {"first.zrm", "second.zrm", "third.zrm"};
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeFile(cDir.filePath(lstNames[i]), cImages[i]));
    const QByteArray cArchive = InfoZip::zip(m_cFiles.path(), {}, lstNames);
    QByteArray cReport;
    QVERIFY2(InfoZip::unzipTestPasses(m_cFiles.path(), cArchive, cReport), cReport.constData());
    const QString sFile = cDir.filePath("three.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(0, 13) + cArchive));
    const QByteArray cSensor = plug("bootloader=ok");
    long lStart = -1;
    const Outcome cOutcome = runUpdate(cSensor, sFile, &lStart);
    QCOMPARE(lStart, 0L);
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(flashed(lastName()),
             imageOf(cImages[0]) + '\n' + imageOf(cImages[1]) + '\n' + imageOf(cImages[2]));
}

void TestFwUpdater::slowReEnumerationTimesNothingOut_data()
{
    QTest::addColumn<QByteArray>("cKeys");
    QTest::addColumn<QByteArray>("cFile");
    QTest::addColumn<long>("lError");
    QTest::addColumn<QByteArray>("cFlashed");
    const QByteArray cGood = firmwareFile(2200);
    QTest::newRow("boot loader coming up") << QByteArray("bootloader=ok") << cGood << 0L << imageOf(cGood);
    // Refused before the boot loader: the held request is the sensor's restart.
    QTest::newRow("restart after a refusal held")
        << QByteArray("bootloader=held-start") << firmwareFile(0) << 0xC0000021L << QByteArray();
}

// The sensor's re-enumeration (or its request to restart) is held for longer in real
// time than the updater's deadlines last at the suite's clock scale, as on a loaded
// machine: it takes no time on the library clock, so the update ends as it would at
// once.
void TestFwUpdater::slowReEnumerationTimesNothingOut()
{
    QFETCH(QByteArray, cKeys);
    QFETCH(QByteArray, cFile);
    QFETCH(long, lError);
    QFETCH(QByteArray, cFlashed);
    QVERIFY(sim("point reset"));
    struct Released
    {
        ~Released() { sim("point reset"); }
    } cReleased;
    const bool bHeldRequest = cKeys == "bootloader=held-start";
    if (!bHeldRequest)
        QVERIFY(sim("point hold sim-replug"));
    const QString sFile = m_cFiles.filePath("slow.zrm");
    QVERIFY(writeFile(sFile, cFile));
    const QByteArray cSensor = plug(cKeys);
    const QByteArray cName = lastName();
    ZrmUpdateHandle pHandle = nullptr;
    QCOMPARE(ZrmUpdateOpen(cSensor.constData(), QFile::encodeName(sFile).constData(), &pHandle), 0L);
    QByteArray cRequest;
    QVERIFY(bHeldRequest ? sim("step " + cName, &cRequest) : sim("point await sim-replug"));
    QByteArray cBefore, cAfter;
    QVERIFY(sim("clock now", &cBefore));
    // Twelve seconds on the clock at its scale of 0.05, were it running.
    QTest::qWait(600);
    QVERIFY(sim("clock now", &cAfter));
    QVERIFY(bHeldRequest ? sim("step " + cName + " end") : sim("point release sim-replug"));
    const Outcome cOutcome = finishUpdate(pHandle);
    if (bHeldRequest)
        QCOMPARE(cRequest, QByteArray("1 1"));
    QCOMPARE(cOutcome.lError, lError);
    QCOMPARE(flashed(cName), cFlashed);
    QCOMPARE(cAfter, cBefore);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::sensorArrivingInPlaceOfTheBootLoaderIsLeftAlone_data()
{
    QTest::addColumn<bool>("bSensorThere"); // else the update's sensor is never found
    QTest::addColumn<QByteArray>("cWaiting"); // the text shown once the updater waits for a boot loader
    QTest::newRow("waiting for the started boot loader") << true << QByteArray("Starting bootloader");
    QTest::newRow("searching, asking for the boot loader") << false << QByteArray("Bootloader of ");
}

// While the updater waits for a boot loader that never comes (the sensor has none,
// or is not there), another sensor is plugged in: it is no boot loader, so it is
// neither sent the download nor flashed, and the update times out. On the manual
// clock, so that the wait lasts until the other sensor is there.
void TestFwUpdater::sensorArrivingInPlaceOfTheBootLoaderIsLeftAlone()
{
    QFETCH(bool, bSensorThere);
    QFETCH(QByteArray, cWaiting);
    struct Scaled
    {
        ~Scaled() { sim("clock manual off"); }
    } cScaled;
    QVERIFY(sim("clock manual on"));
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(2000)));
    const QByteArray cSensor = bSensorThere ? plug(QByteArray()) : QByteArray("USB::0x1D7E::0x0003::nobody");
    ZrmUpdateHandle pHandle = nullptr;
    QCOMPARE(ZrmUpdateOpen(cSensor.constData(), QFile::encodeName(sFile).constData(), &pHandle), 0L);
    // Steps the clock until the updater is idle or shows a text that begins with
    // cUntil; each text it shows meanwhile goes to lstTexts.
    QByteArrayList lstTexts;
    const auto stepUntil = [&pHandle, &lstTexts](const QByteArray& cUntil) {
        QElapsedTimer cTimer;
        cTimer.start();
        int iState = -1;
        while (ZrmUpdateGetState(pHandle, &iState) == 0 && iState != 0 && cTimer.elapsed() < s_iHangMs) {
            const QByteArray cText = ZrmUpdateGetInfoText(pHandle);
            if (lstTexts.isEmpty() || lstTexts.last() != cText)
                lstTexts << cText;
            if (!cUntil.isEmpty() && cText.startsWith(cUntil))
                return true;
            sim("clock advance 10");
            QTest::qWait(1);
        }
        return cUntil.isEmpty() && iState == 0;
    };
    QVERIFY2(stepUntil(cWaiting), ZrmUpdateGetInfoText(pHandle));
    plug("bootloader=ok");
    const QByteArray cOtherName = lastName();
    QVERIFY(stepUntil(QByteArray()));
    // The close waits for the thread on the clock.
    QVERIFY(sim("clock manual off"));
    const Outcome cOutcome = finishUpdate(pHandle);
    const QByteArray cTexts = lstTexts.join(" | ");
    QVERIFY2(!cTexts.contains("Starting bootloader | Opening firmware update device")
                 && !cTexts.contains("Downloading data"),
             cTexts.constData());
    QCOMPARE(cOutcome.lError, 0xC0000004L);
    QCOMPARE(cOutcome.cText, QByteArray("Failed"));
    QCOMPARE(flashed(cOtherName), QByteArray());
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::filesChangedAfterTheCheckAreNotFlashed_data()
{
    QTest::addColumn<bool>("bContainer");
    QTest::addColumn<bool>("bRemove"); // else the file gets another image
    QTest::newRow("plain file changed") << false << false;
    QTest::newRow("plain file removed") << false << true;
    QTest::newRow("second entry changed") << true << false;
    QTest::newRow("second entry removed") << true << true;
}

// The files in the work folder change while the boot loader is being started, after
// the images were checked: what is flashed is what was checked.
void TestFwUpdater::filesChangedAfterTheCheckAreNotFlashed()
{
    QFETCH(bool, bContainer);
    QFETCH(bool, bRemove);
    const QDir cDir(m_cFiles.path());
    const QByteArray cFirst = firmwareFile(2500);
    const QByteArray cSecond = firmwareFile(1300);
    QVERIFY(writeFile(cDir.filePath("a.zrm"), cFirst));
    QVERIFY(writeFile(cDir.filePath("b.zrm"), cSecond));
    const QString sFile = cDir.filePath(bContainer ? "two.zrm" : "a.zrm");
    if (bContainer)
        QVERIFY(writeFile(sFile, firmwareFile(0, 13) + InfoZip::zip(m_cFiles.path(), {}, {"a.zrm", "b.zrm"})));
    const QByteArray cExpected = bContainer ? imageOf(cFirst) + '\n' + imageOf(cSecond) : imageOf(cFirst);
    QByteArray cName, cRequest;
    ZrmUpdateHandle pHandle = startHeldAtRequest(sFile, cName, cRequest);
    QVERIFY(pHandle);
    // The updater waits in the request that starts the boot loader.
    const QString sExtracted = findFile(m_cTemp.path(), bContainer ? "b.zrm" : "temp.bin");
    bool bChanged = false;
    if (!sExtracted.isEmpty())
        bChanged = bRemove ? QFile::remove(sExtracted) : writeFile(sExtracted, firmwareFile(4000));
    QVERIFY(sim("step " + cName + " end"));
    const Outcome cOutcome = finishUpdate(pHandle);
    QCOMPARE(cRequest, QByteArray("0 1"));
    QVERIFY2(bChanged, qPrintable(sExtracted));
    QCOMPARE(cOutcome.lError, 0L);
    QCOMPARE(flashed(cName), cExpected);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

void TestFwUpdater::cancelAndCloseInEveryOrderReturn_data()
{
    // Steps: "cancel" and "close" start the call on a thread of its own, "join X"
    // waits for it to return, "hold P", "await P" and "release P" drive the points
    // that each caller passes on entry (P = cancel, close), when it waits for the
    // other's stop lock (cancel-waits, close-waits) and once it holds the lock
    // (cancel-locked, close-locked).
    QTest::addColumn<QStringList>("lstSteps");
    QTest::newRow("cancel, then close") << QStringList{"cancel", "join cancel", "close"};
    QTest::newRow("close, then cancel") << QStringList{"close", "join close", "cancel"};
    QTest::newRow("close while cancel holds the lock")
        << QStringList{"hold cancel-locked", "cancel", "await cancel-locked", "close", "await close-waits",
                       "release cancel-locked"};
    QTest::newRow("close whole between cancel's entry and its lock")
        << QStringList{"hold cancel", "cancel", "await cancel", "close", "join close", "release cancel"};
    QTest::newRow("cancel whole between close's entry and its lock")
        << QStringList{"hold cancel", "cancel", "await cancel", "hold close", "close", "await close",
                       "release cancel", "join cancel", "release close"};
    QTest::newRow("cancel arriving while close holds the lock")
        << QStringList{"hold cancel", "cancel", "await cancel", "hold close-locked", "close",
                       "await close-locked", "release cancel", "await cancel-waits", "release close-locked"};
    QTest::newRow("cancel after close took the update, in its lock")
        << QStringList{"hold close-locked", "close", "await close-locked", "cancel", "join cancel",
                       "release close-locked"};
}

// An update that searches for a sensor nobody plugs, cancelled and closed from two
// threads in each order that the points allow: both calls return.
void TestFwUpdater::cancelAndCloseInEveryOrderReturn()
{
    QFETCH(QStringList, lstSteps);
    QVERIFY(sim("point reset"));
    const QString sFile = m_cFiles.filePath("plain.zrm");
    QVERIFY(writeFile(sFile, firmwareFile(100)));
    ZrmUpdateHandle pHandle = nullptr;
    QCOMPARE(ZrmUpdateOpen("USB::0x1D7E::0x0003::nobody", QFile::encodeName(sFile).constData(), &pHandle), 0L);
    const ZrmUpdateHandle pCancelled = pHandle;
    std::map<QString, std::future<long>> cCalls;
    // Gone before the calls, whose threads then no longer wait at a point.
    struct Released
    {
        ~Released() { sim("point reset"); }
    } cReleased;
    const auto join = [&](const QString& sCall) {
        auto it = cCalls.find(sCall);
        if (it == cCalls.end() || !it->second.valid())
            return false;
        if (it->second.wait_for(std::chrono::milliseconds(s_iHangMs)) != std::future_status::ready)
            qFatal("%s did not return: it waits for a flag that no one sets", qPrintable(sCall));
        const long lStatus = it->second.get();
        // A cancel of an update that was closed before it took it finds none.
        return lStatus == 0 || (sCall == "cancel" && lStatus == 0xC0000006L);
    };
    for (const QString& sStep : lstSteps) {
        const QStringList lstWords = sStep.split(' ');
        if (sStep == "cancel")
            cCalls[sStep] = std::async(std::launch::async, [pCancelled] { return ZrmUpdateCancel(pCancelled); });
        else if (sStep == "close")
            cCalls[sStep] = std::async(std::launch::async, [&pHandle] { return ZrmUpdateClose(&pHandle); });
        else if (lstWords.first() == "join")
            QVERIFY2(join(lstWords.last()), qPrintable(sStep));
        else
            QVERIFY2(sim("point " + sStep.toLatin1()), qPrintable(sStep));
    }
    for (const QString& sCall : {QStringLiteral("cancel"), QStringLiteral("close")})
        QVERIFY2(!cCalls[sCall].valid() || join(sCall), qPrintable(sCall));
    QVERIFY(sim("point reset"));
    QCOMPARE(pHandle, nullptr);
    QVERIFY(QDir(m_cTemp.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestFwUpdater)
#include "tst_fwupdater.moc"
