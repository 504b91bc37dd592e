#pragma once

#include <QMetaMethod>
#include <QSignalSpy>

// A QSignalSpy for a signal that another thread emits, such as a worker's: it
// records in the thread that it lives in, once the event loop delivers the
// call, so that the test reads its list while the worker goes on emitting. A
// plain QSignalSpy appends in the emitting thread. The signal's argument
// types must be ones that a queued call can copy.
class CQueuedSignalSpy : public QSignalSpy
{
public:
    template <typename TSender, typename TSignal>
    CQueuedSignalSpy(const TSender* pSender, TSignal fSignal) : QSignalSpy(pSender, fSignal)
    {
        // QSignalSpy's recording member follows QObject's own methods.
        const int iSignal = QMetaMethod::fromSignal(fSignal).methodIndex();
        const int iRecord = QObject::staticMetaObject.methodCount();
        QMetaObject::disconnect(pSender, iSignal, this, iRecord);
        QMetaObject::connect(pSender, iSignal, this, iRecord, Qt::QueuedConnection, nullptr);
    }
};
