/* VkZrmLib: the library of the legacy USB power sensors.
 *
 * Every function returns a status: 0 on success, 0xC00000xx for a failure of the
 * library, 0xD0000000 plus the sensor's own code for an error the sensor reports,
 * all held in a long without sign (so errors are positive); ZrmGetErrorText gives
 * the text. A failed ZrmOpenDriver answers a negative value, and the vendor-request
 * functions answer 0 or -1. No exception leaves the library.
 *
 * Open the driver first; only ZrmGetErrorText, ZrmGetTriggerStateText and the
 * functions that answer without doing anything work without it. A session handle
 * stays valid while its sensor stays plugged. Any thread may call any function.
 * The session callbacks run on the library's USB thread, the device-changed
 * callback on a thread of its own; a callback may call the library but must not
 * wait for another thread that does.
 */
#ifndef VKZRMLIB_H
#define VKZRMLIB_H

#define VKZRMLIB_API __attribute__((visibility("default")))

/* Identity of an opened sensor: the USB device descriptor in its wire layout, a
   block the library leaves untouched, then three strings of at most 128 characters
   each (a string of 128 characters has no terminator). */
typedef struct zrmz_sensor_info
{
    unsigned char bLength;
    unsigned char bDescriptorType;
    unsigned short bcdUSB;
    unsigned char bDeviceClass;
    unsigned char bDeviceSubClass;
    unsigned char bDeviceProtocol;
    unsigned char bMaxPacketSize0;
    unsigned short idVendor;
    unsigned short idProduct;
    unsigned short bcdDevice;
    unsigned char iManufacturer;
    unsigned char iProduct;
    unsigned char iSerialNumber;
    unsigned char bNumConfigurations;
    char reserved[128];
    char manufacturer[128];
    char product[128];
    char serialNumber[128];
} zrmz_sensor_info;

/* (context value given at registration) */
typedef void (*ZrmDeviceChangedCallback)(long lContext);
/* (session handle, value, context value) */
typedef void (*ZrmNotifyCallback)(long lSession, long lValue, long lContext);
/* Called with the resource string of every sensor that arrives; its result is not used. */
typedef const char* (*ZrmArrivalHook)(const char* pszResource);

