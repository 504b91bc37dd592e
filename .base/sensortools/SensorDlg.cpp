/*
 * Runs the sensor scan and the self test in two worker threads and turns their results into
 * signals, pages and log entries. scan() starts the scan thread, scan_ok() only notes success, and
 * scanThreadFinished() reports it and frees the next scan; the self test follows the same pattern.
 * Sensor lists can also be announced directly in the calling thread, and m_iAnnouncing with the
 * pending flags keeps these announcements and the start of a scan in order.
 */
#include "SensorDlg.h"

#include "CMeasSelfTest.h"
#include "CScan.h"
#include "ScanWidget.h"
#include "SensorPages.h"
#include "Tracer.h"

#include <QCoreApplication>

bool SensorDlg::s_bFirstCall = true;

SensorDlg::SensorDlg(QWidget* pParent, Qt::WindowFlags eFlags, CSensorDb* pcSensorDb,
                     QList<CInstrConfig>* pcInstrList)
    : BaseDlg(pParent, eFlags), m_pcSensorDb(pcSensorDb), m_pcInstrList(pcInstrList)
{
    setupUi(this);
    m_pcScan = new CScan(this, &m_cDevice, m_pcSensorDb, m_pcInstrList);
    // Directly, so that scan_ok tells the thread's end by the thread it runs in.
    connect(m_pcScan, SIGNAL(meas_ok()), this, SLOT(scan_ok()), Qt::DirectConnection);
    connect(m_pcScan, SIGNAL(meas_error()), this, SLOT(scan_err()));
    connect(m_pcScan, SIGNAL(send_message(QString)), this, SIGNAL(send_message(QString)));
    connect(m_pcScan, SIGNAL(clearSensorList()), this, SIGNAL(clearSensorList()));
    connect(m_pcScan, SIGNAL(addSensor(const QString&, const QString&, const QString&, const QString&)), this,
            SIGNAL(addSensor(const QString&, const QString&, const QString&, const QString&)));
    // Emitted by the ending thread and queued to this one, behind the results it sent before
    // through queued connections.
    connect(m_pcScan, &QThread::finished, this, &SensorDlg::scanThreadFinished);

    m_pcSelfTest = new CMeasSelfTest(this, &m_cDevice);
    connect(m_pcSelfTest, SIGNAL(meas_ok(QString)), this, SLOT(selftest_ok(QString)));
    connect(m_pcSelfTest, SIGNAL(meas_error()), this, SLOT(selftest_err()));
    connect(m_pcSelfTest, &QThread::finished, this, &SensorDlg::selfTestThreadFinished);

    m_pcScanWidget = new ScanWidget(this);
    if (pParent)
        resize(pParent->size());
}

SensorDlg::~SensorDlg()
{
    // Both threads work on m_cDevice or the shared tables; their device calls
    // end with their own time-outs.
    m_pcScan->wait();
    m_pcSelfTest->wait();
    delete m_pcScanWidget;
}

void SensorDlg::setPage(const QString& sPage)
{
    m_sPage = sPage;
    te_info->setText(sPage);
}

// Sensor list.

void SensorDlg::scan(QString sType, QString sSerial, QString sHost)
{
    if (!sType.isEmpty()) {
        announceDirectly([&] { m_pcScan->AddManual(sType, sSerial, sHost); }, true);
        return;
    }
    if (m_bScanActive)
        return;
    // Set before processEvents(), which can deliver another scan request; the check above then
    // drops it.
    m_bScanActive = true;
    m_bScanOk = false;
    emit started();
    QCoreApplication::processEvents();
    // A scan asked for by a slot of a running announcement starts when the outermost
    // announceDirectly() ends.
    if (m_iAnnouncing > 0)
        m_bStartPending = true;
    else
        m_pcScan->startScan();
}

// From the scan thread, its end, announced once the thread has finished. A
// direct announcement's meas_ok comes back inside the call that made it,
// which ends that announcement itself.
void SensorDlg::scan_ok()
{
    if (QThread::currentThread() == m_pcScan)
        m_bScanOk = true;
}

// Announcements nest when a slot of one asks for another: the count goes 1, 2, 1, 0, and only the
// call that brings it to 0 starts what has been waiting. The count stays up through
// finishAnnouncement(), so a scan or re-announce asked for by its slots still waits. A waiting
// scan goes first, and the re-announce then follows from scanThreadFinished().
void SensorDlg::announceDirectly(const std::function<void()>& fnAnnounce, bool bStopped)
{
    ++m_iAnnouncing;
    fnAnnounce();
    finishAnnouncement(bStopped);
    if (--m_iAnnouncing > 0)
        return;
    if (m_bStartPending) {
        m_bStartPending = false;
        m_pcScan->startScan();
    } else {
        reannounceWhenPending();
    }
}

void SensorDlg::scan_err()
{
    // A failed scan gets its stopped() here. Unless the thread also reports meas_ok, m_bScanOk
    // stays false and scanThreadFinished() adds no second one.
    emit send_message(tr("Scanning for sensors FAILED. See log for details."));
    Tracer::Error(tr("Scanning FAILED."));
    QString sError;
    m_pcScan->getError(sError);
    Tracer::Error(sError);
    emit stopped();
}

