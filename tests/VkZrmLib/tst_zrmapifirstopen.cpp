// libVkZrmLib.so before and while its driver object is created: what answers
// without it, every error text, and the creation itself (a failure that can be
// retried, two first callers at once). The driver object lives until the process
// ends, so the functions run in their order here and the creation comes last.

#include "apihelpers.h"
#include "stderrcapture.h"

#include "VkZrmLib.h"

#include <QtTest>

#include <functional>
#include <future>

namespace {

constexpr long kNoDriver = 0xC0000002L;

typedef std::function<long()> ApiCall;

// Where the calls below may write.
char s_pszText[129];
long s_lValue;
long* const s_plValue = &s_lValue;
float s_dValue;
float* const s_pdValue = &s_dValue;
unsigned int s_iId;
unsigned int* const s_piId = &s_iId;
zrmz_sensor_info s_cInfo;
zrmz_sensor_info* const s_pInfo = &s_cInfo;

void ignoreEvent(long, long, long) {}

} // namespace

Q_DECLARE_METATYPE(ApiCall)

class TestZrmApiFirstOpen : public QObject
{
    Q_OBJECT

private slots:
    void callsThatNeedTheDriverAnswerThatItIsMissing_data()
    {
        QTest::addColumn<ApiCall>("fCall");
        const auto row = [](const char* pszName, ApiCall fCall) { QTest::newRow(pszName) << fCall; };
        row("ZrmLockDeviceList", [] { return ZrmLockDeviceList(); });
        row("ZrmGetDeviceListLength", [] { return ZrmGetDeviceListLength(s_plValue); });
        row("ZrmGetDeviceInfo", [] { return ZrmGetDeviceInfo(0, s_pszText, s_pszText, s_pszText, s_plValue); });
        row("ZrmGetResourceName", [] { return ZrmGetResourceName(0, s_pszText, 129); });
        row("ZrmCommitDeviceList", [] { return ZrmCommitDeviceList(); });
        row("GetRootHubCount", [] { return GetRootHubCount(); });
        row("GetHubPortCount", [] { return GetHubPortCount(); });
        row("GetPortResource", [] { return GetPortResource(0, 0, s_pszText); });
        row("DisableFirmwareLoad", [] { return DisableFirmwareLoad(nullptr); });
        row("ZrmOpenSensor", [] { return ZrmOpenSensor("USB::*", s_plValue); });
        row("ZrmCloseSensor", [] { return ZrmCloseSensor(1); });
        row("ZrmClearDevice", [] { return ZrmClearDevice(1); });
        row("ZrmGetSensorInfo", [] { return ZrmGetSensorInfo(1, s_pszText, s_pszText, s_pszText); });
        row("ZrmGetDescriptor", [] { return ZrmGetDescriptor(1, s_pInfo); });
        row("ZrmGetVendorProductID", [] { return ZrmGetVendorProductID(1, s_pszText, 64, s_piId, s_piId); });
        row("ZrmSetAttribute", [] { return ZrmSetAttribute(1, 0x3FFF0007, 1); });
        row("ZrmGetAttribute", [] { return ZrmGetAttribute(1, 0x3FFF0007, s_plValue); });
        row("ZrmSendVendorInRequest", [] { return ZrmSendVendorInRequest(1, s_pszText, 8, 6, 1); });
        row("ZrmSendVendorOutRequest", [] { return ZrmSendVendorOutRequest(1, 8, 1, 1); });
        row("ZrmSendCommand", [] { return ZrmSendCommand(1, "*RST", 0); });
        row("ZrmSendBinaryBlock", [] { return ZrmSendBinaryBlock(1, "X", s_pszText, 1, 0); });
        row("ZrmWriteDL", [] { return ZrmWriteDL(1, s_pszText, 1, 0); });
        row("ZrmDataAvailable", [] { return ZrmDataAvailable(1, s_plValue); });
        row("ZrmGetData", [] { return ZrmGetData(1, s_plValue, s_plValue, s_plValue); });
        row("ZrmGetFloatResult", [] { return ZrmGetFloatResult(1, s_pdValue, s_pdValue, s_pdValue); });
        row("ZrmGetLongResult", [] { return ZrmGetLongResult(1, s_plValue, s_plValue, s_plValue); });
        row("ZrmGetBitfieldResult", [] { return ZrmGetBitfieldResult(1, s_plValue, s_plValue, s_plValue); });
        row("ZrmGetStringResultLength", [] { return ZrmGetStringResultLength(1, s_plValue); });
        row("ZrmGetStringResult", [] { return ZrmGetStringResult(1, s_pszText, 8); });
        row("ZrmGetBinaryResultLength", [] { return ZrmGetBinaryResultLength(1, s_plValue); });
        row("ZrmGetBinaryResult",
            [] { return ZrmGetBinaryResult(1, reinterpret_cast<unsigned char*>(s_pszText), 8, s_plValue); });
        row("ZrmGetFloatArrayLength", [] { return ZrmGetFloatArrayLength(1, s_plValue); });
        row("ZrmGetFloatArray", [] { return ZrmGetFloatArray(1, s_pdValue, 1, s_plValue); });
        row("ZrmGetAuxFloatArrayLength", [] { return ZrmGetAuxFloatArrayLength(1, s_plValue); });
        row("ZrmGetAuxFloatArray",
            [] { return ZrmGetAuxFloatArray(1, s_pdValue, s_pdValue, s_pdValue, 1, s_plValue); });
        row("ZrmEmptyAllBuffers", [] { return ZrmEmptyAllBuffers(1); });
        row("ZrmGetTriggerState", [] { return ZrmGetTriggerState(1, s_plValue); });
        row("ZrmGetError", [] { return ZrmGetError(1, s_plValue); });
        row("ZrmEmptyErrorQueue", [] { return ZrmEmptyErrorQueue(1); });
        row("ZrmSetNotifyCallbackDeviceChanged", [] { return ZrmSetNotifyCallbackDeviceChanged(nullptr, 0); });
        row("ZrmSetNotifyCallbackDataAvailable", [] { return ZrmSetNotifyCallbackDataAvailable(&ignoreEvent, 0); });
        row("ZrmSetNotifyCallbackCommandAccepted",
            [] { return ZrmSetNotifyCallbackCommandAccepted(&ignoreEvent, 0); });
        row("ZrmSetNotifyCallbackErrorOccurred", [] { return ZrmSetNotifyCallbackErrorOccurred(&ignoreEvent, 0); });
        row("ZrmSetNotifyCallbackStateChanged", [] { return ZrmSetNotifyCallbackStateChanged(&ignoreEvent, 0); });
        row("ZrmSetNotifyCallbackStillAlive", [] { return ZrmSetNotifyCallbackStillAlive(&ignoreEvent, 0); });
    }
    void callsThatNeedTheDriverAnswerThatItIsMissing()
    {
        QFETCH(ApiCall, fCall);
        QCOMPARE(fCall(), kNoDriver);
    }

