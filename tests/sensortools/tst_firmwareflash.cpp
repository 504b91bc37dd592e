// The window "Update Firmware" on its own, with the main window's grant played
// by the test: the file list and its settings, the ending check, the sensor
// labels, and real updates of the simulated sensor, of legacy sensors on the
// simulated bus with its boot loader and of a sensor of the simulated VISA
// library; the download page through the browser seam.
#include "CFifoWatch.h"
#include "CFileDialogs.h"
#include "CHoldWatch.h"
#include "CLegacyBus.h"
#include "CLegacyFirmware.h"
#include "CMessageBoxes.h"
#include "CRecordingProgram.h"
#include "CScreenshot.h"
#include "CSleepPump.h"
#include "CVisaSensorTest.h"
#include "CWebBrowser.h"
#include "FirmwareFlashDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const char* const s_pszLegacyInfo = "info=\"Type:ZRM-Z11\\nSerial:110001\\nSW Build:4.10\\nFPGA Build:2.03\\n\"";

// Answers queued calls on the GUI thread, each posting the next, and notes for
// each answer the monotonic time and the thread's own processor time.
class CQueuedAnswers
{
public:
    void start() { post(); }
    void stop() { m_bOn = false; }
    // The longest stretch between two answers in which the GUI thread itself was
    // busy, and the longest between two answers at all, in milliseconds; other
    // programs that keep the thread from running count only in the second.
    qint64 longestBusyMs() const { return longest(&Answer::iCpuNs); }
    qint64 longestGapMs() const { return longest(&Answer::iWallNs); }
    int answers() const { return int(m_cAnswers.size()); }

private:
    struct Answer
    {
        qint64 iWallNs;
        qint64 iCpuNs;
    };
    static qint64 ns(clockid_t iClock)
    {
        timespec cTime{};
        clock_gettime(iClock, &cTime);
        return qint64(cTime.tv_sec) * 1000000000 + cTime.tv_nsec;
    }
    void post()
    {
        QMetaObject::invokeMethod(qApp, [this] {
            m_cAnswers.push_back({ns(CLOCK_MONOTONIC), ns(CLOCK_THREAD_CPUTIME_ID)});
            if (m_bOn)
                post();
        }, Qt::QueuedConnection);
    }
    qint64 longest(qint64 Answer::*pField) const
    {
        qint64 iLongest = 0;
        for (size_t i = 1; i < m_cAnswers.size(); ++i)
            iLongest = std::max(iLongest, m_cAnswers[i].*pField - m_cAnswers[i - 1].*pField);
        return iLongest / 1000000;
    }

    std::vector<Answer> m_cAnswers;
    bool m_bOn = true;
};

} // namespace

class TestFirmwareFlash : public CVisaSensorTest
{
    Q_OBJECT

private:
    // The window with the main window's part played: a request is granted
    // with start_req and meas_ack_start, stopped() answered with all_stopped.
    struct Window
    {
        Window()
            : pWindow(new FirmwareFlashDlg(nullptr, Qt::WindowFlags())), cStarted(pWindow.get(), SIGNAL(started())),
              cStopped(pWindow.get(), SIGNAL(stopped())), cRequest(pWindow.get(), SIGNAL(meas_req_start(long)))
        {
            QObject::connect(pWindow.get(), &BaseDlg::stopped, pWindow.get(), &BaseDlg::all_stopped,
                             Qt::QueuedConnection);
        }
        QLabel* label(const char* pszName) const { return pWindow->findChild<QLabel*>(QLatin1String(pszName)); }
        QString text(const char* pszName) const { return label(pszName)->text(); }
        QComboBox* files() const { return pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile")); }
        QComboBox* sensors() const { return pWindow->findChild<QComboBox*>(QStringLiteral("cb_sensor")); }
        QPushButton* button(const char* pszName) const
        {
            return pWindow->findChild<QPushButton*>(QLatin1String(pszName));
        }
        QProgressBar* progress() const { return pWindow->findChild<QProgressBar*>(QStringLiteral("p_flash")); }
        QStringList labels() const
        {
            return {text("l_sensortype"), text("l_sensorserial"), text("l_sensorfirmware"), text("l_sensorfpga")};
        }
        QStringList fileEntries() const
        {
            QStringList lstFiles;
            for (int i = 0; i < files()->count(); ++i)
                lstFiles << files()->itemText(i);
            return lstFiles;
        }
        // The user's pick, also of the entry already current.
        void pick(int i) const
        {
            sensors()->setCurrentIndex(-1);
            sensors()->setCurrentIndex(i);
        }
        // Start pressed and granted; the device may still prepare the start.
        void grant()
        {
            button("pb_start")->click();
            QCOMPARE(cRequest.count(), 1);
            QCOMPARE(cRequest.takeFirst().first().toLongLong(), 0LL);
            pWindow->start_req();
            pWindow->meas_ack_start(0);
        }
        // The device's start runs on a thread of the window's until it has answered.
        bool preparing() const { return pWindow->findChild<QThread*>() != nullptr; }
        // Start pressed and granted, and the device's start answered.
        void start()
        {
            grant();
            QVERIFY2(QTest::qWaitFor([this] { return !preparing(); }, 300000), "the start never answered");
        }
        bool controlsEnabled(bool bEnabled) const
        {
            return sensors()->isEnabled() == bEnabled && button("pb_start")->isEnabled() == bEnabled;
        }
        // Started and stopped again at once: the device refused the start.
        bool startRefused() const
        {
            const bool bRefused = cStarted.count() == 1 && cStopped.count() == 1 && !pWindow->isRunning()
                                  && text("l_updatestatus") == QLatin1String("FAILED to initialize.")
                                  && progress()->isHidden() && controlsEnabled(true);
            if (!bRefused)
                qWarning("start not refused; status '%s'", qPrintable(text("l_updatestatus")));
            return bRefused;
        }
        // Waits for the iCount-th stopped() and the controls back.
        bool waitForStopped(int iCount = 1, int iMSec = 30000)
        {
            const bool bStopped = QTest::qWaitFor(
                [this, iCount] { return cStopped.count() >= iCount && controlsEnabled(true); }, iMSec);
            if (!bStopped)
                qWarning("not stopped; status '%s'", qPrintable(text("l_updatestatus")));
            return bStopped;
        }
        std::unique_ptr<FirmwareFlashDlg> pWindow;
        QSignalSpy cStarted;
        QSignalSpy cStopped;
        QSignalSpy cRequest;
    };

