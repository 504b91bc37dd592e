// libVkZrmLib.so exports its interface, its version data and the control entry of
// the simulated bus, and nothing else: no helper of the library can be interposed
// by a name in the program, and no name of the library clashes with the program's.

#include <QtTest>

class TestZrmExports : public QObject
{
    Q_OBJECT

private slots:
    void libraryExportsExactlyItsInterface()
    {
        QProcess cNm;
        cNm.start("nm", {"--dynamic", "--defined-only", VKZRMLIB_FILE});
        QVERIFY2(cNm.waitForFinished(-1), "nm did not run");
        QCOMPARE(cNm.exitCode(), 0);

        QMap<QByteArray, QByteArray> cExported; // name: symbol type
        for (const QByteArray& aLine : cNm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> aFields = aLine.simplified().split(' ');
            if (aFields.size() == 3)
                cExported.insert(aFields[2], aFields[1]);
        }

        QMap<QByteArray, QByteArray> cExpected;
        for (const char* pszData : {"VkZrmLibVersionNumber", "VkZrmLibVersionString"})
            cExpected.insert(pszData, "R");
        for (const char* pszFunction : {
                 "VkZrmLibSimControl",
                 "ZrmOpenDriver", "ZrmCloseDriver", "ZrmLockDeviceList", "ZrmGetDeviceListLength",
                 "ZrmGetDeviceInfo", "ZrmGetResourceName", "ZrmCommitDeviceList", "GetRootHubCount",
                 "GetHubPortCount", "GetPortResource", "DisableFirmwareLoad",
                 "ZrmOpenSensor", "ZrmCloseSensor", "ZrmClearDevice", "ZrmGetSensorInfo", "ZrmGetVendorProductID",
                 "ZrmSetAttribute", "ZrmGetAttribute", "ZrmSendVendorInRequest", "ZrmSendVendorOutRequest",
                 "ZrmSendCommand", "ZrmSendBinaryBlock", "ZrmWriteDL",
                 "ZrmDataAvailable", "ZrmGetData", "ZrmGetFloatResult", "ZrmGetLongResult", "ZrmGetBitfieldResult",
                 "ZrmGetStringResultLength", "ZrmGetStringResult", "ZrmGetBinaryResultLength", "ZrmGetBinaryResult",
                 "ZrmGetFloatArrayLength", "ZrmGetFloatArray", "ZrmGetAuxFloatArrayLength", "ZrmGetAuxFloatArray",
                 "ZrmEmptyAllBuffers", "ZrmGetTriggerState",
                 "ZrmGetError", "ZrmEmptyErrorQueue", "ZrmGetErrorText",
                 "ZrmSetNotifyCallbackDeviceChanged", "ZrmSetNotifyCallbackDataAvailable",
                 "ZrmSetNotifyCallbackCommandAccepted", "ZrmSetNotifyCallbackErrorOccurred",
                 "ZrmSetNotifyCallbackStateChanged", "ZrmSetNotifyCallbackStillAlive",
                 "ZrmUpdateOpen", "ZrmUpdateGetError", "ZrmUpdateGetProgress", "ZrmUpdateGetInfoText",
                 "ZrmUpdateCancel", "ZrmUpdateClose", "ZrmUpdateGetState",
                 "ZrmGetDeviceStatusZ5", "ZrmGetDeviceInfoZ5",
                 // With their argument types in the name:
                 "_Z16ZrmGetDescriptorlP16zrmz_sensor_info",     // (long, zrmz_sensor_info*)
                 "_Z22ZrmGetTriggerStateTextlPcl",                // (long, char*, long)
                 "_Z16ZrmSetDeviceInfolPcS_S_",                   // (long, char*, char*, char*)
                 "_Z16ZrmAddDeviceInfoPKcS0_S0_",                 // (const char*, const char*, const char*)
                 "_Z19ZrmDeleteDeviceInfol",                      // (long)
             })
            cExpected.insert(pszFunction, "T");

        for (auto it = cExported.cbegin(); it != cExported.cend(); ++it)
            QVERIFY2(cExpected.contains(it.key()), "exported but not part of the interface: " + it.key());
        for (auto it = cExpected.cbegin(); it != cExpected.cend(); ++it)
            QVERIFY2(cExported.contains(it.key()), "not exported: " + it.key());
        QCOMPARE(cExported, cExpected);
    }
};

QTEST_GUILESS_MAIN(TestZrmExports)
#include "tst_zrmexports.moc"
