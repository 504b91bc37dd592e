#pragma once

#include <QTimer>

#include <functional>

// Takes a worker's results on the GUI thread in bounded batches. A batch
// takes at most s_iMaxResults results and leaves the rest for the next turn
// of the event loop, when the window's poll runs again; so input, repaints
// and signals are handled between batches however fast the worker delivers.
// Results are only delayed, never dropped, and keep their order.
class CResultDrain
{
public:
    static constexpr int s_iMaxResults = 100;

    // fnPoll is the window's poll, run again for the next batch; pOwner is the
    // window, which the pending run does not outlive.
    CResultDrain(QObject* pOwner, std::function<void()> fnPoll);
    CResultDrain(const CResultDrain&) = delete;
    CResultDrain& operator=(const CResultDrain&) = delete;

    // Calls fnTakeOne, which takes and handles the oldest result and returns
    // false when there was none (or when the poll is to end here), until it
    // returns false or the batch is full; a full batch schedules the poll for
    // the next turn of the event loop.
    template <typename TTake>
    void batch(TTake fnTakeOne)
    {
        m_cNext.stop();
        for (int i = 0; i < s_iMaxResults; ++i) {
            if (!fnTakeOne())
                return;
        }
        m_cNext.start();
    }
    // No further batch until the next poll (the run ended).
    void cancel() { m_cNext.stop(); }
    // A batch is scheduled for the next turn.
    bool isPending() const { return m_cNext.isActive(); }

private:
    QTimer m_cNext;
};
