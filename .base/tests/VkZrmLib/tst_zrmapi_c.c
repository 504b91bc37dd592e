/* A client written in C: the interface of libVkZrmLib.so without any C++. */

#include "VkZrmLibSim.h"

#include <stdio.h>
#include <string.h>

/* A failed expectation only counts here, so one run reports all failures before main turns the
   count into an exit code. */
static int s_iFailures = 0;

/* The do/while wrapper makes the macro a single statement, and the condition is evaluated once,
   which matters because the calls under test have side effects. */
#define EXPECT(condition)                                                                    \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition);         \
            ++s_iFailures;                                                                   \
        }                                                                                    \
    } while (0)

static long s_lChanges = 0;

static void deviceChanged(long lContext)
{
    (void)lContext;
    ++s_lChanges;
}

static void dataAvailable(long lSession, long lType, long lContext)
{
    (void)lSession;
    (void)lType;
    (void)lContext;
}

int main(void)
{
    char szReply[256];
    char szName[128], szType[64], szSerial[64];
    long lCount = 0, lSession = 0, lType = -1;
    float dValue = 0.0f;

    /* The sensor is plugged before the driver opens. The reply buffer receives the resource name
       that the device list must report later. */
    EXPECT(VkZrmLibSimControl("plug c1 product=0x0003 type=ZRM-Z21 serial=C-1", szReply, sizeof(szReply)) > 0);
    EXPECT(strcmp(szReply, "USB::0x1d7e::0x0003::C-1") == 0);
    EXPECT(ZrmOpenDriver() == 0);
    EXPECT(ZrmSetNotifyCallbackDeviceChanged(deviceChanged, 0) == 0);
    EXPECT(ZrmSetNotifyCallbackDataAvailable(dataAvailable, 0) == 0);

    /* Takes the snapshot that the length and info calls below read from. */
    EXPECT(ZrmLockDeviceList() == 0);
    EXPECT(ZrmGetDeviceListLength(&lCount) == 0 && lCount == 1);
    EXPECT(ZrmGetDeviceInfo(0, szName, szType, szSerial, NULL) == 0);
    EXPECT(strcmp(szType, "ZRM-Z21") == 0 && strcmp(szSerial, "C-1") == 0);

    EXPECT(ZrmOpenSensor(szName, &lSession) == 0 && lSession > 0);
    EXPECT(ZrmSendCommand(lSession, "*RST", 1000) == 0);
    /* A single value of -20.5 for group 3, parameter 4. */
    EXPECT(VkZrmLibSimControl("send c1 450003040000a4c10000000000000000", szReply, sizeof(szReply)) >= 0);
    /* The value bytes 0000a4c1 are the little-endian float 0xC1A40000, which is -20.5. */
    EXPECT(ZrmGetData(lSession, &lType, NULL, NULL) == 0 && lType == 7);
    EXPECT(ZrmGetFloatResult(lSession, &dValue, NULL, NULL) == 0 && dValue == -20.5f);
    /* The single value was consumed by the read above, so a second read finds no more data. */
    EXPECT(ZrmGetFloatResult(lSession, &dValue, NULL, NULL) == 0xC000000CL);
    EXPECT(ZrmCloseSensor(lSession) == 0);
    EXPECT(ZrmDataAvailable(lSession, &lCount) == 0xC0000006L);

    /* The length includes the terminating null: 16 characters of text plus one. */
    EXPECT(ZrmGetErrorText(0xC0000006L, szReply, sizeof(szReply)) == 17);
    EXPECT(strcmp(szReply, "Invalid session.") == 0);
    EXPECT(VkZrmLibVersionNumber == 1.0);
    EXPECT(strncmp((const char*)VkZrmLibVersionString, "@(#)PROGRAM:VkZrmLib", 20) == 0);
    EXPECT(VkZrmLibSimControl("unknown", szReply, sizeof(szReply)) == -1);

    if (s_iFailures == 0)
        printf("the C interface works\n");
    /* The count itself is not returned, since an exit status keeps only its low bits and 256
       failures would look like success. */
    return s_iFailures == 0 ? 0 : 1;
}
