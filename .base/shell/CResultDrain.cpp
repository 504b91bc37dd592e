/*
 * Sets up the zero-interval single-shot timer that runs the poll again after a full batch.
 */
#include "CResultDrain.h"

CResultDrain::CResultDrain(QObject* pOwner, std::function<void()> fnPoll)
{
    m_cNext.setSingleShot(true);
    m_cNext.setInterval(0);
    // With pOwner as context, the connection ends when the owner is destroyed.
    QObject::connect(&m_cNext, &QTimer::timeout, pOwner, std::move(fnPoll));
}
