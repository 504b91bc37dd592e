// A process whose simulated bus is described by the file that LUMETRA_ZRM_SIMBUS
// names, the way the program is run by hand.

#include "apihelpers.h"
#include "stderrcapture.h"

#include "VkZrmLib.h"

#include <QtTest>

class TestZrmSimFile : public QObject
{
    Q_OBJECT

private slots:
    void driverFindsTheSensorsOfTheFile()
    {
        StderrCapture cError;
        QCOMPARE(ZrmOpenDriver(), 0l);
        const QByteArray aError = cError.text();
        QVERIFY2(aError.endsWith("two-sensors.simbus:6: plug: unknown key \"colour\" (known: answer, bootloader, class, configurations, "
                                 "dialogue, fail-next, firmware, hold, hub, identification, info, level, manufacturer, overload, port, "
                                 "product, ready, release, release-on, result-error, serial, short, silent, start-error, subclass, text, "
                                 "trigger-imm-only, type, unanswered, uptime, vendor, without)\n"),
                 aError.constData());
        QVERIFY(aError.startsWith("VkZrmLib: "));

        QCOMPARE(ZrmLockDeviceList(), 0l);
        long lCount = 0;
        QCOMPARE(ZrmGetDeviceListLength(&lCount), 0l);
        QCOMPARE(lCount, 2l);
        char szType[64], szSerial[64];
        QCOMPARE(ZrmGetDeviceInfo(1, nullptr, szType, szSerial, nullptr), 0l);
        QCOMPARE(QByteArray(szType), QByteArray("ZRM-Z81"));
        QCOMPARE(QByteArray(szSerial), QByteArray("200042"));

        // The sensors of the file go on by their names.
        QVERIFY(sim("unplug z21"));
        QCOMPARE(ZrmLockDeviceList(), 0l);
        QCOMPARE(ZrmGetDeviceListLength(&lCount), 0l);
        QCOMPARE(lCount, 1l);
    }
};

QTEST_GUILESS_MAIN(TestZrmSimFile)
#include "tst_zrmsimfile.moc"
