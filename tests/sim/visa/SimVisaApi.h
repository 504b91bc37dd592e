/*
 * Loads the simulated VISA library at run time and wraps it for tests. The constructor loads the
 * library and resolves the VISA functions into public pointers that are called like plain
 * functions, plus one private pointer to the control function. The control helpers build on each
 * other: control() sends a request, reply() turns the outcome into one string, and stateValue()
 * and transcript() parse that string. The byte helpers wrap viWrite and viRead in the same way.
 * isLoaded() has to be consulted first, since the pointers are null without the library.
 */
#pragma once

#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"
#include "SimText.h"
#include "VisaTypes.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The simulated VISA library as a program sees it: loaded by path, every
// function resolved by name through our own declarations.
class SimVisaApi
{
public:
    explicit SimVisaApi(const QString& sPath = simVisaLibrary(LUMETRA_SIMVISA_LIBRARY))
        : m_cLibrary(sPath)
    {
        m_cLibrary.load();
        openDefaultRM = resolve<visafn::OpenDefaultRM>();
        statusDesc = resolve<visafn::StatusDesc>();
        open = resolve<visafn::Open>();
        close = resolve<visafn::Close>();
        clear = resolve<visafn::Clear>();
        gpibControlREN = resolve<visafn::GpibControlREN>();
        setAttribute = resolve<visafn::SetAttribute>();
        getAttribute = resolve<visafn::GetAttribute>();
        setBuf = resolve<visafn::SetBuf>();
        write = resolve<visafn::Write>();
        read = resolve<visafn::Read>();
        readSTB = resolve<visafn::ReadSTB>();
        findRsrc = resolve<visafn::FindRsrc>();
        findNext = resolve<visafn::FindNext>();
        readAsync = resolve<visafn::ReadAsync>();
        enableEvent = resolve<visafn::EnableEvent>();
        disableEvent = resolve<visafn::DisableEvent>();
        waitOnEvent = resolve<visafn::WaitOnEvent>();
        m_pfControl = reinterpret_cast<LumetraSimVisaControlFn>(m_cLibrary.resolve(s_pszSimVisaControl));
    }

    // Entry supplies a function pointer type named Pointer and the exported name in s_pszName, so
    // a caller can pass an entry type of its own for another export.
    template <typename Entry>
    typename Entry::Pointer resolve()
    {
        return reinterpret_cast<typename Entry::Pointer>(m_cLibrary.resolve(Entry::s_pszName));
    }

    bool isLoaded() const { return m_cLibrary.isLoaded(); }
    bool hasControl() const { return m_pfControl != nullptr; }

    // One control request; false with the reason in *psReply.
    bool control(const QString& sRequest, QString* psReply = nullptr)
    {
        QByteArray cReply(256, '\0');
        const QByteArray cRequest = sRequest.toLatin1();
        int iResult = m_pfControl(cRequest.constData(), cReply.data(), unsigned(cReply.size()));
        // The result is the reply's length without its terminator, so 256 already exceeds a
        // 256-byte buffer. A reply of 3003 bytes leads to a buffer of 3004 and the same request
        // sent a second time. Failures are negative and keep the first buffer.
        if (iResult >= cReply.size()) {
            cReply.resize(iResult + 1);
            iResult = m_pfControl(cRequest.constData(), cReply.data(), unsigned(cReply.size()));
        }
        if (psReply)
            *psReply = QString::fromLatin1(cReply.constData());
        return iResult >= 0;
    }

    // The reply of a request that must succeed, or "FAILED: <reason>".
    QString reply(const QString& sRequest)
    {
        // An accepted request without a reply text gives an empty string, which is what callers
        // compare with.
        QString sReply;
        return control(sRequest, &sReply) ? sReply : QStringLiteral("FAILED: ") + sReply;
    }