    // A window for the ZRM-Z11 of the serial number with the file, not started.
    static std::unique_ptr<Window> legacyWindow(const char* pszSerial, const QString& sFile)
    {
        auto pWindow = std::make_unique<Window>();
        pWindow->pWindow->slot_addSensor("ZRM-Z11", pszSerial, "", "", true);
        pWindow->pWindow->setZrmFile(sFile);
        return pWindow;
    }

    QString writeFile(const QString& sName, const QByteArray& cData)
    {
        const QString sPath = m_cDir.filePath(sName);
        QFile cFile(sPath);
        if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cData) != cData.size())
            qFatal("cannot write %s", qPrintable(sPath));
        return sPath;
    }

    // Both clocks, the program's and the simulated VISA library's, a step on.
    void advance(int iMs)
    {
        CClock::advanceMs(iMs);
        control(QStringLiteral("clock advance %1").arg(iMs));
    }

    // Starts the update of a new-generation sensor that flashes for sFlash (in ms,
    // or "never") and reboots for iRebootMs, on the manual clock, with a file of 3000 bytes.
    void startNewGeneration(Window& w, const QString& sFlash, int iRebootMs, const QString& sFile)
    {
        set(s_pszUsb, "fwup.flash = " + sFlash);
        set(s_pszUsb, QStringLiteral("fwup.reboot = %1").arg(iRebootMs));
        w.pWindow->slot_addSensor("ZRM18S", "100937", "", "", true);
        w.pWindow->setZrmFile(writeFile(sFile, QByteArray(3000, 'v')));
        CClock::setManual(true);
        m_cLog.take();
        w.start();
        QCOMPARE(w.cStarted.count(), 1);
        QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("fwup_bytes")), QString("3000"));
    }

    QTemporaryDir m_cDir;
    CLegacyBus m_cBus;

