// The extension as a container: the message queue, the clocks and the stop
// request.
#include "CScriptExtension.h"

#include <QEventLoop>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptContextInfo>

namespace {

// How long a push waits at a time for space before it looks at the stop flag.
constexpr int s_iPushSliceMs = 10;

} // namespace

QSemaphore CScriptExtension::s_cFreeSpace(CScriptExtension::s_iQueueSize);
QSemaphore CScriptExtension::s_cUsedSpace(0);

CScriptExtension::CScriptExtension(QObject* pParent, QHash<int, CDeviceVisa*>* pSensors,
                                   QHash<int, VisaDevice*>* pInstruments)
    : QObject(pParent)
    , m_pSensors(pSensors)
    , m_pInstruments(pInstruments)
{
}

CScriptExtension::~CScriptExtension()
{
    // Taking the messages gives their permits back to the class-wide capacity.
    clearBuffer();
}

bool CScriptExtension::addData(const CTermData& cData)
{
    while (!s_cFreeSpace.tryAcquire(1, s_iPushSliceMs)) {
        if (stopping())
            return true; // stopped while the queue is full: the message is dropped
    }
    {
        QMutexLocker cLock(&m_cQueueLock);
        m_cQueue.append(new CTermData(cData));
    }
    s_cUsedSpace.release();
    emit data_available();
    return true;
}

bool CScriptExtension::getData(CTermData& cData, int& iCount)
{
    QMutexLocker cReader(&m_cReaderLock);
    if (s_cFreeSpace.available() == s_iQueueSize)
        return false;
    {
        // A push that has its permit but has not appended yet is taken next time.
        QMutexLocker cLock(&m_cQueueLock);
        if (m_cQueue.isEmpty())
            return false;
    }
    s_cUsedSpace.acquire();
    {
        QMutexLocker cLock(&m_cQueueLock);
        iCount = m_cQueue.size();
        CTermData* pData = m_cQueue.takeFirst();
        cData = *pData;
        delete pData;
    }
    s_cFreeSpace.release();
    return true;
}

void CScriptExtension::clearBuffer()
{
    CTermData cData;
    int iCount = 0;
    while (getData(cData, iCount)) {
    }
}

void CScriptExtension::resetTimers()
{
    m_cScriptClock.start();
    m_cUserClock.start();
    m_dLastExecTime = 0.0;
}

bool CScriptExtension::setSensor(const QString& sType, const QString& sSerial, const QString& sHost)
{
    m_sSensorType = sType;
    m_sSensorSerial = sSerial;
    m_sSensorHost = sHost;
    return true;
}

void CScriptExtension::setAllInstr(bool bAllInstr)
{
    m_bAllInstr = bAllInstr;
}

void CScriptExtension::requestStop()
{
    m_bStop.store(true);
}

void CScriptExtension::clearStop()
{
    m_bStop.store(false);
}

bool CScriptExtension::stopping()
{
    if (!m_bStop.load())
        return false;
    if (QScriptEngine* pEngine = engine())
        pEngine->abortEvaluation(QScriptValue(QScriptValue::UndefinedValue));
    return true;
}

void CScriptExtension::quitSleep()
{
    if (m_pSleepLoop)
        m_pSleepLoop->quit();
}

CTermData CScriptExtension::message(ETermType eType)
{
    CTermData cData;
    cData.iType = eType;
    cData.dTime = m_cScriptClock.elapsed();
    // Called from a script, the calling frame holds the script line.
    if (QScriptContext* pContext = context()) {
        if (QScriptContext* pCaller = pContext->parentContext()) {
            const int iLine = QScriptContextInfo(pCaller).lineNumber();
            if (iLine > 0)
                cData.iLine = iLine;
        }
    }
    return cData;
}

void CScriptExtension::postText(const QString& sMsg)
{
    CTermData cData = message(TERM_TEXT);
    cData.sMsg = sMsg;
    addData(cData);
}

void CScriptExtension::postError(const QString& sMsg)
{
    CTermData cData = message(TERM_TEXT);
    cData.sMsg = sMsg;
    cData.bError = true;
    addData(cData);
}