    void functionsThatOnlyAnswerWorkWithoutTheDriver()
    {
        QCOMPARE(ZrmCloseDriver(), 0l);
        long lStatus = 0;
        QCOMPARE(ZrmGetDeviceStatusZ5(&lStatus), 0xC0000011L);
        char szName[8] = "n", szType[8] = "t", szSerial[8] = "s";
        long lConnected = 0;
        QCOMPARE(ZrmGetDeviceInfoZ5(0, szName, nullptr, szSerial, &lConnected), 0xC0000012L);
        QCOMPARE(ZrmGetDeviceInfoZ5(0, szName, szType, nullptr, &lConnected), 0xC0000013L);
        QCOMPARE(ZrmGetDeviceInfoZ5(0, szName, szType, szSerial, nullptr), 0xC0000014L);
        QCOMPARE(QByteArray(szName), QByteArray("n"));
        QCOMPARE(ZrmGetDeviceInfoZ5(0, szName, szType, szSerial, &lConnected), 0xC0000011L);
        QCOMPARE(QByteArray(szName).size() + QByteArray(szType).size() + QByteArray(szSerial).size(), 0);
        QCOMPARE(ZrmGetDeviceInfoZ5(0, nullptr, nullptr, nullptr, nullptr), 0xC0000011L);
        QCOMPARE(ZrmSetDeviceInfo(0, szName, szType, szSerial), 0l);
        QCOMPARE(ZrmAddDeviceInfo("a", "b", "c"), -1l);
        QCOMPARE(ZrmDeleteDeviceInfo(0), -1l);
        QCOMPARE(VkZrmLibVersionNumber, 1.0);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(VkZrmLibVersionString)),
                 QByteArray("@(#)PROGRAM:VkZrmLib  PROJECT:VkZrmLib-1\n"));
    }

    void everyStatusCodeHasItsText_data()
    {
        QTest::addColumn<long>("lCode");
        QTest::addColumn<QByteArray>("aText");
        const struct
        {
            long lCode;
            const char* pszText;
        } aRows[] = {
            {0x00000000L, "No Error."},
            {0xC0000001L, "Driver has not been initialized."},
            {0xC0000002L, "Invalid resource. Incorrect format or device is not available."},
            {0xC0000003L, "Callback does not supported."},
            {0xC0000004L, "Timeout before operation complete."},
            {0xC0000005L, "Device has been disconnected."},
            {0xC0000006L, "Invalid session."},
            {0xC0000007L, "Configuration store error."},
            {0xC0000008L, "Invalid index for USB resource descriptor."},
            {0xC0000009L, "Different device is using specified logical name."},
            {0xC000000AL, "Data queue is empty."},
            {0xC000000BL, "String data queue is empty."},
            {0xC000000CL, "Float data queue is empty."},
            {0xC000000DL, "Long data queue is empty."},
            {0xC000000EL, "Bitfield data queue is empty."},
            {0xC000000FL, "Binary data queue is empty."},
            {0xC0000010L, "Float array data queue is empty."},
            {0xC0000011L, "Parameter 1 is not valid or NULL pointer."},
            {0xC0000012L, "Parameter 2 is not valid or NULL pointer."},
            {0xC0000013L, "Parameter 3 is not valid or NULL pointer."},
            {0xC0000014L, "Parameter 4 is not valid or NULL pointer."},
            {0xC0000015L, "Parameter 5 is not valid or NULL pointer."},
            {0xC0000016L, "Parameter 6 is not valid or NULL pointer."},
            {0xC0000017L, "All data has not been readed successfully"},
            {0xC0000018L, "Unknown trigger state."},
            {0xC0000019L, "Invalid serial number."},
            {0xC000001AL, "Invalid sensor type."},
            {0xC000001BL, "Incorrect data order. Use first ZrmGetData(), before you query data."},
            {0xC000001CL, "Unknown attribute ID."},
            {0xD000000EL, "New device pluged, but does not communicate."},
            {0xD0000001L, "Format of the calibration data set."},
            {0xD0000002L, "Input overdriven."},
            {0xD0000003L, "Command allowed only in service mode."},
            {0xD0000004L, "Error in zero calibration."},
            {0xD0000005L, "Trigger queue full; measurement terminated."},
            {0xD0000006L, "Event queue full."},
            {0xD0000007L, "Erroneous sampling value."},
            {0xD0000008L, "Permissible input power exceeded."},
            {0xD0000009L, "Hardware error, result possibly incorrect."},
            {0xD000000AL, "Erroneous checksum."},
            {0xD000000BL, "Serial number of calibration data <> serial number of sensor."},
            {0xD000000CL, "The automatic averaging filter was truncated due to MTIME criterion."},
            {0xD000000DL, "Burst mode: The detected burst is too short for a measurement; the measurement result "
                          "does not contain any samples."},
            {0xD0000080L, "Generic error."},
            {0xD0000081L, "Parameter value too large."},
            {0xD0000082L, "Parameter value too small."},
            {0xD0000083L, "Voltage supply missing or too low."},
            {0xD0000084L, "Syntax error."},
            {0xD0000085L, "Insufficient memory."},
            {0xD0000086L, "Incorrect parameter."},
            {0xD0000087L, "Realtime condition violated. Result invalid."},
            {0xD0000088L, "Command not allowed while measurement in progress."},
            {0xD0000089L, "Unknown command."},
            {0xD000008AL, "Output buffer full."},
            {0xD000008BL, "Error during programming of flash memory."},
            {0xD000008CL, "No calibration data available."},
            {0xC000001DL, "Function restricted only for one sensor"},
            {0xC000001EL, "Firmware update has not been initialized in 5 seconds."},
            {0xC000001FL, "Session for open sensor has been destroyed. Open new session again."},
            {0xC0000020L, "Sensor is not connected."},
            {0xC0000021L, "Invalid filename or File not found."},
            {0xC0000023L, "Result overrun. The sensor sent more data than the result queues keep; results were dropped."},
            // Not in the table: the whole long is compared.
            {0xC0000022L, "Unknown Error Code (0xC0000022)"},
            {0xD00000FFL, "Unknown Error Code (0xD00000FF)"},
            {-1073741822L, "Unknown Error Code (0xC0000002)"}, // what a failed ZrmOpenDriver returns
        };
        for (const auto& cRow : aRows)
            QTest::newRow(QByteArray::number(qulonglong(cRow.lCode), 16).constData())
                << cRow.lCode << QByteArray(cRow.pszText);
    }
    void everyStatusCodeHasItsText()
    {
        QFETCH(long, lCode);
        QFETCH(QByteArray, aText);
        char szText[256];
        memset(szText, 'x', sizeof(szText));
        QCOMPARE(ZrmGetErrorText(lCode, szText, sizeof(szText)), long(aText.size()) + 1);
        QCOMPARE(QByteArray(szText), aText);
        QCOMPARE(ZrmGetErrorText(lCode, nullptr, 0), long(aText.size()) + 1);
    }

    void errorTextIsCutLikeSnprintf()
    {
        char szText[8] = "xxxxxxx";
        QCOMPARE(ZrmGetErrorText(0, szText, 4), 10l);
        QCOMPARE(QByteArray(szText), QByteArray("No "));
        QCOMPARE(ZrmGetErrorText(0, szText, 0), 10l);
        QCOMPARE(QByteArray(szText), QByteArray("No "));
    }

    void triggerStatesHaveTexts_data()
    {
        QTest::addColumn<long>("lState");
        QTest::addColumn<QByteArray>("aText");
        QTest::newRow("not reported") << -1l << QByteArray("Unknown");
        QTest::newRow("idle") << 0l << QByteArray("Idle");
        QTest::newRow("reserved") << 1l << QByteArray("Reserved");
        QTest::newRow("waiting") << 2l << QByteArray("Wait For Trigger");
        QTest::newRow("measuring") << 3l << QByteArray("Measuring");
    }
    void triggerStatesHaveTexts()
    {
        QFETCH(long, lState);
        QFETCH(QByteArray, aText);
        char szText[32] = {};
        QCOMPARE(ZrmGetTriggerStateText(lState, szText, sizeof(szText)), long(aText.size()) + 1);
        QCOMPARE(QByteArray(szText), aText);
    }

    void unknownTriggerStateLeavesTheBufferAlone()
    {
        for (long lState : {-2l, 4l, 7l}) {
            char szText[8] = "keep";
            QCOMPARE(ZrmGetTriggerStateText(lState, szText, sizeof(szText)), 0xC0000018L);
            QCOMPARE(QByteArray(szText), QByteArray("keep"));
        }
    }

    // From here on the driver object exists.

    void failedCreationIsReportedAndCanBeRetried()
    {
        QVERIFY(sim("plug first product=0x0003 serial=F1"));
        QVERIFY(sim("bus refuse-start"));
        StderrCapture cError;
        const long lStatus = ZrmOpenDriver();
        QCOMPARE(cError.text(), QByteArray("zrm object:USB bus start failed\n"));
        QCOMPARE(lStatus, -1073741822l); // 0xC0000002 widened with sign
        QCOMPARE(ZrmLockDeviceList(), kNoDriver);
    }

    void twoFirstCallersBothWaitForTheSameDriver()
    {
        QVERIFY(sim("bus hold-start"));
        // Each caller lists the sensors at once after its own call returns.
        const auto openAndList = [] {
            long lCount = -1;
            if (ZrmOpenDriver() != 0 || ZrmLockDeviceList() != 0 || ZrmGetDeviceListLength(&lCount) != 0)
                return -1l;
            return lCount;
        };
        auto cFirst = std::async(std::launch::async, openAndList);
        auto cSecond = std::async(std::launch::async, openAndList);
        QVERIFY(sim("bus release-start")); // once a creation waits in the bus start
        QCOMPARE(cFirst.get(), 1l);
        QCOMPARE(cSecond.get(), 1l);
        QByteArray aStarts;
        QVERIFY(sim("bus starts", &aStarts));
        QCOMPARE(aStarts, QByteArray("2")); // the refused start and one more
        QCOMPARE(ZrmOpenDriver(), 0l);
    }
};

QTEST_GUILESS_MAIN(TestZrmApiFirstOpen)
#include "tst_zrmapifirstopen.moc"