private slots:
    void init()
    {
        CVisaSensorTest::init();
        QVERIFY(m_cDir.isValid());
    }

    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

    void fileListKeepsTenPaths()
    {
        Window w;
        for (int i = 0; i < 10; ++i)
            w.pWindow->setZrmFile(QStringLiteral("/fw/f%1.zrm").arg(i));
        QCOMPARE(w.files()->count(), 10);
        QCOMPARE(w.files()->currentText(), QString("/fw/f9.zrm"));
        // An eleventh path drops the first and is selected.
        w.pWindow->setZrmFile("/fw/new.zrm");
        QCOMPARE(w.fileEntries().first(), QString("/fw/f1.zrm"));
        QCOMPARE(w.fileEntries().last(), QString("/fw/new.zrm"));
        QCOMPARE(w.files()->currentIndex(), 9);
        // A listed path is only selected; one that differs in case is new.
        w.pWindow->setZrmFile("/fw/f4.zrm");
        QCOMPARE(w.files()->count(), 10);
        QCOMPARE(w.files()->currentText(), QString("/fw/f4.zrm"));
        w.pWindow->setZrmFile("/fw/F4.zrm");
        QCOMPARE(w.fileEntries().first(), QString("/fw/f2.zrm"));
        QCOMPARE(w.files()->currentText(), QString("/fw/F4.zrm"));
        QCOMPARE(w.fileEntries().filter("f4.zrm", Qt::CaseInsensitive).size(), 2);
    }

    void fileDialogStartsAtTheCurrentFolder()
    {
        Window w;
        CScriptedFileDialogs cDialogs;
        // Cancelled in an empty box: nothing changes.
        w.pWindow->findChild<QToolButton*>("pb_zrmfile")->click();
        QCOMPARE(w.files()->count(), 0);
        cDialogs.push("/fw/picked.zrm");
        w.pWindow->setZrmFile("/srv/firmware/old.zrm");
        w.pWindow->findChild<QToolButton*>("pb_zrmfile")->click();
        QCOMPARE(w.files()->currentText(), QString("/fw/picked.zrm"));
        // A new-generation sensor picked: its own filter.
        w.pWindow->slot_addSensor("ZRM18S", "100937", "", "", true);
        w.pick(0);
        w.pWindow->findChild<QToolButton*>("pb_zrmfile")->click();

        const QList<CFileDialogs::Request>& lstAsked = cDialogs.requests();
        QCOMPARE(lstAsked.size(), 3);
        QCOMPARE(lstAsked[0].eKind, CFileDialogs::Open);
        QCOMPARE(lstAsked[0].pParent.data(), static_cast<QWidget*>(w.pWindow.get()));
        QCOMPARE(lstAsked[0].sTitle, QString("Select firmware file"));
        QCOMPARE(lstAsked[0].sFolder, QString());
        QCOMPARE(lstAsked[0].sFilter, QString("ZRM-Z Firmware (*.zrm)"));
        QCOMPARE(lstAsked[1].sFolder, QString("/srv/firmware"));
        QCOMPARE(lstAsked[2].sFolder, QString("/fw"));
        QCOMPARE(lstAsked[2].sFilter, QString("ZRM Firmware (*.vku)"));
        QCOMPARE(w.files()->currentText(), QString("/fw/picked.zrm"));
    }

    void settingsRestoreTenFilesAndTheCurrentOne()
    {
        const QString sIni = m_cDir.filePath("settings.ini");
        {
            QSettings cSettings(sIni, QSettings::IniFormat);
            cSettings.beginGroup("FirmwareFlash");
            for (int i = 0; i < 12; ++i)
                cSettings.setValue(QStringLiteral("firmware.val%1.file").arg(i), QStringLiteral("/fw/s%1.zrm").arg(i));
            cSettings.setValue("firmware.current.file", "/fw/s6.zrm");
        }
        Window w;
        w.pWindow->setZrmFile("/fw/before.zrm");
        {
            QSettings cSettings(sIni, QSettings::IniFormat);
            w.pWindow->readSettings(&cSettings);
            QCOMPARE(cSettings.group(), QString());
        }
        QCOMPARE(w.files()->count(), 10);
        QCOMPARE(w.fileEntries().first(), QString("/fw/s0.zrm"));
        QCOMPARE(w.fileEntries().last(), QString("/fw/s9.zrm"));
        QCOMPARE(w.files()->currentText(), QString("/fw/s6.zrm"));

        // A shorter list written over a longer one stays short on disk.
        Window cShort;
        cShort.pWindow->setZrmFile("/fw/a.zrm");
        cShort.pWindow->setZrmFile("/fw/b.zrm");
        {
            QSettings cSettings(sIni, QSettings::IniFormat);
            cShort.pWindow->writeSettings(&cSettings);
        }
        QSettings cDisk(sIni, QSettings::IniFormat);
        cDisk.beginGroup("FirmwareFlash");
        QCOMPARE(cDisk.allKeys(),
                 QStringList({"firmware.current.file", "firmware.val0.file", "firmware.val1.file"}));
        QCOMPARE(cDisk.value("firmware.val1.file").toString(), QString("/fw/b.zrm"));
        QCOMPARE(cDisk.value("firmware.current.file").toString(), QString("/fw/b.zrm"));
        cDisk.endGroup();
        cShort.pWindow->readSettings(&cDisk);
        QCOMPARE(cShort.fileEntries(), QStringList({"/fw/a.zrm", "/fw/b.zrm"}));
    }

    void wrongEndingsStopBeforeTheSensor_data()
    {
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<QString>("sError");
        QTest::newRow("legacy with .vku") << "ZRM-Z11" << "fw.vku" << "Invalid firmware file. Expecting .zrm file.";
        QTest::newRow("new generation with .zrm") << "ZRM18S" << "fw.zrm" << "Invalid firmware file. Expecting .vku file.";
        QTest::newRow("empty box, simulated sensor") << "" << "" << "Invalid firmware file. Expecting .zrm file.";
    }

    void wrongEndingsStopBeforeTheSensor()
    {
        QFETCH(QString, sType);
        QFETCH(QString, sFile);
        QFETCH(QString, sError);
        CClock::reset();
        Window w;
        if (sType == QLatin1String("ZRM-Z11")) {
            m_cBus.plug("ZRM-Z11", "110001", s_pszLegacyInfo);
            w.pWindow->slot_addSensor(sType, "110001", "", "", true);
        } else if (!sType.isEmpty()) {
            w.pWindow->slot_addSensor(sType, "100937", "", "", true);
        }
        if (!sFile.isEmpty())
            w.pWindow->setZrmFile(m_cDir.filePath(sFile));
        commands(s_pszUsb);
        m_cLog.take();
        w.start();
        const QStringList lstLog = m_cLog.take();
        QVERIFY(lstLog.contains(sError));
        QVERIFY(!lstLog.contains("Starting firmware update..."));
        QCOMPARE(w.cStarted.count(), 0);
        QCOMPARE(w.cStopped.count(), 1);
        QVERIFY(!w.pWindow->isRunning());
        QVERIFY(w.progress()->isHidden());
        QVERIFY(w.waitForStopped());
        // The sensor was read for its labels, but nothing of an update reached it.
        QVERIFY(commands(s_pszUsb).filter("FWUP").isEmpty());
    }

    void anyCaseOfTheEndingPasses_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::newRow(".ZRM") << "/fw/IMAGE.ZRM";
        QTest::newRow(".Zrm") << "/fw/image.Zrm";
    }

    void anyCaseOfTheEndingPasses()
    {
        QFETCH(QString, sFile);
        CClock::setManual(true);
        auto pWindow = std::make_unique<Window>();
        pWindow->pWindow->setZrmFile(sFile);
        pWindow->start();
        QCOMPARE(pWindow->cStarted.count(), 1);
        QVERIFY(pWindow->pWindow->isRunning());
        QVERIFY(pWindow->controlsEnabled(false));
        QCOMPARE(pWindow->text("l_updatestatus"), QString("Initializing..."));
        QCOMPARE(pWindow->text("l_sensorfirmware"), QString("Updating..."));
        QVERIFY(!pWindow->progress()->isHidden());
        // A second grant while the update runs is ignored.
        pWindow->pWindow->meas_ack_start(0);
        QCOMPARE(pWindow->cStarted.count(), 1);

        // Destroyed mid-update: aborted, nothing emitted. The labels are read
        // when the poll timer goes, after the abort and before the children.
        QLabel* pStatus = pWindow->label("l_updatestatus");
        QLabel* pWarning = pWindow->label("l_warning");
        QSignalSpy cStopped(pWindow->pWindow.get(), SIGNAL(stopped()));
        QString sStatusAtEnd;
        bool bWarningAtEnd = false;
        QObject::connect(pWindow->pWindow->findChild<QTimer*>(), &QObject::destroyed, [&] {
            sStatusAtEnd = pStatus->text();
            bWarningAtEnd = !pWarning->isHidden();
        });
        pWindow.reset();
        QCOMPARE(sStatusAtEnd, QString("Aborted"));
        QVERIFY(bWarningAtEnd);
        QCOMPARE(cStopped.count(), 0);
    }

    void sensorListAndPicks()
    {
        m_cBus.plug("ZRM-Z11", "110001", s_pszLegacyInfo);
        Window w;
        const QStringList lstDashes = {"---", "---", "---", "---"};
        QCOMPARE(w.labels(), lstDashes);
        w.pWindow->slot_clearSensorList();
        w.pWindow->slot_addSensor("ZRM18S", "100937", "", "Bench", true);
        w.pWindow->slot_addSensor("ZRM18SN", "101010", "127.0.0.5", "", true);
        w.pWindow->slot_addSensor("ZRM-Z11", "110001", "", "", true);
        w.pWindow->slot_addSensor("NOSUCH", "1", "", "", true);
        w.pWindow->slot_addSensor("ZRM18S", "999999", "", "", true);
        QCOMPARE(w.sensors()->itemText(0), QString("ZRM18S  100937"));
        QCOMPARE(w.sensors()->itemText(1), QString("127.0.0.5"));
        QCOMPARE(w.sensors()->itemData(1, Qt::UserRole).toString(), QString("127.0.0.5"));
        QCOMPARE(w.sensors()->itemData(1, Qt::UserRole + 1).toString(), QString("ZRM18SN"));
        QCOMPARE(w.sensors()->itemData(1, Qt::UserRole + 2).toString(), QString("101010"));
        // The list alone queries no sensor.
        QCOMPARE(w.labels(), lstDashes);
        QVERIFY(commands(s_pszUsb).isEmpty());

        w.pick(2);
        QCOMPARE(w.labels(), QStringList({"ZRM-Z11", "110001", "4.10", "2.03"}));
        QVERIFY(!w.label("l_fpgalabel")->isHidden());
        w.pick(0);
        QCOMPARE(w.labels(), QStringList({"ZRM18S", "N/A", "16.01.00", "N/A"}));
        QVERIFY(w.label("l_fpgalabel")->isHidden());
        QVERIFY(w.label("l_sensorfpga")->isHidden());
        // An unknown type changes nothing.
        w.pick(3);
        QCOMPARE(w.labels(), QStringList({"ZRM18S", "N/A", "16.01.00", "N/A"}));
        // An unreachable sensor: the list's type and serial number.
        w.pick(4);
        QCOMPARE(w.labels(), QStringList({"ZRM18S", "999999", "???", "???"}));

        // A new list leaves the labels.
        w.pWindow->slot_clearSensorList();
        w.pWindow->slot_addSensor("ZRM-Z11", "110001", "", "", true);
        QCOMPARE(w.labels(), QStringList({"ZRM18S", "999999", "???", "???"}));
    }

    void simulatedUpdateOnTheManualClock()
    {
        CClock::setManual(true);
        Window w;
        w.pWindow->setZrmFile("/fw/simulated.zrm");
        // The size the main window gives a sub-window without stored geometry.
        w.pWindow->resize(550, 500);
        w.pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.pWindow.get()));
        for (int iRun = 0; iRun < 2; ++iRun) {
            m_cLog.take();
            w.start();
            CClock::advanceMs(5000);
            QTRY_COMPARE(w.text("l_updatestatus"), QString("Simulation..."));
            QTRY_COMPARE(w.progress()->value(), 50);
            if (iRun == 0) {
                const QString sError = saveScreenshot(*w.pWindow, QStringLiteral("firmwareflash"));
                QVERIFY2(sError.isEmpty(), qPrintable(sError));
            }
            // Many polls of one text.
            QTest::qWait(20);
            CClock::advanceMs(5001);
            QVERIFY(w.waitForStopped(iRun + 1));
            QCOMPARE(w.cStarted.count(), iRun + 1);
            QCOMPARE(w.cStopped.count(), iRun + 1);
            QCOMPARE(w.text("l_updatestatus"), QString("Done."));
            QCOMPARE(w.labels(), QStringList({"SIMULATION", "000000", "N/A", "N/A"}));
            QVERIFY(w.progress()->isHidden());
            QVERIFY(w.label("l_warning")->isHidden());
            const QStringList lstLog = m_cLog.take();
            QCOMPARE(lstLog.count("Starting firmware update..."), 1);
            QCOMPARE(lstLog.count("Simulation..."), 1);
            QCOMPARE(lstLog.count("Done."), 1);
            QCOMPARE(lstLog.count("Firmware update finished."), 1);
        }
    }

    void legacyUpdateStepByStep()
    {
        CClock::reset();
        CSimSensors::control("clock scale 0.05");
        const std::string sName = m_cBus.plug("ZRM-Z11", "110001", std::string("bootloader=stepwise ") + s_pszLegacyInfo);
        Window w;
        w.pWindow->slot_addSensor("ZRM-Z11", "110001", "", "", true);
        w.pick(0);
        w.pWindow->setZrmFile(writeFile("image.zrm", LegacyFirmware::file(4000)));
        m_cLog.take();
        w.start();
        QCOMPARE(w.cStarted.count(), 1);
        // The window at each held status query of the boot loader, after two polls.
        QStringList lstSeen;
        for (int i = 0; i < 5; ++i) {
            CSimSensors::control("step " + sName);
            QTest::qWait(600);
            lstSeen << QStringLiteral("%1 at %2").arg(w.text("l_updatestatus")).arg(w.progress()->value());
            QVERIFY(w.label("l_warning")->isHidden());
        }
        QCOMPARE(lstSeen, QStringList({"Erasing flash (#1 of 1)... at 24", "Erasing flash (#1 of 1)... at 49",
                                        "Programming flash (#1 of 1)... at 74",
                                        "Programming flash (#1 of 1)... at 99", "Programming finished at 99"}));
        CSimSensors::control("step " + sName + " end");
        QVERIFY(w.waitForStopped());
        QCOMPARE(w.cStopped.count(), 1);
        QCOMPARE(w.text("l_updatestatus"), QString(LegacyFirmware::s_pszUnplugText));
        QCOMPARE(w.labels(), QStringList({"ZRM-Z11", "110001", "4.10", "2.03"}));
        const QStringList lstLog = m_cLog.take();
        QVERIFY2(lstLog.contains("Firmware update finished."), qPrintable(lstLog.join('\n')));
        QCOMPARE(lstLog.filter("Programming flash").size(), 1);
        QVERIFY(!lstLog.contains("Firmware update not started."));
        CSimSensors::control("clock scale 1");
    }

    // Start on a container that unpacks to 256 MB, four entries of nearly 64 MiB for a
    // sensor that is not there: while the device reads, unpacks and checks it, the
    // window answers every queued call within 250 ms of its own time.
    void startOnALargeContainerKeepsAnswering()
    {
        QTemporaryDir cWork;
        QVERIFY(cWork.isValid());
        const QByteArray cTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(cWork.path()));
        QStringList lstEntries;
        for (int i = 0; i < 4; ++i) {
            const QString sName = QStringLiteral("part%1.zrm").arg(i);
            QFile cEntry(writeFile(sName, LegacyFirmware::file(0)));
            QVERIFY(cEntry.resize((qint64(64) << 20) - 4096));
            lstEntries << sName;
        }
        QProcess cZip;
        cZip.setWorkingDirectory(m_cDir.path());
        cZip.start(QStringLiteral("zip"), QStringList{"-q", "-X", "large.zip"} + lstEntries);
        QVERIFY(cZip.waitForFinished(300000) && cZip.exitCode() == 0);
        QProcess cUnzip;
        cUnzip.start(QStringLiteral("unzip"), {"-tq", m_cDir.filePath("large.zip")});
        QVERIFY(cUnzip.waitForFinished(300000) && cUnzip.exitCode() == 0);
        QFile cArchive(m_cDir.filePath("large.zip"));
        QVERIFY(cArchive.open(QIODevice::ReadOnly));
        QByteArray cContainer = LegacyFirmware::file(0);
        cContainer[232] = char(13); // the payload is a ZIP container
        const QString sFile = writeFile("large.zrm", cContainer + cArchive.readAll());
        for (const QString& sEntry : lstEntries)
            QFile::remove(m_cDir.filePath(sEntry));

        CClock::reset();
        CSimSensors::control("clock scale 0.05");
        Window w;
        w.pWindow->slot_addSensor("ZRM-Z11", "110099", "", "", true);
        w.pWindow->setZrmFile(sFile);
        m_cLog.take();
        CQueuedAnswers cAnswers;
        cAnswers.start();
        bool bGranted = false;
        QMetaObject::invokeMethod(
            qApp, [&] { w.grant(); bGranted = true; }, Qt::QueuedConnection);
        const bool bPrepared = QTest::qWaitFor([&] { return bGranted && !w.preparing(); }, 300000);
        // Up to the first call answered after the start.
        const int iAnswered = cAnswers.answers();
        QVERIFY(QTest::qWaitFor([&] { return cAnswers.answers() > iAnswered; }, 300000));
        cAnswers.stop();
        QVERIFY(bPrepared);
        qInfo("%d queued calls answered while the start was prepared; the longest gap %lld ms, of which the GUI "
              "thread was busy %lld ms",
              cAnswers.answers(), cAnswers.longestGapMs(), cAnswers.longestBusyMs());
        // Nobody answers: the update times out and the window ends it.
        const bool bStopped = w.waitForStopped(1, 300000);
        qputenv("TEMP", cTemp);
        CSimSensors::control("clock scale 1");
        QVERIFY2(cAnswers.longestBusyMs() < 250, "the GUI thread was held by the start's preparation");
        QCOMPARE(w.cStarted.count(), 1);
        QVERIFY(bStopped);
        QVERIFY(!w.pWindow->isRunning());
        QVERIFY(QDir(cWork.path()).isEmpty());
    }

    // Destroyed while the library still prepares its start, the window returns at
    // once and leaves the start to end on its own: let go, it closes the update it
    // opened before anything reaches the sensor. A window started meanwhile
    // updates its own sensor as usual.
    void destroyedWhileTheStartPrepares()
    {
        QTemporaryDir cWork;
        QVERIFY(cWork.isValid());
        const QByteArray cTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(cWork.path()));
        CClock::reset();
        const std::string sLeft = m_cBus.plug("ZRM-Z11", "110021", "bootloader=held-start");
        const std::string sNext = m_cBus.plug("ZRM-Z11", "110022", "bootloader=ok");
        const QByteArray cImage = LegacyFirmware::file(3000);
        const QString sFile = writeFile("image.zrm", cImage);

        CSimSensors::control("point hold prepare");
        CHoldWatch cWatch("prepare");
        auto pFirst = legacyWindow("110021", sFile);
        pFirst->grant();
        CSimSensors::control("point await prepare");
        pFirst.reset();
        QVERIFY2(!cWatch.hasLetGo(), "the window waited for its start's preparation");

        Window w;
        w.pWindow->slot_addSensor("ZRM-Z11", "110022", "", "", true);
        w.pWindow->setZrmFile(sFile);
        m_cLog.take();
        w.grant();
        QCOMPARE(w.cStarted.count(), 1);
        QVERIFY(!cWatch.release());
        const bool bStopped = w.waitForStopped(1, 120000);
        qputenv("TEMP", cTemp);
        QVERIFY(bStopped);
        QCOMPARE(w.text("l_updatestatus"), QString(LegacyFirmware::s_pszUnplugText));
        QVERIFY(m_cLog.take().contains("Firmware update finished."));
        // The image went to the second sensor alone.
        const QString sFlashed = QString::fromStdString(CSimSensors::control("flashed " + sNext));
        QCOMPARE(sFlashed.split('\n', Qt::SkipEmptyParts).size(), 1);
        QCOMPARE(sFlashed.section(' ', 0, 0), QString::number(cImage.size() - 236));
        QCOMPARE(QString::fromStdString(CSimSensors::control("flashed " + sLeft)), QString());
        QTRY_VERIFY(!qApp->findChild<QThread*>(QStringLiteral("FirmwareStart")));
        QVERIFY(!LegacyFirmware::updateOpen());
        QVERIFY(QDir(cWork.path()).isEmpty());
    }

    // Two windows destroyed at once, the second while its start still waits for
    // the first's, and both sensors unplugged before the starts go on: the first
    // start opens and closes its update on its own, the second never begins, and
    // a third window then updates its sensor as usual.
    void twoStartsAbandonedAndUnplugged()
    {
        QTemporaryDir cWork;
        QVERIFY(cWork.isValid());
        const QByteArray cTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(cWork.path()));
        CClock::reset();
        const std::string sA = m_cBus.plug("ZRM-Z11", "110071", "bootloader=ok");
        const std::string sB = m_cBus.plug("ZRM-Z11", "110072", "bootloader=ok");
        const std::string sC = m_cBus.plug("ZRM-Z11", "110073", "bootloader=ok");
        const QString sFile = writeFile("image.zrm", LegacyFirmware::file(3000));
        CSimSensors::control("point hold prepare");
        CHoldWatch cWatch("prepare");
        auto pA = legacyWindow("110071", sFile);
        auto pB = legacyWindow("110072", sFile);
        pA->grant();
        CSimSensors::control("point await prepare");
        pB->grant();
        pB.reset();
        pA.reset();
        QVERIFY2(!cWatch.hasLetGo(), "a window waited for a start");
        m_cBus.unplug(sA);
        m_cBus.unplug(sB);
        // Lets the first start go and counts the passes anew.
        CSimSensors::control("point reset");
        QVERIFY(!cWatch.release());
        QTRY_VERIFY_WITH_TIMEOUT(!qApp->findChild<QThread*>(QStringLiteral("FirmwareStart")), 60000);
        // The second start, abandoned before its turn came, never began.
        QCOMPARE(CSimSensors::control("point passes prepare"), std::string("0"));
        QVERIFY(!LegacyFirmware::updateOpen());
        QVERIFY(QDir(cWork.path()).isEmpty());
        const auto pC = legacyWindow("110073", sFile);
        pC->grant();
        const bool bStopped = pC->waitForStopped(1, 120000);
        qputenv("TEMP", cTemp);
        QVERIFY(bStopped);
        QCOMPARE(pC->text("l_updatestatus"), QString(LegacyFirmware::s_pszUnplugText));
        QCOMPARE(CSimSensors::control("flashed " + sC).empty(), false);
    }

    // A start abandoned while it prepares a file that the library then refuses
    // ends on its own and leaves nothing open or on the disk.
    void abandonedStartRefused_data()
    {
        QTest::addColumn<QByteArray>("cData");
        QTest::newRow("cut") << LegacyFirmware::file(3000).left(100);
        QTest::newRow("empty") << QByteArray();
        // The header of a container, followed by no archive.
        QTest::newRow("container without archive")
            << QByteArray("fuhdr_01").append(QByteArray(224, '\0')).append('\x0d').append(QByteArray(100, 'x'));
    }

    void abandonedStartRefused()
    {
        QFETCH(QByteArray, cData);
        QTemporaryDir cWork;
        QVERIFY(cWork.isValid());
        const QByteArray cTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(cWork.path()));
        CClock::reset();
        const std::string sA = m_cBus.plug("ZRM-Z11", "110081", "bootloader=ok");
        const QString sFile = writeFile("bad.zrm", cData);
        CSimSensors::control("point hold prepare");
        CHoldWatch cWatch("prepare");
        auto pA = legacyWindow("110081", sFile);
        pA->grant();
        CSimSensors::control("point await prepare");
        pA.reset();
        QVERIFY(!cWatch.release());
        QTRY_VERIFY_WITH_TIMEOUT(!qApp->findChild<QThread*>(QStringLiteral("FirmwareStart")), 30000);
        qputenv("TEMP", cTemp);
        QVERIFY(!LegacyFirmware::updateOpen());
        QVERIFY(QDir(cWork.path()).isEmpty());
        QCOMPARE(CSimSensors::control("flashed " + sA), std::string());
    }

    void legacyUpdateFailures_data()
    {
        QTest::addColumn<QString>("sBootLoader");
        QTest::addColumn<QString>("sSerial");
        QTest::addColumn<QString>("sFailure"); // the updater's text when the failure arises
        // A sensor of its own each: one left in its boot loader does not answer the next.
        QTest::newRow("bad checksum") << "bad-checksum" << "110011" << "Error in checksum";
        QTest::newRow("failed download") << "download-fails" << "110012" << "Downloading data failed";
        QTest::newRow("never back") << "never-back" << "110013" << "Timeout while waiting for device";
    }

    void legacyUpdateFailures()
    {
        QFETCH(QString, sBootLoader);
        QFETCH(QString, sSerial);
        QFETCH(QString, sFailure);
        CClock::reset();
        CSimSensors::control("clock scale 0.05");
        m_cBus.plug("ZRM-Z11", sSerial.toStdString(), "bootloader=" + sBootLoader.toStdString());
        Window w;
        w.pWindow->slot_addSensor("ZRM-Z11", sSerial, "", "", true);
        w.pWindow->setZrmFile(writeFile("image.zrm", LegacyFirmware::file(3000)));
        m_cLog.take();
        w.start();
        QCOMPARE(w.cStarted.count(), 1);
        QVERIFY(w.waitForStopped());
        QCOMPARE(w.cStopped.count(), 1);
        QVERIFY(!w.pWindow->isRunning());
        // The updater's text at the first poll that saw the failure: its own
        // while it still restarts the sensor, "Failed" once it has ended.
        const QString sShown = w.text("l_updatestatus");
        QVERIFY2(sShown == sFailure || sShown == QLatin1String("Failed"), qPrintable(sShown));
        QCOMPARE(w.text("l_sensorfirmware") + ' ' + w.text("l_sensorfpga"), QString("??? ???"));
        QVERIFY(!w.label("l_warning")->isHidden());
        QVERIFY(w.progress()->isHidden());
        // The failure logged as an error; abort and cleanup found the updater.
        const QStringList lstErrors = m_cLog.takeErrors();
        QCOMPARE(lstErrors.join('\n'), sShown);
        CSimSensors::control("clock scale 1");
    }

    void newGenerationUpdate_data()
    {
        QTest::addColumn<int>("iRebootMs");
        QTest::addColumn<QStringList>("lstPhases");
        QTest::addColumn<QString>("sEnd");
        QTest::addColumn<QStringList>("lstLabels");
        QTest::addColumn<QString>("sVerdict");
        QTest::newRow("back after the reboot")
            << 20000 << QStringList({"Flashing", "Reboot", "Startup"}) << "Complete"
            << QStringList({"ZRM18S", "N/A", "16.01.00", "N/A"}) << "Firmware update finished.";
    }

    void newGenerationUpdate()
    {
        QFETCH(int, iRebootMs);
        QFETCH(QStringList, lstPhases);
        QFETCH(QString, sEnd);
        QFETCH(QStringList, lstLabels);
        QFETCH(QString, sVerdict);
        Window w;
        // Connecting and letting go of the sensor sleep on the program clock.
        CSleepPump cPump;
        startNewGeneration(w, "30000", iRebootMs, "image.VKU");
        QStringList lstSeen;
        const auto fNote = [&] {
            const QString sText = w.text("l_updatestatus");
            if (lstSeen.isEmpty() || lstSeen.last() != sText)
                lstSeen << sText;
        };
        QTRY_COMPARE(w.text("l_updatestatus"), QString("Flashing"));
        // Step through the phases a few seconds at a time, noting each text shown.
        for (int i = 0; i < 400 && w.cStopped.isEmpty(); ++i) {
            advance(2000);
            QTest::qWait(3);
            fNote();
        }
        QVERIFY(w.waitForStopped());
        fNote();
        QCOMPARE(lstSeen, lstPhases + QStringList(sEnd));
        QCOMPARE(w.cStopped.count(), 1);
        QCOMPARE(w.labels(), lstLabels);
        const QStringList lstLog = m_cLog.take();
        QVERIFY2(lstLog.contains(sVerdict), qPrintable(lstLog.join('\n')));
        for (const QString& sPhase : lstPhases)
            QCOMPARE(lstLog.count(sPhase), 1);
    }

    // An update that times out ends in the window's failure path: its log after
    // the transfer, word for word, holds the phases and the failure, nothing that
    // reads as success, and the sensor is not asked for its new versions.
    void timedOutNewGenerationUpdate_data()
    {
        QTest::addColumn<QString>("sFlash");
        QTest::addColumn<int>("iRebootMs");
        QTest::addColumn<QStringList>("lstLog");
        // A status text is logged when it differs from the last one logged: the
        // first row ends on "Reboot", so the second logs "Flashing" again.
        QTest::newRow("stays away after the reboot")
            << "30000" << 600000 << QStringList({"Flashing", "Reboot", "FAILED (Timeout)"});
        QTest::newRow("never ends flashing") << "never" << 20000 << QStringList({"Flashing", "FAILED (Timeout)"});
    }

    void timedOutNewGenerationUpdate()
    {
        QFETCH(QString, sFlash);
        QFETCH(int, iRebootMs);
        QFETCH(QStringList, lstLog);
        Window w;
        CSleepPump cPump;
        startNewGeneration(w, sFlash, iRebootMs, "image.vku");
        const QStringList lstStart = m_cLog.take();
        QVERIFY2(lstStart.contains("Firmware file successfully transferred to sensor."), qPrintable(lstStart.join('\n')));
        const QString sWrites = m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("writes"));
        // The log as the program keeps it, without debug lines.
        Tracer cTracer;
        cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelFile);
        m_cLog.take();
        for (int i = 0; i < 400 && w.cStopped.isEmpty(); ++i) {
            advance(2000);
            QTest::qWait(3);
        }
        QVERIFY(w.waitForStopped());
        QCOMPARE(w.cStopped.count(), 1);
        QStringList lstSeen = m_cLog.take();
        cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelFile
                            | Tracer::LevelDebug);
        // Between the window's lines, those of the polls' reachability probes.
        lstSeen.erase(std::remove_if(lstSeen.begin(), lstSeen.end(),
                                     [](const QString& sLine) {
                                         return sLine.startsWith(
                                             QLatin1String("viFindRsrc(USB0::0x1D7E::0X0138::100937::"));
                                     }),
                      lstSeen.end());
        QCOMPARE(lstSeen.join(QLatin1Char('\n')), lstLog.join(QLatin1Char('\n')));
        QCOMPARE(w.text("l_updatestatus"), QString("FAILED (Timeout)"));
        QCOMPARE(w.labels(), QStringList({"ZRM18S", "N/A", "???", "???"}));
        QVERIFY(!w.label("l_warning")->isHidden());
        QVERIFY(w.progress()->isHidden());
        QVERIFY(!w.pWindow->isRunning());
        // Nothing was sent to the sensor after the transfer.
        QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("writes")), sWrites);
        const QString sError = saveScreenshot(*w.pWindow, QStringLiteral("firmwareflash_timed_out"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }

    void refusedStartGivesTheDevicesLines()
    {
        set(s_pszUsb, "fwup.ack = -300");
        Window w;
        w.pWindow->slot_addSensor("ZRM18S", "100937", "", "", true);
        w.pWindow->setZrmFile(writeFile("image.vku", QByteArray(300, 'v')));
        m_cLog.take();
        w.start();
        QVERIFY(w.startRefused());
        const QStringList lstErrors = m_cLog.takeErrors();
        QVERIFY2(lstErrors.contains("Firmware file was NOT transferred by sensor."), qPrintable(lstErrors.join('\n')));
        QVERIFY2(lstErrors.contains(" Method: CDeviceVisa::StartFirmwareUpdate()"), qPrintable(lstErrors.join('\n')));
    }

    void fifoIsRefusedWithoutWaiting_data()
    {
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sSerial");
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sError"); // %1 the file's path
        QTest::newRow("legacy sensor") << "ZRM-Z11" << "110031" << "fifo.zrm"
                                       << " Info: Firmware file \"%1\" is not a regular file";
        QTest::newRow("new generation") << "ZRM18S" << "100937" << "fifo.vku" << "Cannot open firmware file.";
    }

    // A FIFO that nobody writes to, picked as the firmware file: the start on the
    // GUI thread returns refused at once, without ever opening it.
    void fifoIsRefusedWithoutWaiting()
    {
        QFETCH(QString, sType);
        QFETCH(QString, sSerial);
        QFETCH(QString, sName);
        QFETCH(QString, sError);
        if (sType == "ZRM-Z11")
            m_cBus.plug(sType.toStdString(), sSerial.toStdString(), "bootloader=ok");
        const QString sFile = m_cDir.filePath(sName);
        CFifoWatch cFifo(sFile);
        QVERIFY(cFifo.made());
        Window w;
        w.pWindow->slot_addSensor(sType, sSerial, "", "", true);
        w.pWindow->setZrmFile(sFile);
        m_cLog.take();
        w.start();
        QVERIFY(w.startRefused());
        QVERIFY2(!cFifo.opened(), "the FIFO was opened for reading");
        const QStringList lstErrors = m_cLog.takeErrors();
        QVERIFY2(lstErrors.contains(sError.arg(sFile)), qPrintable(lstErrors.join('\n')));
    }

    void runFlagOfOtherWindowsSwitchesTheControls()
    {
        Window w;
        w.pWindow->start_req();
        QVERIFY(w.controlsEnabled(false));
        w.pWindow->all_stopped();
        QVERIFY(w.controlsEnabled(true));
        QCOMPARE(w.pWindow->getMyName(), QString("Update Firmware"));
        QVERIFY(!w.pWindow->isEnabled());
        QVERIFY(w.pWindow->hasMenuEntry());
        QVERIFY(!w.pWindow->hasToolbarButton());
        QVERIFY(!w.pWindow->isMeasurementWindow());
        QVERIFY(!w.pWindow->isDataSink());
        QVERIFY(!w.pWindow->hasSettings());
        QCOMPARE(w.pWindow->windowTitle(), QString("Firmware Flash"));
        QVERIFY(!w.label("l_warning")->pixmap(Qt::ReturnByValue).isNull());
    }

    void downloadPageOfTheGeneration()
    {
        Window w;
        Qt::CursorShape eShape = Qt::ArrowCursor;
        QStringList lstStarts;
        // The stand-in puts the real starts back at the end; its handler is
        // replaced by one that also notes the cursor while the window waits.
        CScriptedWebBrowser cScript;
        *CWebBrowser::handlerSlot() = [&](const CWebBrowser::Request& cRequest) {
            eShape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            lstStarts << cRequest.sProgram + ' ' + cRequest.lstArguments.join('|');
            return lstStarts.size() == 1 || lstStarts.size() == 8;
        };
        CScriptedMessageBoxes cBoxes;
        // The simulated sensor is legacy; xdg-open starts.
        w.button("pb_web")->click();
        QCOMPARE(lstStarts, QStringList("xdg-open https://www.example.com/en/firmware/zrmz/"));
        QCOMPARE(eShape, Qt::BusyCursor);
        QVERIFY(!QApplication::overrideCursor());
        // A new-generation sensor, and no browser starts: one warning box.
        w.pWindow->slot_addSensor("ZRM18S", "100937", "", "", true);
        w.pick(0);
        w.button("pb_web")->click();
        const QString sPage = QStringLiteral(" https://www.example.com/en/firmware/zrm_s_sn/");
        QCOMPARE(lstStarts.mid(1), QStringList({"xdg-open" + sPage, "netscape" + sPage, "mozilla" + sPage,
                                                "firefox" + sPage, "konqueror" + sPage}));
        QCOMPARE(cBoxes.requests().size(), 1);
        QCOMPARE(cBoxes.requests().first().eKind, CMessageBoxes::Warning);
        QVERIFY(cBoxes.requests().first().pParent.isNull());
        QCOMPARE(cBoxes.requests().first().sTitle, QString("V&K Lumetra"));
        QCOMPARE(cBoxes.requests().first().sText, QString("Could not start any web browser on this system."));
        QCOMPARE(cBoxes.requests().first().eButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!QApplication::overrideCursor());
        // The second program that starts ends the tries.
        w.button("pb_web")->click();
        QCOMPARE(lstStarts.size(), 8);
        QCOMPARE(cBoxes.requests().size(), 1);
    }

    void downloadPageReachesXdgOpenOnPath()
    {
        const QString sRecord = m_cDir.filePath("opened.txt");
        QVERIFY(writeRecordingProgram(m_cDir.path(), "xdg-open", sRecord));
        Window w;
        CScriptedMessageBoxes cBoxes;
        {
            CPathOverride cPath(QFile::encodeName(m_cDir.path()) + ":/usr/bin:/bin");
            w.button("pb_web")->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sRecord), 10000);
        QFile cRecord(sRecord);
        QVERIFY(cRecord.open(QIODevice::ReadOnly));
        QCOMPARE(cRecord.readAll(), QByteArray("https://www.example.com/en/firmware/zrmz/\n"));
        QVERIFY(cBoxes.requests().isEmpty());
    }
};

QTEST_MAIN(TestFirmwareFlash)
#include "tst_firmwareflash.moc"