void SensorDlg::finishAnnouncement(bool bStopped)
{
    emit scan_finished();
    if (bStopped)
        emit stopped();
    emit send_message(tr("Scanning finished."));
    emit run_post_scan_actions();
}

void SensorDlg::scanThreadFinished()
{
    // finished() comes shortly before the thread has really ended; the wait closes that gap, so a
    // slot called below can start the thread again.
    m_pcScan->wait();
    m_bScanActive = false;
    // Read and cleared in one step before the slots run, so that a scan started by one of them
    // begins with the flag down.
    if (m_bScanOk.exchange(false))
        finishAnnouncement(true);
    // stopped() may have started the next scan, which the re-announce then follows.
    reannounceWhenPending();
}

void SensorDlg::slot_LANSensorsChanged()
{
    m_bReannouncePending = true;
    reannounceWhenPending();
}

void SensorDlg::reannounceWhenPending()
{
    if (!m_bReannouncePending || m_bScanActive || m_iAnnouncing > 0)
        return;
    // Cleared first: a change reported during the announcement sets it again, and
    // announceDirectly() then comes back here for another round. Several changes during a scan add
    // up to one re-announce.
    m_bReannouncePending = false;
    announceDirectly([this] { m_pcScan->restartSensorBroacast(); }, false);
}

// Sensor selection.

bool SensorDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    return setSensorInt(sType, sSerial, sHost, false);
}

void SensorDlg::slot_RefreshSensor()
{
    Tracer::Debug(QStringLiteral("Updating sensor information..."));
    // Forced, because setSensorInt() would otherwise take the unchanged selection as done and read
    // nothing.
    setSensorInt(m_cDevice.GetSensorType(), m_cDevice.GetSensorSerial(), m_cDevice.getHostName(), true);
}

// Pages.

void SensorDlg::show_properties()
{
    setPage(m_sSensorInfo.isEmpty() ? tr("No sensor information available.") : m_sSensorInfo);
}

void SensorDlg::read_sensor_use()
{
    const QString sPage = SensorPages::usagePage(m_cDevice.getSensorUsage());
    if (!sPage.isEmpty())
        setPage(sPage);
}

void SensorDlg::read_info()
{
    emit started();
    QCoreApplication::processEvents();
    QString sPage = QStringLiteral("<h2>Extended Sensor Information</h2>");
    Tracer::Info(tr("Reading extended sensor information..."));
    bool bInUse = false;
    if (!m_cDevice.device_connect(bInUse)) {
        // With bInUse set nothing is logged, but the page still says that the sensor cannot be
        // connected.
        if (!bInUse) {
            Tracer::Error(tr("Failed to connect."));
            m_cDevice.GetErrMsg();
        }
        emit stopped();
        setPage(sPage + QStringLiteral("<p>Cannot connect to sensor.</p>"));
        return;
    }
    QString sInfo;
    if (m_cDevice.device_read_info(sInfo)) {
        setPage(sPage + SensorPages::infoTable(sInfo));
    } else {
        Tracer::Error(tr("Reading sensor info FAILED."));
        m_cDevice.GetErrMsg();
        setPage(sPage + QStringLiteral("<p>Cannot read sensor information.</p>"));
    }
    m_cDevice.device_disconnect();
    emit stopped();
}

// Self test.

void SensorDlg::selftest()
{
    if (m_bSelfTestActive)
        return;
    m_bSelfTestActive = true;
    m_bSelfTestFailed = false;
    m_bSelfTestPassed = false;
    m_sSelfTestReport.clear();
    m_sSelfTestError.clear();
    emit started();
    QCoreApplication::processEvents();
    setPage(QStringLiteral("<h2> Sensor Self Test </h2>") + QStringLiteral("<p> Running... </p>"));
    m_pcScanWidget->BringUp(tr("Self Test\nin progress..."));
    m_pcSelfTest->start(QThread::InheritPriority);
}

void SensorDlg::selftest_ok(QString sReport)
{
    m_bSelfTestPassed = true;
    m_sSelfTestReport = sReport;
}

void SensorDlg::selftest_err()
{
    m_bSelfTestFailed = true;
    Tracer::Error(tr("Self test FAILED."));
    QString sError;
    m_pcSelfTest->getError(sError);
    Tracer::Error(sError);
    m_sSelfTestError += sError;
}

void SensorDlg::selfTestThreadFinished()
{
    m_pcSelfTest->wait();
    m_pcScanWidget->BringDown();
    // A failure outranks a pass if both were reported.
    if (m_bSelfTestFailed)
        setPage(SensorPages::selfTestFailed(m_sSelfTestError));
    else if (m_bSelfTestPassed)
        setPage(SensorPages::selfTestPassed(m_sSelfTestReport));
    // Cleared before stopped(), so that a slot can start the next self test at once.
    m_bSelfTestActive = false;
    emit stopped();
}
