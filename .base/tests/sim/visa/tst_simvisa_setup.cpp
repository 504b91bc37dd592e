#include "SimVisaApi.h"

#include <QtTest>

// A malformed instrument file named by the environment: the library loads, the
// resource manager refuses to start until a valid description is loaded.
class TestSimVisaSetup : public QObject
{
    Q_OBJECT

private slots:
    void malformedFileBlocksTheResourceManager()
    {
        SimVisaApi cApi;
        QVERIFY(cApi.isLoaded());
        ViSession iRm = 77;
        QCOMPARE(cApi.openDefaultRM(&iRm), VI_ERROR_INV_SETUP);
        QCOMPARE(iRm, VI_NULL);
        char szText[VI_FIND_BUFLEN];
        QCOMPARE(cApi.statusDesc(VI_NULL, VI_ERROR_INV_SETUP, szText), VI_SUCCESS);
        QVERIFY(QString(szText).startsWith("VI_ERROR_INV_SETUP: "));

        QCOMPARE(cApi.reply("define\n[GPIB0::3::INSTR]\n"), QString());
        QCOMPARE(cApi.openDefaultRM(&iRm), VI_SUCCESS);
        ViUInt32 iCount = 0;
        QCOMPARE(cApi.findRsrc(iRm, "?*", nullptr, &iCount, nullptr), VI_SUCCESS);
        QCOMPARE(iCount, ViUInt32(1));
        QCOMPARE(cApi.close(iRm), VI_SUCCESS);
    }
};

QTEST_GUILESS_MAIN(TestSimVisaSetup)
#include "tst_simvisa_setup.moc"
