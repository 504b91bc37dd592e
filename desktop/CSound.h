#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSound;

// A short sound from a file or the resources, such as a warning. It plays
// through QSound unless a scripted stand-in (CScriptedSound) is installed, so
// that tests run without an audio device and can see what was played. GUI
// thread only.
class CSound : public QObject
{
    Q_OBJECT

public:
    CSound(const QString& sFile, QObject* pParent = nullptr);
    ~CSound() override;

    QString fileName() const { return m_sFile; }
    // How often play() plays the sound; 1 by default.
    void setLoops(int iLoops);
    int loops() const { return m_iLoops; }
    // A play() of this sound has not ended yet.
    bool isPlaying() const;
    void play();
    void stop();

    // At least one audio output device exists. The answer of the sound
    // system's device list is kept for a second of the program clock (or
    // until a stand-in's answer changes), so that asking at every value of a
    // violated limit is cheap and an output that the sound server adds without
    // a device node (Bluetooth, network) is found within a second.
    static bool hasOutputDevice();

private:
    QString m_sFile;
    int m_iLoops;
    QSound* m_pSound;
};

// While alive, stands for the audio output of the process: tells whether an
// output device exists (counting how often its device list is asked),
// records every play() and reports each sound as playing from its play()
// until finishAll() or its stop().
class CScriptedSound
{
public:
    struct Play
    {
        QString sFile;
        int iLoops;
    };

    CScriptedSound();
    ~CScriptedSound();
    CScriptedSound(const CScriptedSound&) = delete;
    CScriptedSound& operator=(const CScriptedSound&) = delete;

    // Whether an output device exists; true by default. The next
    // hasOutputDevice() asks again.
    void setOutputDevice(bool bPresent);
    // How often the device list was asked.
    int deviceQueries() const { return m_iDeviceQueries; }
    // Every sound started so far has ended.
    void finishAll() { m_lstPlaying.clear(); }
    const QList<Play>& plays() const { return m_lstPlays; }
    void clear() { m_lstPlays.clear(); }

private:
    friend class CSound;
    static CScriptedSound* s_pActive;

    CScriptedSound* m_pPrevious;
    bool m_bOutput = true;
    int m_iDeviceQueries = 0;
    QList<Play> m_lstPlays;
    QList<const CSound*> m_lstPlaying;
};
