// A process that opens the driver without selecting the simulated bus: it has no
// legacy sensors, and a later attempt to use the simulated bus says why it fails.

#include "apihelpers.h"

#include "VkZrmLib.h"

#include <QtTest>

class TestZrmNoBus : public QObject
{
    Q_OBJECT

private slots:
    void driverWithoutTheSimulatedBusHasNoSensors()
    {
        QVERIFY(sim("clock now")); // the clock is no selection
        QCOMPARE(ZrmOpenDriver(), 0l);
        QCOMPARE(ZrmLockDeviceList(), 0l);
        long lCount = -1;
        QCOMPARE(ZrmGetDeviceListLength(&lCount), 0l);
        QCOMPARE(lCount, 0l);
        long lSession = -1;
        QCOMPARE(ZrmOpenSensor(nullptr, &lSession), 0xC0000002L);
        QCOMPARE(lSession, -1l);

        QByteArray aReply;
        QVERIFY(!sim("plug late serial=1", &aReply));
        QCOMPARE(aReply, QByteArray("the library driver runs without the simulated bus; select it before the first "
                                    "ZrmOpenDriver"));
    }
};

QTEST_GUILESS_MAIN(TestZrmNoBus)
#include "tst_zrmnobus.moc"
