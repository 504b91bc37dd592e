// Opening, identifying and closing instruments, and probing and searching for them.
#include "StatusText.h"
#include "VisaAnswers.h"
#include "VisaCalls.h"
#include "VisaPortProbe.h"

#include <cxxabi.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <memory>
#include <utility>
#include <new>

namespace {

constexpr int s_iPortCheckMs = 1999;
constexpr int s_iProbeMs = 249;
constexpr int s_iIoTimeoutMs = 5000;
constexpr ViUInt32 s_iWriteBufferBytes = 2048;
constexpr ViUInt32 s_iReadBufferBytes = 4096;
constexpr int s_iDescBytes = 1024;

const char* const s_pszSeparator = "::";

// The text with every control character written as "\xNN", for a log line.
QString printable(const QString& sText)
{
    QString sShown;
    for (const QChar cChar : sText) {
        // A tab is shown as \x09 and an escape as \x1b: always two digits at least, padded with a
        // zero.
        if (cChar.category() == QChar::Other_Control)
            sShown += QStringLiteral("\\x%1").arg(cChar.unicode(), 2, 16, QLatin1Char('0'));
        else
            sShown += cChar;
    }
    return sShown;
}

bool holdsBlankOrControl(const QString& sText)
{
    // isSpace() finds blanks, tabs and line breaks, the category test the other control characters
    // such as NUL. An empty text gives false.
    for (const QChar cChar : sText) {
        if (cChar.isSpace() || cChar.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool isTcpip(const QStringList& pszFields)
{
    // Only the field before the first "::" counts, in either case and with any board number, so
    // "tcpip0::scope::INSTR" is TCPIP too.
    return pszFields.value(0).trimmed().toUpper().startsWith(QLatin1String("TCPIP"));
}

bool endsWithIgnoringCase(const QString& sText, const char* pszEnd)
{
    return sText.endsWith(QLatin1String(pszEnd), Qt::CaseInsensitive);
}

} // namespace

// Resets what an open fills in, except m_sHostName, which open() empties itself. The session is
// only forgotten here, not closed, so a live one has to go through close() first.
void VisaDevice::clear()
{
    m_sLastError.clear();
    m_sResource.clear();
    m_sIdentification.clear();
    m_sOptions.clear();
    m_sCompany.clear();
    m_sModel.clear();
    m_sSerial.clear();
    m_sFirmware.clear();
    m_iSession = 0;
    m_bOpen = false;
    m_bSocket = false;
    m_bCancel = false;
    m_iInstrType = DEV_UNKNOWN;
}

// Goes from the cheap checks to the costly ones: function lookup, network path, session,
// configuration, identity. From the moment m_bOpen is set, a failure has to leave through close(),
// which does nothing while the flag is false and would leave the session behind. With bNoCheck,
// whatever answers *IDN? is accepted.
bool VisaDevice::open(const QString& sResource, bool bNoCheck)
{
    if (m_bOpen)
        return Tracer::Error(tr("Device is already open."));
    Tracer::Info(tr("Opening VISA device '%1'").arg(sResource));

    visafn::Open::Pointer pfOpen;
    visafn::Clear::Pointer pfClear;
    visafn::SetAttribute::Pointer pfSetAttribute;
    visafn::SetBuf::Pointer pfSetBuf;
    // close() needs these two, so that a failed open cannot leave a session behind.
    visafn::GpibControlREN::Pointer pfGpibControlREN;
    visafn::Close::Pointer pfClose;
    if (!lookUp<visafn::Open, visafn::Clear, visafn::SetAttribute, visafn::SetBuf, visafn::GpibControlREN,
                visafn::Close>(pfOpen, pfClear, pfSetAttribute, pfSetBuf, pfGpibControlREN, pfClose))
        return false;

    clear();
    m_sHostName.clear();
    const QStringList pszFields = sResource.split(QLatin1String(s_pszSeparator));
    // An unreachable host is turned away here, before viOpen() is called for it.
    if (isTcpip(pszFields) && !checkNetworkPath(pszFields))
        return false;

    const ViStatus iOpenStatus = openSession(sResource);
    if (iOpenStatus != VI_SUCCESS) {
        Tracer::Error(tr("viOpen(): Cannot open instrument connection."));
        traceViError(iOpenStatus);
        Tracer::Error(tr("Check resource string or VISA installation."));
        m_iSession = 0;
        return false;
    }

    m_bOpen = true;
    Tracer::Debug(tr("Device opened. Configuring interface..."));
    // Pending events such as repaints run here, while clicks and keys wait, so that the user
    // cannot start another operation on a device opened only halfway.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const ViStatus iConfigStatus = configureSession(pfSetAttribute, pfSetBuf);
    if (iConfigStatus != VI_SUCCESS) {
        traceViError(iConfigStatus);
        close();
        return false;
    }

    m_sResource = sResource;
    if (!identify(bNoCheck)) {
        close();
        m_iInstrType = DEV_UNKNOWN;
        return false;
    }
    return true;
}

// Takes the host and port from the resource fields, resolves a name and probes the port.
// "TCPIP0::scope::5025::SOCKET" gives host "scope", port 5025 and m_bSocket true;
// "TCPIP0::scope::INSTR" keeps the port s_iPortMapperPort and m_bSocket false.
bool VisaDevice::checkNetworkPath(const QStringList& pszFields)
{
    const QString sHost = pszFields.value(1);
    if (holdsBlankOrControl(sHost))
        return Tracer::Error(tr("Invalid host name '%1': a host name holds no blanks or control characters.")
                                 .arg(printable(sHost)));
    m_sHostName = sHost;

    quint16 iPort = s_iPortMapperPort;
    if (pszFields.last().contains(QLatin1String("SOCKET"))) {
        bool bOk = false;
        // toUShort() also refuses an empty field, letters and numbers above 65535, so port 70000
        // ends in the same error as a missing one.
        iPort = pszFields.value(2).toUShort(&bOk, 10);
        if (!bOk)
            return Tracer::Error(tr("No port specified with SOCKET connection type."));
        m_bSocket = true;
        Tracer::Info(tr("Using socket connection to port %1.").arg(iPort));
    }

    // Four groups of one to three digits skip the name lookup. The pattern checks the shape only,
    // not that a group stays below 256.
    static const QRegularExpression s_cAddressPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}")));
    QString sAddress = m_sHostName;
    if (!s_cAddressPattern.match(m_sHostName).hasMatch()) {
        Tracer::Debug(tr("Resolving host '%1'").arg(m_sHostName));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // fromName() blocks until the lookup ends, which is why pending events are run just
        // before. Of several addresses the first is used.
        const QHostInfo cInfo = QHostInfo::fromName(m_sHostName);
        if (cInfo.addresses().isEmpty())
            return Tracer::Error(tr("No host address found. %1").arg(cInfo.errorString()));
        sAddress = cInfo.addresses().first().toString();
    }

    // The switch leaves out the probe only; the host checks and the name lookup above have already
    // been passed.
    const QStringList pszArguments = s_bCommandLineSet ? s_pszCommandLine : QCoreApplication::arguments();
    if (pszArguments.contains(QLatin1String("--no-portcheck")))
        return true;
    Tracer::Debug(tr("Connecting to host '%1:%2'...").arg(sAddress).arg(iPort));
    if (probeTcpPort(sAddress, iPort, s_iPortCheckMs, true)) {
        Tracer::Debug(tr("Port %1 is accessible.").arg(iPort));
        return true;
    }
    Tracer::Warning(tr("Port %1 is not accessible. Check your firewall settings.").arg(iPort));
    m_sHostName.clear();
    return false;
}

ViStatus VisaDevice::openSession(const QString& sResource)
{
    // Not tested for null here, because open() has already found this function through lookUp().
    const auto pfOpen = resolve<visafn::Open>();
    // The destructor of the last object closes s_rmSession under the same lock, so the session
    // cannot vanish during viOpen(). Opens and searches of other devices wait meanwhile.
    QMutexLocker cLock(&s_ClMutex);
    // Without a resource manager session nothing is called; -1 only has to differ from VI_SUCCESS,
    // which is what open() tests for.
    if (s_rmSession == 0)
        return -1;
    try {
        return pfOpen(s_rmSession, sResource.toLatin1().constData(), VI_NO_LOCK, 0, &m_iSession);
    } catch (abi::__forced_unwind&) {
        // A thread being cancelled unwinds through here: let it go on.
        throw;
    } catch (...) {
        Tracer::Error(tr("Exception in viOpen()"));
        return VI_ERROR_SYSTEM_ERROR;
    }
}

// Applies the settings in turn. The first status other than VI_SUCCESS stops the rest and is
// returned, and open() then closes the session, so a device is not used with half its settings.
ViStatus VisaDevice::configureSession(visafn::SetAttribute::Pointer pfSetAttribute, visafn::SetBuf::Pointer pfSetBuf)
{
    const std::pair<ViUInt16, ViUInt32> acBuffers[] = { { VI_WRITE_BUF, s_iWriteBufferBytes },
                                                        { VI_READ_BUF, s_iReadBufferBytes } };
    // A raw socket stream has no message ends of its own, so a line feed has to end each read
    // there. Other connections mark the end themselves and run with the termination character off,
    // since binary data may hold that byte.
    const std::pair<ViAttr, ViAttrState> acAttributes[] = {
        { VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS },
        { VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS },
        { VI_ATTR_TERMCHAR, m_bSocket ? '\n' : 0 },
        { VI_ATTR_TERMCHAR_EN, m_bSocket ? VI_TRUE : VI_FALSE },
    };
    try {
        ViStatus iStatus = pfSetAttribute(m_iSession, VI_ATTR_TMO_VALUE, s_iIoTimeoutMs);
        for (const auto& cBuffer : acBuffers) {
            if (iStatus == VI_SUCCESS)
                iStatus = pfSetBuf(m_iSession, cBuffer.first, cBuffer.second);
        }
        for (const auto& cAttribute : acAttributes) {
            if (iStatus == VI_SUCCESS)
                iStatus = pfSetAttribute(m_iSession, cAttribute.first, cAttribute.second);
        }
        return iStatus;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        Tracer::Error(tr("Exception in viSetAttribute() / viSetBuf()"));
        return VI_ERROR_SYSTEM_ERROR;
    }
}

// Fills in the identity from the *IDN? answer, then checks maker and model. With bNoCheck it stops
// before these checks: the type is DEV_UNKNOWN, and options and serial number stay empty as
// clear() left them.
bool VisaDevice::identify(bool bNoCheck)
{
    if (!Read(QStringLiteral("*IDN?"), m_sIdentification, false))
        return false;

    const visaanswer::CIdentity cIdentity = visaanswer::parseIdentity(m_sIdentification);
    m_sCompany = cIdentity.sCompany;
    m_sModel = cIdentity.sModel;
    m_sFirmware = cIdentity.sFirmware;

    const QString sCompany = m_sCompany.toUpper();
    const QString sModel = m_sModel.toUpper();
    const bool bAccepted = sCompany.contains(QLatin1String("VALDMARK")) || sCompany.contains(QLatin1String("DUVRO"));
    if (bAccepted && sModel.contains(QLatin1String("KYDO100"))) {
        // This answer is an extra: when it fails, the text is emptied and the identification goes
        // on.
        if (!Read(QStringLiteral("DIAG:BGIN? 'BBGEN'"), m_sBasebandDiag, false))
            m_sBasebandDiag.clear();
    }
    if (bNoCheck) {
        m_iInstrType = DEV_UNKNOWN;
        return true;
    }
    if (!bAccepted)
        return Tracer::Error(tr("This device is not a Valdmark instrument."));

    // Here too a failing query costs only the options text. Models with this name are sent neither
    // of the two commands.
    if (!sModel.contains(QLatin1String("GIV2550"))) {
        Write(QStringLiteral("*CLS"), false);
        if (!Read(QStringLiteral("*OPT?"), m_sOptions, false))
            m_sOptions.clear();
    }

    m_iInstrType = DEV_UNKNOWN;
    // DEV_UNKNOWN doubles as the number of rows searched, so each type's value is its row in
    // cInstrIDs. The first row whose text occurs in the model wins; if one text were part of
    // another, the longer one would have to stand first. Case counts here, unlike in the tests
    // above.
    for (int iRow = 0; iRow < DEV_UNKNOWN; ++iRow) {
        if (m_sModel.contains(QLatin1String(cInstrIDs[iRow][COL_MODEL]))) {
            m_iInstrType = iRow;
            break;
        }
    }
    if (m_iInstrType == DEV_UNKNOWN)
        return Tracer::Error(tr("The device '%1' is not supported.").arg(m_sModel));

    // Comes after the type search because the way the field is read depends on the type found.
    m_sSerial = visaanswer::serialNumber(cIdentity.sSerialField, m_iInstrType == DEV_HEQ500);
    return true;
}

// Closing a closed device succeeds. When the functions cannot be looked up, the device stays open
// and the answer is false. The statuses of the VISA calls themselves are not looked at: after them
// the device counts as closed in any case.
bool VisaDevice::close()
{
    if (!m_bOpen)
        return true;
    visafn::GpibControlREN::Pointer pfGpibControlREN;
    visafn::Clear::Pointer pfClear;
    visafn::Close::Pointer pfClose;
    if (!lookUp<visafn::GpibControlREN, visafn::Clear, visafn::Close>(pfGpibControlREN, pfClear, pfClose))
        return false;
    // Gives the instrument back to local operation; this needs the session and so comes before it
    // is closed. Socket connections skip it.
    if (!m_bSocket)
        pfGpibControlREN(m_iSession, VI_GPIB_REN_DEASSERT_GTL);
    pfClear(m_iSession);
    pfClose(m_iSession);
    m_iSession = 0;
    m_bOpen = false;
    // Model, serial number and resource text outlast the close, so they can still be shown here
    // and by a caller; the next open() empties them.
    Tracer::Info(tr("Device %1, %2 closed.").arg(m_sModel, m_sSerial));
    return true;
}

// Tells whether a resource seems to be there without opening it. For TCPIP the port probe alone
// decides; for other interfaces the resource string itself serves as the search expression of
// viFindRsrc().
bool VisaDevice::canOpen(const QString& sResource)
{
    if (!m_cVisaLibrary.isLoaded())
        return Tracer::Error(tr("VISA Library is not loaded."));

    const QStringList pszFields = sResource.split(QLatin1String(s_pszSeparator));
    if (isTcpip(pszFields)) {
        const QString sHost = pszFields.value(1).trimmed();
        Tracer::Info(tr("Trying to connect %1:%2...").arg(sHost).arg(s_iPortMapperPort));
        return probeTcpPort(sHost, s_iPortMapperPort, s_iProbeMs, false);
    }

    visafn::FindRsrc::Pointer pfFindRsrc;
    visafn::Close::Pointer pfClose;
    if (!lookUp<visafn::FindRsrc, visafn::Close>(pfFindRsrc, pfClose))
        return false;
    ViStatus iStatus = VI_SUCCESS;
    bool bFound = false;
    if (!findResource(pfFindRsrc, pfClose, sResource, iStatus, bFound))
        return false;
    // A search that succeeded is final. Only one that failed goes on to the second try below.
    if (iStatus == VI_SUCCESS)
        return bFound;

    // USB-TMC resources may need the interface number: "...::0::INSTR".
    QString sRetry = sResource;
    // Example: "USB0::0x1234::0x5678::SN1::INSTR" loses the 7 characters of "::INSTR" and becomes
    // "USB0::0x1234::0x5678::SN1::0::INSTR". A resource that does not fit the conditions is
    // searched for again unchanged.
    if (sRetry.startsWith(QLatin1String("USB"), Qt::CaseInsensitive) && endsWithIgnoringCase(sRetry, "::INSTR")
        && !endsWithIgnoringCase(sRetry, "::0::INSTR"))
        sRetry = sRetry.left(sRetry.size() - 7) + QLatin1String("::0::INSTR");
    return findResource(pfFindRsrc, pfClose, sRetry, iStatus, bFound) && bFound;
}

// The return value is false only after an exception in the search. Whether the search itself
// worked is in iStatus, and bFound is true only when it did and counted at least one resource.
bool VisaDevice::findResource(visafn::FindRsrc::Pointer pfFindRsrc, visafn::Close::Pointer pfClose,
                              const QString& sExpression, ViStatus& iStatus, bool& bFound)
{
    ViFindList iList = 0;
    ViUInt32 iCount = 0;
    ViChar szDesc[s_iDescBytes] = {};
    if (!searchResources(pfFindRsrc, sExpression, iList, iCount, szDesc, iStatus))
        return false;
    Tracer::Info(tr("viFindRsrc(%1) - RetCnt=%2, Status=%3").arg(sExpression).arg(iCount).arg(statusText(iStatus)));
    bFound = false;
    if (iStatus == VI_SUCCESS) {
        // Only the count is of interest, so the find list is closed at once; it is valid only
        // after a successful search.
        pfClose(iList);
        bFound = iCount != 0;
    }
    return true;
}

bool VisaDevice::searchResources(visafn::FindRsrc::Pointer pfFindRsrc, const QString& sExpression,
                                 ViFindList& iList, ViUInt32& iCount, ViChar* pszDesc, ViStatus& iStatus)
{
    // Held for this one call only, for the same reason as in openSession(): the session must
    // outlast it.
    QMutexLocker cLock(&s_ClMutex);
    // Stays in place when there is no resource manager session, so the caller sees a failed
    // search, while the return value is still true.
    iStatus = -1;
    try {
        if (s_rmSession != 0)
            iStatus = pfFindRsrc(s_rmSession, sExpression.toLatin1().constData(), &iList, &iCount, pszDesc);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return Tracer::Error(tr("Exception in viFindRsrc()"));
    }
    return true;
}

// Opens each resource found and appends those that pass identify() to cList, closed again but with
// their identity filled in. The caller owns them. Resources that cannot be opened or are not
// supported are left out without ending the scan.
bool VisaDevice::scanLocalInstr(QList<VisaDevice*>& cList, E_RC_TYPE eType)
{
    if (eType > RC_USBTMC)
        return Tracer::Error(tr("Invalid remte control interface type."));
    visafn::FindRsrc::Pointer pfFindRsrc;
    visafn::FindNext::Pointer pfFindNext;
    visafn::Close::Pointer pfClose;
    if (!lookUp<visafn::FindRsrc, visafn::FindNext, visafn::Close>(pfFindRsrc, pfFindNext, pfClose))
        return false;

    QString sExpression;
    if (eType == RC_USBTMC) {
        Tracer::Info(tr("Scanning for local USB-TMC devices..."));
        // In a VISA search expression "[0-9]" stands for one digit and "?*" for any run of
        // characters; the second field limits the search to one vendor ID.
        sExpression = QStringLiteral("USB[0-9]::0x1D7E::?*INSTR");
    } else {
        Tracer::Info(tr("Scanning for local GPIB devices..."));
        sExpression = QStringLiteral("GPIB?*INSTR");
    }

    emit ProgressUpdate(0);
    ViFindList iList = 0;
    ViUInt32 iCount = 0;
    ViChar szDesc[s_iDescBytes] = {};
    ViStatus iStatus = VI_SUCCESS;
    if (!searchResources(pfFindRsrc, sExpression, iList, iCount, szDesc, iStatus))
        return false;
    if (iStatus != VI_SUCCESS) {
        Tracer::Info(tr("No USB-TMC devices found."));
        return false;
    }

    emit ProgressUpdate(10);
    Tracer::Info(tr("%1 resource(s) found.").arg(iCount));
    for (ViUInt32 k = 1; k <= iCount; ++k) {
        // The first 10 percent stand for the search. With 4 resources the steps are 35, 60, 85 and
        // then 110, which is cut to 100.
        emit ProgressUpdate(int(qMin<quint64>(100u * k / iCount + 10, 100)));
        std::unique_ptr<VisaDevice> pDevice;
        try {
            // The constructor and open() both take s_ClMutex, so the scan must not hold it here.
            // The smart pointer deletes a device that does not get into the list.
            pDevice.reset(new VisaDevice);
        } catch (const std::bad_alloc&) {
            // Out of memory gives up the whole scan: all the devices in cList are deleted,
            // including entries the caller had put there before.
            pfClose(iList);
            qDeleteAll(cList);
            cList.clear();
            return false;
        }
        if (pDevice->open(QString::fromLatin1(szDesc), false)) {
            pDevice->close();
            cList.append(pDevice.release());
        }
        // szDesc already held the first resource from viFindRsrc(), so k resources need k - 1
        // calls of viFindNext(). A failure there ends the loop but keeps the devices found so far.
        if (k < iCount && pfFindNext(iList, szDesc) != VI_SUCCESS)
            break;
    }
    pfClose(iList);
    emit ProgressUpdate(100);
    return true;
}

bool VisaDevice::isOpenOtherInstance(const QString& sModel, const QString& sSerial)
{
    // Devices not yet identified have empty texts too and would otherwise match each other.
    if (sModel.isEmpty() || sSerial.isEmpty())
        return false;
    QMutexLocker cLock(&s_ClMutex);
    for (const VisaDevice* pOther : qAsConst(s_classes)) {
        // Compares the identity rather than the resource string, so the same instrument opened
        // through another interface is found as well.
        if (pOther != this && pOther->m_bOpen && pOther->m_sModel == sModel && pOther->m_sSerial == sSerial)
            return true;
    }
    return false;
}

// Asks VISA for the name instead of returning m_sHostName. Failures give an empty text and no log
// line.
QString VisaDevice::getHostName() const
{
    if (!m_bOpen || !m_cVisaLibrary.isLoaded())
        return QString();
    const auto pfGetAttribute = resolve<visafn::GetAttribute>();
    if (!pfGetAttribute)
        return QString();
    ViChar szName[1024] = {};
    // The status is not looked at: if the call writes nothing, the zeroed buffer gives an empty
    // name.
    pfGetAttribute(m_iSession, VI_ATTR_TCPIP_HOSTNAME, szName);
    szName[sizeof szName - 1] = '\0';
    return QString::fromLatin1(szName);
}

bool VisaDevice::getInterfaceType(unsigned short* pType) const
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::GetAttribute::Pointer pfGetAttribute;
    if (!lookUp<visafn::GetAttribute>(pfGetAttribute))
        return false;
    return pfGetAttribute(m_iSession, VI_ATTR_INTF_TYPE, pType) == VI_SUCCESS;
}

// "GPIB0::20::INSTR" gives "GPIB0". It reads the stored text only, so it still answers after
// close(); without a separator the result is empty.
QString VisaDevice::getInterfaceName() const
{
    const int iEnd = m_sResource.indexOf(QLatin1String(s_pszSeparator));
    return iEnd < 0 ? QString() : m_sResource.left(iEnd);
}
