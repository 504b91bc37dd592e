#include "CSound.h"

#include <QAudioDeviceInfo>
#include <QSound>

CScriptedSound* CScriptedSound::s_pActive = nullptr;

CSound::CSound(const QString& sFile, QObject* pParent)
    : QObject(pParent), m_sFile(sFile), m_iLoops(1), m_pSound(nullptr)
{
}

CSound::~CSound()
{
    if (CScriptedSound::s_pActive)
        CScriptedSound::s_pActive->m_lstPlaying.removeAll(this);
}

void CSound::setLoops(int iLoops)
{
    m_iLoops = iLoops;
    if (m_pSound)
        m_pSound->setLoops(iLoops);
}

bool CSound::isPlaying() const
{
    if (CScriptedSound::s_pActive)
        return CScriptedSound::s_pActive->m_lstPlaying.contains(this);
    return m_pSound && !m_pSound->isFinished();
}

void CSound::play()
{
    if (CScriptedSound* pScripted = CScriptedSound::s_pActive) {
        pScripted->m_lstPlays.append({m_sFile, m_iLoops});
        if (!pScripted->m_lstPlaying.contains(this))
            pScripted->m_lstPlaying.append(this);
        return;
    }
    // QSound reads the file when it is made; made on first use, so that a
    // program without sound never opens an audio device.
    if (!m_pSound) {
        m_pSound = new QSound(m_sFile, this);
        m_pSound->setLoops(m_iLoops);
    }
    m_pSound->play();
}

void CSound::stop()
{
    if (CScriptedSound::s_pActive) {
        CScriptedSound::s_pActive->m_lstPlaying.removeAll(this);
        return;
    }
    if (m_pSound)
        m_pSound->stop();
}

bool CSound::hasOutputDevice()
{
    if (CScriptedSound::s_pActive)
        return CScriptedSound::s_pActive->m_bOutput;
    return !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
}

CScriptedSound::CScriptedSound() : m_pPrevious(s_pActive)
{
    s_pActive = this;
}

CScriptedSound::~CScriptedSound()
{
    s_pActive = m_pPrevious;
}