    // One value of the key=value lines of a state reply.
    QString stateValue(const QString& sResource, const QString& sKey)
    {
        for (const QString& sLine : reply(QStringLiteral("state ") + sResource).split('\n')) {
            // The '=' belongs to the match, so a key does not hit a longer one that starts alike;
            // the first matching line wins.
            if (sLine.startsWith(sKey + '='))
                return sLine.mid(sKey.size() + 1);
        }
        return QString();
    }

    // The transcript as (END flag, bytes) pairs.
    QList<QPair<bool, QByteArray>> transcript(const QString& sResource)
    {
        QList<QPair<bool, QByteArray>> cWrites;
        // A line is the flag, a space and the escaped bytes, hence mid(2). The final line break
        // would otherwise yield an empty element.
        for (const QString& sLine : reply(QStringLiteral("transcript ") + sResource).split('\n', Qt::SkipEmptyParts)) {
            std::string sBytes;
            if (!simvisa::unescapeBytes(sLine.mid(2).toStdString(), sBytes))
                sBytes = "<undecodable transcript line>";
            // The explicit length keeps zero bytes inside the data.
            cWrites.append({ sLine.startsWith("1 "), QByteArray(sBytes.data(), int(sBytes.size())) });
        }
        return cWrites;
    }

    ViStatus writeBytes(ViSession iSession, const QByteArray& cData, ViUInt32* pDone = nullptr)
    {
        ViUInt32 iDone = 0;
        const ViStatus iStatus = write(iSession, reinterpret_cast<ViConstBuf>(cData.constData()), ViUInt32(cData.size()), &iDone);
        if (pDone)
            *pDone = iDone;
        return iStatus;
    }

    // One viRead of at most iCount bytes.
    QByteArray readBytes(ViSession iSession, int iCount, ViStatus* pStatus = nullptr)
    {
        QByteArray cData(iCount, '\0');
        ViUInt32 iDone = 0;
        const ViStatus iStatus = read(iSession, reinterpret_cast<ViPBuf>(cData.data()), ViUInt32(iCount), &iDone);
        if (pStatus)
            *pStatus = iStatus;
        // Bytes beyond the count the library reported are only filler; a failed read that reports
        // none gives an empty array.
        cData.truncate(int(iDone));
        return cData;
    }

    // Writes sQuery with END and reads one answer.
    QByteArray query(ViSession iSession, const QByteArray& cQuery, ViStatus* pStatus = nullptr)
    {
        const ViStatus iWrite = writeBytes(iSession, cQuery);
        // VISA errors are negative and warnings positive, so a write that ends with a warning
        // still goes on to the read.
        if (iWrite < VI_SUCCESS) {
            if (pStatus)
                *pStatus = iWrite;
            return QByteArray();
        }
        return readBytes(iSession, 65536, pStatus);
    }

    visafn::OpenDefaultRM::Pointer openDefaultRM = nullptr;
    visafn::StatusDesc::Pointer statusDesc = nullptr;
    visafn::Open::Pointer open = nullptr;
    visafn::Close::Pointer close = nullptr;
    visafn::Clear::Pointer clear = nullptr;
    visafn::GpibControlREN::Pointer gpibControlREN = nullptr;
    visafn::SetAttribute::Pointer setAttribute = nullptr;
    visafn::GetAttribute::Pointer getAttribute = nullptr;
    visafn::SetBuf::Pointer setBuf = nullptr;
    visafn::Write::Pointer write = nullptr;
    visafn::Read::Pointer read = nullptr;
    visafn::ReadSTB::Pointer readSTB = nullptr;
    visafn::FindRsrc::Pointer findRsrc = nullptr;
    visafn::FindNext::Pointer findNext = nullptr;
    visafn::ReadAsync::Pointer readAsync = nullptr;
    visafn::EnableEvent::Pointer enableEvent = nullptr;
    visafn::DisableEvent::Pointer disableEvent = nullptr;
    visafn::WaitOnEvent::Pointer waitOnEvent = nullptr;

private:
    QLibrary m_cLibrary;
    LumetraSimVisaControlFn m_pfControl = nullptr;
};
