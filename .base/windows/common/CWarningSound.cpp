/*
 * Sounds the overload warning once per episode; the latch is set even when nothing can be played,
 * so a refresh later in the episode does not retry.
 */
#include "CWarningSound.h"

CWarningSound::CWarningSound() : m_cSound(QStringLiteral(":/wav/warning.wav"))
{
    m_cSound.setLoops(s_iLoops);
}

void CWarningSound::update(bool bLevelWarning)
{
    if (!bLevelWarning) {
        m_bWarned = false;
        return;
    }
    if (m_bWarned)
        return;
    m_bWarned = true;
    if (CSound::hasOutputDevice() && !m_cSound.isPlaying())
        m_cSound.play();
}
