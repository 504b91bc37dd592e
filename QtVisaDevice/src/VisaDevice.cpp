/*
 * Sets up and tears down what VisaDevice objects share: the VISA library, its resource manager
 * session, the list of live objects and the FTP client. An ordinary object that registers while
 * the list is empty binds the library and opens the session; the last object to go closes the
 * session and deletes the client. s_ClMutex guards these steps. A failure while binding is kept as
 * a text that getLastErrText() hands out once.
 */
#include "VisaDevice.h"

#include "QtFileTool.h"
#include "VisaCalls.h"
#include "VisaLibraryPath.h"
#include "VisaSettings.h"
#include "ftpclient.h"

#include <QMutexLocker>

namespace {

// The maker's page that explains how to install a VISA library.
const char* const s_pszVisaDownloadPage = "https://www.valdmark.com/vkvisa";
// Default of the instrument FTP login, user name and password alike.
const char* const s_pszDefaultFtpLogin = "gadgetlane";

} // namespace

QLibrary VisaDevice::m_cVisaLibrary;
ViSession VisaDevice::s_rmSession = 0;
QList<VisaDevice*> VisaDevice::s_classes;
QMutex VisaDevice::s_ClMutex;
FtpClient* VisaDevice::s_pcFTPUpload = nullptr;
CFileInfo VisaDevice::s_cVisaFileInfo;
const QString VisaDevice::s_Msg_DevNotOpen = VisaDevice::tr("Device is not open.");
QStringList VisaDevice::s_pszCommandLine;
bool VisaDevice::s_bCommandLineSet = false;
quint16 VisaDevice::s_iPortMapperPort = 111;

VisaDevice::VisaDevice()
{
    init(false);
}

VisaDevice::VisaDevice(bool bRegisterOnly)
{
    init(bRegisterOnly);
}

VisaDevice::~VisaDevice()
{
    // The device's own session goes first, while the resource manager session it was opened from
    // still exists.
    if (m_bOpen)
        close();

    QMutexLocker cLock(&s_ClMutex);
    s_classes.removeOne(this);
    if (!s_classes.isEmpty())
        return;
    if (m_cVisaLibrary.isLoaded() && s_rmSession != 0) {
        if (auto pfClose = resolve<visafn::Close>())
            pfClose(s_rmSession);
    }
    s_rmSession = 0;
    delete s_pcFTPUpload;
    s_pcFTPUpload = nullptr;
}

void VisaDevice::init(bool bRegisterOnly)
{
    clear();
    CVisaSettings cSettings;
    m_sFtpUser = cSettings.value(QStringLiteral("ftp.user"), QLatin1String(s_pszDefaultFtpLogin)).toString();
    m_sFtpPassword = cSettings.value(QStringLiteral("ftp.password"), QLatin1String(s_pszDefaultFtpLogin)).toString();
    m_bFtpEnabled = cSettings.value(QStringLiteral("ftp.enabled"), false).toBool();
    // Emptied before the binding below, so that a message from bindLibrary() outlasts the
    // constructor.
    m_sLastError.clear();
    m_iProgressIntervalMs = 100;
    m_lTxBlockSize = 32768;

    QMutexLocker cLock(&s_ClMutex);
    if (!s_pcFTPUpload)
        s_pcFTPUpload = new FtpClient;
    // Must run before the append, since the empty list marks the first object. bindLibrary() runs
    // under this lock and must not take it again: the mutex is not recursive.
    if (s_classes.isEmpty() && !bRegisterOnly)
        bindLibrary();
    s_classes.append(this);
    cLock.unlock();
    m_bCancel = false;
}

bool VisaDevice::loadLibrary()
{
    // The first candidate that loads wins; a miss is only a debug line, as a later one may still
    // load.
    for (const QString& sCandidate : visaLibraryCandidates()) {
        m_cVisaLibrary.setFileName(sCandidate);
        if (m_cVisaLibrary.load())
            return true;
        Tracer::Debug(tr("No VISA library at '%1': %2").arg(sCandidate, m_cVisaLibrary.errorString()));
    }
    return false;
}

void VisaDevice::bindLibrary()
{
    Tracer::Debug(tr("Initializing VISA device driver..."));
    if (!loadLibrary()) {
        s_rmSession = 0;
        m_sLastError = tr("The VISA library cannot be loaded. Please see %1 for details.")
                           .arg(QLatin1String(s_pszVisaDownloadPage));
        return;
    }

    QString sFile = m_cVisaLibrary.fileName();
    // Looks for the library's full path among the loaded modules; without a match the library's
    // own file name is used.
    for (const QString& sModule : QtFileTool::getModules(-1)) {
        if (sModule.contains(m_cVisaLibrary.fileName()))
            sFile = sModule;
    }
    QtFileTool::readVersionInfo(sFile, s_cVisaFileInfo);

    const auto pfOpenDefaultRM = resolve<visafn::OpenDefaultRM>();
    const auto pfStatusDesc = resolve<visafn::StatusDesc>();
    if (!pfOpenDefaultRM || !pfStatusDesc) {
        s_rmSession = 0;
        if (!pfOpenDefaultRM && !pfStatusDesc)
            m_sLastError = tr("Cannot resolve viOpenDefaultRM() and viStatusDesc() in VISA Library.");
        else if (!pfOpenDefaultRM)
            m_sLastError = tr("Cannot resolve viOpenDefaultRM() in VISA Library.");
        else
            m_sLastError = tr("Cannot resolve viStatusDesc() in VISA Library.");
        return;
    }

    m_sLastError.clear();
    const ViStatus iStatus = pfOpenDefaultRM(&s_rmSession);
    // Only negative statuses are errors in VISA; a positive one is a warning and keeps the
    // session.
    if (iStatus < VI_SUCCESS) {
        ViChar szDesc[1024] = {};
        pfStatusDesc(0, iStatus, szDesc);
        m_sLastError = tr("Function call to viOpenDefaultRM() failed: ") + QString::fromLatin1(szDesc);
        s_rmSession = 0;
    }
}

QString VisaDevice::getLastErrText()
{
    QString sText;
    sText.swap(m_sLastError);
    return sText;
}

void VisaDevice::cancel()
{
    m_bCancel = true;
    m_sLastError.clear();
}

void VisaDevice::setTxBufSize(qint64 lSize)
{
    // A size out of range is ignored without a message: 1023 keeps the former size, 1024 is taken.
    if (lSize >= 1024 && lSize <= 104857600)
        m_lTxBlockSize = lSize;
}

void VisaDevice::setCommandLine(const QStringList& pszArguments)
{
    s_pszCommandLine = pszArguments;
    // The flag makes even an empty list count as set, so that checkNetworkPath() uses it instead
    // of the application's arguments.
    s_bCommandLineSet = true;
}

void VisaDevice::setPortMapperPort(quint16 iPort)
{
    s_iPortMapperPort = iPort;
}
