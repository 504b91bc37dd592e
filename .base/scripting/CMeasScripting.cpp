/*
 * Runs a script on its own thread and lets another thread stop it. SetupScript stores the text,
 * and run copies it, evaluates it and then closes the devices the script opened. Script output
 * passes through the extension's queue, which getData drains. A stop works in two ways: a flag in
 * the extension, and a call queued to a relay object that exists only during a run.
 */
#include "CMeasScripting.h"

#include "CDeviceVisa.h"
#include "CScriptExtension.h"
#include "Tracer.h"
#include "VisaDevice.h"

#include <QScriptEngine>

namespace {

// While it evaluates, the engine handles the script thread's events this often (ms).
constexpr int s_iProcessEventsMs = 10;

} // namespace

// The extension gets pointers to both device tables, so they must outlive its use of them.
// QtOwnership keeps the script engine's garbage collector from deleting the extension.
CMeasScripting::CMeasScripting(QObject* pParent)
    : QThread(pParent)
    , m_pExtension(new CScriptExtension(this, &m_cSensors, &m_cInstruments))
    , m_pEngine(new QScriptEngine(this))
{
    connect(m_pExtension, &CScriptExtension::data_available, this, &CMeasScripting::data_available);
    m_pEngine->setProcessEventsInterval(s_iProcessEventsMs);
    // Without the inherited QObject members a script can neither delete nor rename the object.
    const QScriptValue cLma = m_pEngine->newQObject(
        m_pExtension, QScriptEngine::QtOwnership,
        QScriptEngine::ExcludeDeleteLater | QScriptEngine::ExcludeSuperClassContents);
    m_pEngine->globalObject().setProperty(QStringLiteral("lma"), cLma);
    m_bAllInstr = false;
}

// The wait must come before the release, because the running thread uses the same device tables.
CMeasScripting::~CMeasScripting()
{
    stop();
    wait();
    releaseDevices();
}

void CMeasScripting::SetupScript(const QString& sScript)
{
    QMutexLocker cLock(&m_cMutex);
    m_sScript = sScript;
    m_pExtension->clearStop();
}

void CMeasScripting::setAllInstr(bool bAllInstr)
{
    m_bAllInstr = bAllInstr;
    m_pExtension->setAllInstr(bAllInstr);
}

void CMeasScripting::setSensor(const QString& sType, const QString& sSerial, const QString& sHost)
{
    m_pExtension->setSensor(sType, sSerial, sHost);
}

// The flag is set before the relay is looked at, under the mutex that run takes to publish the
// relay. A stop therefore either finds the relay or is seen by the flag test in run. Holding the
// mutex also keeps the relay alive while the call is queued.
void CMeasScripting::stop()
{
    QMutexLocker cLock(&m_cMutex);
    m_pExtension->requestStop();
    if (m_pAbortRelay) {
        QScriptEngine* pEngine = m_pEngine;
        CScriptExtension* pExtension = m_pExtension;
        QMetaObject::invokeMethod(
            m_pAbortRelay,
            [pEngine, pExtension] {
                pEngine->abortEvaluation(QScriptValue(QScriptValue::UndefinedValue));
                pExtension->quitSleep();
            },
            Qt::QueuedConnection);
    }
}

bool CMeasScripting::getData(CTermData& cData, int& iCount)
{
    return m_pExtension && m_pExtension->getData(cData, iCount);
}

void CMeasScripting::getError(QString& sError)
{
    QMutexLocker cLock(&m_cMutex);
    sError = m_sError;
    m_sError.clear();
}

void CMeasScripting::run()
{
    m_pExtension->clearBuffer();
    QString sScript;
    {
        QMutexLocker cLock(&m_cMutex);
        sScript = m_sScript;
    }
    // False for incomplete text, such as a script with an unclosed brace; other syntax errors
    // surface as exceptions in evaluate.
    if (!m_pEngine->canEvaluate(sScript)) {
        Tracer::Error(tr("Cannot evaluate script file."));
        return;
    }
    // Created here so that it belongs to the script thread, where calls queued to it are then run.
    QObject cAbortRelay;
    {
        QMutexLocker cLock(&m_cMutex);
        m_pAbortRelay = &cAbortRelay;
    }
    // A stop that came before the relay existed ends the run here.
    if (!m_pExtension->stopRequested())
        evaluate(sScript);
    {
        // The pointer is cleared before the relay goes out of scope, so a later stop cannot reach
        // a dead object.
        QMutexLocker cLock(&m_cMutex);
        m_pAbortRelay = nullptr;
    }
    releaseDevices();
}

void CMeasScripting::evaluate(const QString& sScript)
{
    m_pExtension->resetTimers();
    m_pEngine->evaluate(sScript, QString(), 1);
    if (m_pEngine->hasUncaughtException()) {
        Tracer::Error(tr("Script error in line %1: %2")
                          .arg(m_pEngine->uncaughtExceptionLineNumber())
                          .arg(m_pEngine->uncaughtException().toString()));
        // The engine is kept for the next run, which should not start with this exception pending.
        m_pEngine->clearExceptions();
    }
}

// Emptying the tables makes a repeated call harmless, as when the destructor follows a finished
// run.
void CMeasScripting::releaseDevices()
{
    for (CDeviceVisa* pSensor : qAsConst(m_cSensors)) {
        pSensor->device_disconnect();
        delete pSensor;
    }
    m_cSensors.clear();
    for (VisaDevice* pInstrument : qAsConst(m_cInstruments)) {
        pInstrument->close();
        delete pInstrument;
    }
    m_cInstruments.clear();
}
