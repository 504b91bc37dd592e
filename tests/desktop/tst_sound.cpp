#include "CClock.h"
#include "CSound.h"

#include <QtTest>

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    // The answers of the device list are kept by the program clock, which stands
    // still here unless a test steps it.
    void init() { CClock::setManual(true); }
    void cleanup() { CClock::reset(); }

    void scriptedOutputRecordsPlaysAndPlayingState()
    {
        CScriptedSound cScript;
        CSound cSound(QStringLiteral(":/wav/warning.wav"));
        QCOMPARE(cSound.loops(), 1);
        cSound.setLoops(3);
        QVERIFY(CSound::hasOutputDevice());
        QVERIFY(!cSound.isPlaying());
        cSound.play();
        QVERIFY(cSound.isPlaying());
        cSound.play();
        QCOMPARE(cScript.plays().size(), 2);
        QCOMPARE(cScript.plays().first().sFile, QStringLiteral(":/wav/warning.wav"));
        QCOMPARE(cScript.plays().first().iLoops, 3);
        cScript.finishAll();
        QVERIFY(!cSound.isPlaying());
        cSound.play();
        cSound.stop();
        QVERIFY(!cSound.isPlaying());
        cScript.setOutputDevice(false);
        QVERIFY(!CSound::hasOutputDevice());
    }

    void standInsNestAndAnEndedSoundIsForgotten()
    {
        CScriptedSound cOuter;
        cOuter.setOutputDevice(false);
        {
            CScriptedSound cInner;
            QVERIFY(CSound::hasOutputDevice());
            {
                CSound cSound(QStringLiteral("a.wav"));
                cSound.play();
                QCOMPARE(cInner.plays().size(), 1);
            }
            // A deleted sound leaves no dangling entry behind.
            CSound cOther(QStringLiteral("b.wav"));
            QVERIFY(!cOther.isPlaying());
        }
        QVERIFY(!CSound::hasOutputDevice());
        QCOMPARE(cOuter.plays().size(), 0);
    }

    // A limit monitor asks at every value while a limit is violated: the
    // device list is asked once, and again only after the stand-in changed.
    void deviceListIsAskedOnceUntilItChanges()
    {
        CScriptedSound cScript;
        for (int i = 0; i < 50; ++i)
            QVERIFY(CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 1);
        cScript.setOutputDevice(false);
        for (int i = 0; i < 50; ++i)
            QVERIFY(!CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 2);
        {
            // Another stand-in is another list; its end gives the first back.
            CScriptedSound cInner;
            QVERIFY(CSound::hasOutputDevice());
            QCOMPARE(cInner.deviceQueries(), 1);
        }
        QVERIFY(!CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 3);
    }

    // Nothing tells of an output that the sound server adds without a device
    // node: while a sound is wanted the device list is asked again once a
    // second of the program clock has passed, and not more often.
    void deviceListIsAskedAgainAfterASecond()
    {
        CScriptedSound cScript;
        for (int i = 0; i < 50; ++i)
            QVERIFY(CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 1);
        CClock::advanceMs(999);
        QVERIFY(CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 1);
        CClock::advanceMs(1);
        for (int i = 0; i < 50; ++i)
            QVERIFY(CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 2);
        CClock::advanceMs(60000);
        QVERIFY(CSound::hasOutputDevice());
        QCOMPARE(cScript.deviceQueries(), 3);
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
