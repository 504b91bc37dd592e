#pragma once

#include <QList>
#include <QQueue>

#include <functional>

// Scripted stand-in for a desktop question: while an object of this class lives
// it answers every question of its seam from a queue, in order, and keeps each
// question it was asked. An empty queue answers with the fallback. Installing
// replaces the handler that was in place and destruction puts it back, so the
// stand-ins nest. GUI thread only.
template <typename TRequest, typename TAnswer>
class CScriptedAnswers
{
public:
    using Handler = std::function<TAnswer(const TRequest&)>;

    // pHandler is the seam's handler slot; an empty handler means the real desktop.
    CScriptedAnswers(Handler* pHandler, TAnswer tFallback)
        : m_pHandler(pHandler), m_tFallback(tFallback), m_cPrevious(*pHandler)
    {
        *m_pHandler = [this](const TRequest& cRequest) { return answer(cRequest); };
    }
    ~CScriptedAnswers() { *m_pHandler = m_cPrevious; }

    CScriptedAnswers(const CScriptedAnswers&) = delete;
    CScriptedAnswers& operator=(const CScriptedAnswers&) = delete;

    // Queues the answer to the next question not answered yet.
    void push(const TAnswer& tAnswer) { m_cAnswers.enqueue(tAnswer); }
    // The questions asked so far, oldest first.
    const QList<TRequest>& requests() const { return m_lstRequests; }
    int pending() const { return m_cAnswers.size(); }

private:
    TAnswer answer(const TRequest& cRequest)
    {
        m_lstRequests.append(cRequest);
        return m_cAnswers.isEmpty() ? m_tFallback : m_cAnswers.dequeue();
    }

    Handler* m_pHandler;
    TAnswer m_tFallback;
    Handler m_cPrevious;
    QQueue<TAnswer> m_cAnswers;
    QList<TRequest> m_lstRequests;
};
