// The order between threads that Qt makes, told to ThreadSanitizer. Qt orders
// threads with futexes in code that is not built with the sanitizer, so it sees
// none of the order that a QMutex, a QSemaphore, the end of a QThread, a
// task handed to a QtConcurrent pool or a queued call makes. These definitions take the place of Qt's for every call
// from the suite's own code: each calls Qt's and tells the sanitizer the order
// it makes (a release before giving up, an acquire after taking). Queued calls
// and posted events are ordered as a Qt built with the sanitizer orders them
// (through the receiving thread's event queue): whatever a thread did before
// it emitted a signal or posted happens before each event delivered later.
// Qt's calls inside Qt still reach Qt's own definitions; what they order is
// left to tests/tsan-suppressions.txt.
#include <QCoreApplication>
#include <QFutureInterfaceBase>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QVariant>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// Qt's hooks at an emission (the signal spy set of QtTest's signal dumper).
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject*, int, void**);
    using EndCallback = void (*)(QObject*, int);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};

void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* pSet);

namespace {

// Qt's definition of a function that this file defines again.
template <typename TFunction>
TFunction qtDefinition(const char* sSymbol)
{
    void* pFunction = dlsym(RTLD_NEXT, sSymbol);
    if (pFunction == nullptr) {
        std::fprintf(stderr, "TsanQtSync: Qt's %s not found: %s\n", sSymbol, dlerror());
        std::abort();
    }
    return reinterpret_cast<TFunction>(pFunction);
}

// bTaken, after an acquire on pSync when it is true.
bool acquiredIf(bool bTaken, const void* pSync)
{
    if (bTaken)
        __tsan_acquire(const_cast<void*>(pSync));
    return bTaken;
}

// The thread's last step that code of ours can reach: everything it did
// before happens before a wait for it that returns true.
void markEnd(QThread* pThread)
{
    if (pThread->property("lumetraTsanEnd").isValid())
        return;
    pThread->setProperty("lumetraTsanEnd", true);
    QObject::connect(pThread, &QThread::finished, pThread, [pThread] { __tsan_release(pThread); }, Qt::DirectConnection);
}

// Every emission and post releases here; every event delivery acquires.
char g_cEventQueue;

void emitted(QObject*, int, void**)
{
    __tsan_release(&g_cEventQueue);
}

bool delivering(void**)
{
    __tsan_acquire(&g_cEventQueue);
    return false;
}

QSignalSpyCallbackSet g_cSpies{emitted, nullptr, nullptr, nullptr};

[[maybe_unused]] const bool g_bHooked = [] {
    QInternal::registerCallback(QInternal::EventNotifyCallback, delivering);
    qt_register_signal_spy_callbacks(&g_cSpies);
    return true;
}();

// A call handed to another thread by QMetaObject::invokeMethod; a blocking
// one releases on the caller's token once it has run, so that the caller
// sees what it did (its return value too). The caller and the queued event
// each hold a reference, dropped inside Qt: the last one to let go destroys
// the call, in either thread, after the call has run in the receiver.
class CSyncedSlot : public QtPrivate::QSlotObjectBase
{
public:
    CSyncedSlot(QtPrivate::QSlotObjectBase* pSlot, char* pReturnToken)
        : QSlotObjectBase(&impl), m_pSlot(pSlot), m_pReturnToken(pReturnToken)
    {
    }

private:
    static void impl(int iWhich, QSlotObjectBase* pThis, QObject* pReceiver, void** ppArgs, bool* pbResult)
    {
        auto* pSynced = static_cast<CSyncedSlot*>(pThis);
        switch (iWhich) {
        case Destroy:
            __tsan_acquire(pSynced);
            pSynced->m_pSlot->destroyIfLastRef();
            delete pSynced;
            break;
        case Call: {
            pSynced->m_pSlot->call(pReceiver, ppArgs);
            // The release on pSynced is this thread's last touch of it: the
            // caller may destroy it right after.
            char* pReturnToken = pSynced->m_pReturnToken;
            if (pReturnToken != nullptr)
                __tsan_release(pReturnToken);
            __tsan_release(pSynced);
            break;
        }
        case Compare:
            *pbResult = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_pSlot;
    char* m_pReturnToken;
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* pObject, QtPrivate::QSlotObjectBase* pSlot, Qt::ConnectionType eType,
                                   void* pReturn)
{
    static const auto fnInvoke = qtDefinition<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    char cReturnToken = 0;
    auto* pSynced = new CSyncedSlot(pSlot, eType == Qt::BlockingQueuedConnection ? &cReturnToken : nullptr);
    __tsan_release(&g_cEventQueue);
    const bool bInvoked = fnInvoke(pObject, pSynced, eType, pReturn);
    if (eType == Qt::BlockingQueuedConnection)
        __tsan_acquire(&cReturnToken);
    return bInvoked;
}

void QCoreApplication::postEvent(QObject* pReceiver, QEvent* pEvent, int iPriority)
{
    static const auto fnPost = qtDefinition<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&g_cEventQueue);
    fnPost(pReceiver, pEvent, iPriority);
}

void QObject::deleteLater()
{
    static const auto fnDeleteLater = qtDefinition<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(&g_cEventQueue);
    fnDeleteLater(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto fnLock = qtDefinition<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    fnLock(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int iTimeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto fnTryLock = qtDefinition<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    return acquiredIf(fnTryLock(this, iTimeout), this);
}

void QMutex::unlock() noexcept
{
    static const auto fnUnlock = qtDefinition<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    fnUnlock(this);
}

void QSemaphore::acquire(int iCount)
{
    static const auto fnAcquire = qtDefinition<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    fnAcquire(this, iCount);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int iCount)
{
    static const auto fnTryAcquire = qtDefinition<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    return acquiredIf(fnTryAcquire(this, iCount), this);
}

bool QSemaphore::tryAcquire(int iCount, int iTimeout)
{
    static const auto fnTryAcquire = qtDefinition<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    return acquiredIf(fnTryAcquire(this, iCount, iTimeout), this);
}

void QSemaphore::release(int iCount)
{
    static const auto fnRelease = qtDefinition<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    fnRelease(this, iCount);
}

void QThread::start(Priority ePriority)
{
    static const auto fnStart = qtDefinition<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    markEnd(this);
    fnStart(this, ePriority);
}

bool QThread::wait(QDeadlineTimer cDeadline)
{
    static const auto fnWait = qtDefinition<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    return acquiredIf(fnWait(this, cDeadline), this);
}

bool QThread::wait(unsigned long uTimeMs)
{
    static const auto fnWait = qtDefinition<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    return acquiredIf(fnWait(this, uTimeMs), this);
}

bool QThread::isFinished() const
{
    static const auto fnIsFinished = qtDefinition<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    return acquiredIf(fnIsFinished(this), this);
}

bool QThread::isRunning() const
{
    static const auto fnIsRunning = qtDefinition<bool (*)(const QThread*)>("_ZNK7QThread9isRunningEv");
    return !acquiredIf(!fnIsRunning(this), this);
}

// A QtConcurrent task: what the starting thread did before the start happens
// before the pool thread's first look at it (whether it was cancelled).
void QFutureInterfaceBase::reportStarted()
{
    static const auto fnStarted = qtDefinition<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase13reportStartedEv");
    fnStarted(this);
    __tsan_release(this);
}

bool QFutureInterfaceBase::isCanceled() const
{
    static const auto fnIsCanceled =
        qtDefinition<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    const bool bCanceled = fnIsCanceled(this);
    __tsan_acquire(const_cast<QFutureInterfaceBase*>(this));
    return bCanceled;
}

// The last holder of a future's results frees them after every other holder
// has let go. The holders are copies that share Qt's private state, out of
// reach here: one token serves every future.
namespace {
char g_cFutureHolders;
} // namespace

bool QFutureInterfaceBase::derefT() const
{
    static const auto fnDeref = qtDefinition<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase6derefTEv");
    __tsan_release(&g_cFutureHolders);
    return !acquiredIf(!fnDeref(this), &g_cFutureHolders);
}
