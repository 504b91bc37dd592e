#include "CSound.h"

#include "CClock.h"

#include <QAudioDeviceInfo>
#include <QSound>

CScriptedSound* CScriptedSound::s_pActive = nullptr;

namespace {

// How long an answer of the device list is kept, by the program clock.
constexpr quint64 s_iDeviceAnswerNs = 1000000000;

// The last answer of the device list, valid while s_bOutputKnown, and when it came.
bool s_bOutputKnown = false;
bool s_bOutput = false;
quint64 s_iOutputAskedNs = 0;

} // namespace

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
    const quint64 iNow = CClock::nowNs();
    if (s_bOutputKnown && iNow - s_iOutputAskedNs < s_iDeviceAnswerNs)
        return s_bOutput;
    if (CScriptedSound* pScripted = CScriptedSound::s_pActive) {
        ++pScripted->m_iDeviceQueries;
        s_bOutput = pScripted->m_bOutput;
    } else {
        s_bOutput = !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
    }
    s_bOutputKnown = true;
    s_iOutputAskedNs = iNow;
    return s_bOutput;
}

CScriptedSound::CScriptedSound() : m_pPrevious(s_pActive)
{
    s_pActive = this;
    s_bOutputKnown = false;
}

CScriptedSound::~CScriptedSound()
{
    s_pActive = m_pPrevious;
    s_bOutputKnown = false;
}

void CScriptedSound::setOutputDevice(bool bPresent)
{
    m_bOutput = bPresent;
    s_bOutputKnown = false;
}