#ifdef __cplusplus
extern "C" {
#endif

VKZRMLIB_API extern const double VkZrmLibVersionNumber;
VKZRMLIB_API extern const unsigned char VkZrmLibVersionString[];

/* Driver and device list. Resource strings read "USB::0x<vendor>::0x<product>::<serial>";
   a pattern may leave out parts or give "*" for them, and a serial part matches
   every serial number that begins with it. */
VKZRMLIB_API long ZrmOpenDriver(void);
VKZRMLIB_API long ZrmCloseDriver(void);
VKZRMLIB_API long ZrmLockDeviceList(void);
VKZRMLIB_API long ZrmGetDeviceListLength(long* plCount);
/* Room for 128, 64 and 64 characters with the terminator. */
VKZRMLIB_API long ZrmGetDeviceInfo(long lIndex, char* pszName, char* pszType, char* pszSerial, long* plConnected);
VKZRMLIB_API long ZrmGetResourceName(long lIndex, char* pszBuffer, unsigned int iSize);
VKZRMLIB_API long ZrmCommitDeviceList(void);
VKZRMLIB_API long GetRootHubCount(void);
VKZRMLIB_API long GetHubPortCount(void);
/* Room for 129 characters. */
VKZRMLIB_API long GetPortResource(long lHub, long lPort, char* pszResource);
/* While a hook is installed, sensors running their boot loader are listed too. */
VKZRMLIB_API long DisableFirmwareLoad(ZrmArrivalHook pHook);

/* Sessions. */
VKZRMLIB_API long ZrmOpenSensor(const char* pszResource, long* plSession);
VKZRMLIB_API long ZrmCloseSensor(long lSession);
VKZRMLIB_API long ZrmClearDevice(long lSession);
/* Room for 129, 65 and 65 characters with the terminator. */
VKZRMLIB_API long ZrmGetSensorInfo(long lSession, char* pszName, char* pszType, char* pszSerial);
VKZRMLIB_API long ZrmGetVendorProductID(long lSession, char* pszVendor, long lSize, unsigned int* piVendorId,
                                        unsigned int* piProductId);
VKZRMLIB_API long ZrmSetAttribute(long lSession, unsigned long lId, long lValue);
VKZRMLIB_API long ZrmGetAttribute(long lSession, unsigned long lId, long* plValue);
VKZRMLIB_API long ZrmSendVendorInRequest(long lSession, char* pBuffer, long lLength, long lRequest, long lIndex);
VKZRMLIB_API long ZrmSendVendorOutRequest(long lSession, long lRequest, long lIndex, long lValue);

/* Commands and blocks. A non-zero time-out waits that long for the sensor's receipt. */
VKZRMLIB_API long ZrmSendCommand(long lSession, const char* pszCommand, long lTimeoutMs);
VKZRMLIB_API long ZrmSendBinaryBlock(long lSession, const char* pszCommand, void* pData, long lSize, long lTimeoutMs);
VKZRMLIB_API long ZrmWriteDL(long lSession, const void* pData, long lSize, long lTimeoutMs);

/* Results, oldest first within each kind. A call that would remove an item but is
   given no room for it answers the item's size instead and leaves it queued. */
VKZRMLIB_API long ZrmDataAvailable(long lSession, long* plCount);
VKZRMLIB_API long ZrmGetData(long lSession, long* plType, long* plGroup, long* plParam);
VKZRMLIB_API long ZrmGetFloatResult(long lSession, float* pdFirst, float* pdSecond, float* pdThird);
VKZRMLIB_API long ZrmGetLongResult(long lSession, long* plFirst, long* plSecond, long* plThird);
VKZRMLIB_API long ZrmGetBitfieldResult(long lSession, long* plFirst, long* plSecond, long* plThird);
VKZRMLIB_API long ZrmGetStringResultLength(long lSession, long* plLength);
/* Copies no terminator. */
VKZRMLIB_API long ZrmGetStringResult(long lSession, char* pBuffer, long lSize);
VKZRMLIB_API long ZrmGetBinaryResultLength(long lSession, long* plLength);
VKZRMLIB_API long ZrmGetBinaryResult(long lSession, unsigned char* pBuffer, long lSize, long* plLength);
VKZRMLIB_API long ZrmGetFloatArrayLength(long lSession, long* plCount);
VKZRMLIB_API long ZrmGetFloatArray(long lSession, float* pdBuffer, long lSize, long* plCount);
VKZRMLIB_API long ZrmGetAuxFloatArrayLength(long lSession, long* plCount);
VKZRMLIB_API long ZrmGetAuxFloatArray(long lSession, float* pdAverage, float* pdRandom, float* pdPeak, long lSize,
                                      long* plCount);
VKZRMLIB_API long ZrmEmptyAllBuffers(long lSession);
/* -1 before the sensor's first report. */
VKZRMLIB_API long ZrmGetTriggerState(long lSession, long* plState);

/* Errors. ZrmGetErrorText answers the length of the full text plus 1. */
VKZRMLIB_API long ZrmGetError(long lSession, long* plCode);
VKZRMLIB_API long ZrmEmptyErrorQueue(long lSession);
VKZRMLIB_API long ZrmGetErrorText(long lCode, char* pszBuffer, long lSize);

/* Callbacks; each registration replaces the earlier one, null disables it. */
VKZRMLIB_API long ZrmSetNotifyCallbackDeviceChanged(ZrmDeviceChangedCallback pCallback, long lContext);
VKZRMLIB_API long ZrmSetNotifyCallbackDataAvailable(ZrmNotifyCallback pCallback, long lContext);
VKZRMLIB_API long ZrmSetNotifyCallbackCommandAccepted(ZrmNotifyCallback pCallback, long lContext);
VKZRMLIB_API long ZrmSetNotifyCallbackErrorOccurred(ZrmNotifyCallback pCallback, long lContext);
VKZRMLIB_API long ZrmSetNotifyCallbackStateChanged(ZrmNotifyCallback pCallback, long lContext);
VKZRMLIB_API long ZrmSetNotifyCallbackStillAlive(ZrmNotifyCallback pCallback, long lContext);

/* Firmware update of a legacy sensor from a ".zrm" file, plain or a container of
   several files, on a thread of the library; one update at a time. ZrmUpdateOpen
   starts it for a resource string ("*" for the first sensor found); state 0 is idle,
   1 to 21 running; a cancelled run ends with the time-out code and the info text
   "Cancelled". The info text stays valid until the calling thread asks again.
   A refused start writes no handle and leaves no updater behind; while another
   update is open it answers 0xC000001D. The info text of the null handle tells why
   the calling thread's last start was refused (empty after a start). */
typedef void* ZrmUpdateHandle;
VKZRMLIB_API long ZrmUpdateOpen(const char* pszResource, const char* pszFirmwareFile, ZrmUpdateHandle* pOut);
VKZRMLIB_API long ZrmUpdateGetError(ZrmUpdateHandle pHandle);
VKZRMLIB_API long ZrmUpdateGetProgress(ZrmUpdateHandle pHandle);
VKZRMLIB_API const char* ZrmUpdateGetInfoText(ZrmUpdateHandle pHandle);
VKZRMLIB_API long ZrmUpdateCancel(ZrmUpdateHandle pHandle);
VKZRMLIB_API long ZrmUpdateClose(ZrmUpdateHandle* pHandle);
VKZRMLIB_API long ZrmUpdateGetState(ZrmUpdateHandle pHandle, int* piState);

/* Sensor hubs are not served on this platform: these answer without doing anything. */
VKZRMLIB_API long ZrmGetDeviceStatusZ5(long* plStatus);
VKZRMLIB_API long ZrmGetDeviceInfoZ5(long lPort, char* pszName, char* pszType, char* pszSerial, long* plConnected);

#ifdef __cplusplus
} /* extern "C" */

/* Exported with their argument types in their names. */
VKZRMLIB_API long ZrmGetDescriptor(long lSession, zrmz_sensor_info* pInfo);
/* Answers the text's length plus 1. */
VKZRMLIB_API long ZrmGetTriggerStateText(long lState, char* pszBuffer, long lSize);
VKZRMLIB_API long ZrmSetDeviceInfo(long lIndex, char* pszName, char* pszType, char* pszSerial);
VKZRMLIB_API long ZrmAddDeviceInfo(const char* pszName, const char* pszType, const char* pszSerial);
VKZRMLIB_API long ZrmDeleteDeviceInfo(long lIndex);
#endif

#endif /* VKZRMLIB_H */
