#include "CSound.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSound>

CScriptedSound* CScriptedSound::s_pActive = nullptr;

namespace {

// The last answer of the device list, valid while s_bOutputKnown.
bool s_bOutputKnown = false;
bool s_bOutput = false;
// Watches the system's sound device nodes (and /dev, where they appear
// first); a change makes the next question ask the list again.
QPointer<QFileSystemWatcher> s_pDeviceWatcher;

void watchDeviceList()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (s_pDeviceWatcher || !pApp)
        return;
    s_pDeviceWatcher = new QFileSystemWatcher(pApp);
    for (const QString& sFolder : {QStringLiteral("/dev/snd"), QStringLiteral("/dev")}) {
        if (QFileInfo(sFolder).isDir())
            s_pDeviceWatcher->addPath(sFolder);
    }
    QObject::connect(s_pDeviceWatcher.data(), &QFileSystemWatcher::directoryChanged, []() {
        s_bOutputKnown = false;
        // The sound folder may have come or gone with this change.
        if (QFileInfo(QStringLiteral("/dev/snd")).isDir())
            s_pDeviceWatcher->addPath(QStringLiteral("/dev/snd"));
    });
    s_bOutputKnown = false;
}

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
    CScriptedSound* pScripted = CScriptedSound::s_pActive;
    if (!pScripted)
        watchDeviceList();
    if (s_bOutputKnown)
        return s_bOutput;
    if (pScripted) {
        ++pScripted->m_iDeviceQueries;
        s_bOutput = pScripted->m_bOutput;
    } else {
        s_bOutput = !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
    }
    // Without an application nothing watches the list: asked every time.
    s_bOutputKnown = pScripted || !s_pDeviceWatcher.isNull();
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
