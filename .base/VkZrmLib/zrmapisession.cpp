// The exported session functions: sessions, commands, results and the error queue.
// Each runs on the handle's open sensor with its lock held (withSession).

#include "VkZrmLib.h"

#include "usbdescriptor.h"
#include "zrmapi.h"
#include "zrmprotocol.h"
#include "zrmtext.h"

using namespace zrmlib;

namespace {

// A length query without a pointer does nothing; a failed one reports length 0.
template <typename F>
long lengthQuery(long lSession, long* plLength, F fLength)
{
    // The driver is asked for first, so a null plLength still fails when there is no driver. With
    // a driver it succeeds before the handle is looked at, even if that handle is not valid.
    return withDriver([&](ZrmDevList& cDriver) {
        if (!plLength)
            return ZRM_SUCCESS;
        const long lStatus = cDriver.onSession(lSession, [&](ZrmDevice& cDevice) {
            *plLength = fLength(cDevice);
            return ZRM_SUCCESS;
        });
        // fLength has not run in this case, so the 0 replaces whatever the caller's variable held
        // before.
        if (lStatus != ZRM_SUCCESS)
            *plLength = 0;
        return lStatus;
    });
}

// The status of a removing call that copied at most lRoom of lCount elements.
long copiedStatus(long lCount, long lRoom)
{
    // lCount has to be the number of elements the result had, not the number copied. With 10
    // elements and room for 4 the read is incomplete; with room for exactly 10 it succeeds.
    return lCount > lRoom ? ZRM_ERR_INCOMPLETE_READ : ZRM_SUCCESS;
}

} // namespace

extern "C" {

// Goes to the driver directly, as there is no session yet to run on.
long ZrmOpenSensor(const char* pszResource, long* plSession)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.OpenSensor(pszResource, plSession); });
}

// Also goes to the driver and not through withSession, so the closing does not run inside a call
// on the session it ends.
long ZrmCloseSensor(long lSession)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.CloseSensor(lSession); });
}

long ZrmClearDevice(long lSession)
{
    return withSession(lSession, [](ZrmDevice& cDevice) { return cDevice.SendVendorOutRequest(ZRM_REQ_CLEAR, 1, 1); });
}

long ZrmGetSensorInfo(long lSession, char* pszName, char* pszType, char* pszSerial)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        cDevice.GetSensorInfo(pszName, pszType, pszSerial);
        return ZRM_SUCCESS;
    });
}

// Each output can be left out: an lSize of 0 or less skips the manufacturer's text, and a null
// pointer skips its id. The call succeeds even if nothing is asked for.
long ZrmGetVendorProductID(long lSession, char* pszVendor, long lSize, unsigned int* piVendorId,
                           unsigned int* piProductId)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        const UsbDescriptor& cDescriptor = cDevice.descriptor();
        // The test must come before the cast, since a negative lSize would turn into a huge
        // size_t.
        if (lSize > 0)
            copyText(pszVendor, cDescriptor.manufacturer(), size_t(lSize));
        if (piVendorId)
            *piVendorId = cDescriptor.vendorId();
        if (piProductId)
            *piProductId = cDescriptor.productId();
        return ZRM_SUCCESS;
    });
}

long ZrmSetAttribute(long lSession, unsigned long lId, long lValue)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) { return cDevice.SetAttribute(lId, lValue); });
}

long ZrmGetAttribute(long lSession, unsigned long lId, long* plValue)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) { return cDevice.GetAttribute(lId, plValue); });
}

// The caller cannot choose the last argument of the device's method; it is 0 for each request sent
// this way.
long ZrmSendVendorInRequest(long lSession, char* pBuffer, long lLength, long lRequest, long lIndex)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        return cDevice.SendVendorInRequest(pBuffer, lLength, lRequest, lIndex, 0);
    });
}

long ZrmSendVendorOutRequest(long lSession, long lRequest, long lIndex, long lValue)
{
    return withSession(lSession,
                       [&](ZrmDevice& cDevice) { return cDevice.SendVendorOutRequest(lRequest, lIndex, lValue); });
}

// The sensor stays locked until SendCommand returns, so another call on the same handle may have
// to wait for as long as this one takes.
long ZrmSendCommand(long lSession, const char* pszCommand, long lTimeoutMs)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) { return cDevice.SendCommand(pszCommand, lTimeoutMs); });
}

long ZrmSendBinaryBlock(long lSession, const char* pszCommand, void* pData, long lSize, long lTimeoutMs)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        return cDevice.SendBinaryBlock(pszCommand, pData, lSize, lTimeoutMs);
    });
}

long ZrmWriteDL(long lSession, const void* pData, long lSize, long lTimeoutMs)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) { return cDevice.WriteDL(pData, lSize, lTimeoutMs); });
}

// The count holds only for the moment of the call, because the lock is released on return and the
// next packet may come before the caller acts. With a null plCount the call merely tells whether
// the handle has an open sensor.
long ZrmDataAvailable(long lSession, long* plCount)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (plCount)
            *plCount = cDevice.QueueSize();
        return ZRM_SUCCESS;
    });
}

long ZrmGetData(long lSession, long* plType, long* plGroup, long* plParam)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) { return cDevice.Peek(plType, plGroup, plParam); });
}

// ZRM_SUCCESS tells only that the handle had an open sensor. It does not say whether a result was
// there to fetch, and the same goes for the long and bitfield variants below.
long ZrmGetFloatResult(long lSession, float* pdFirst, float* pdSecond, float* pdThird)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        cDevice.GetFloatResult(pdFirst, pdSecond, pdThird);
        return ZRM_SUCCESS;
    });
}

long ZrmGetLongResult(long lSession, long* plFirst, long* plSecond, long* plThird)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        cDevice.GetLongResult(plFirst, plSecond, plThird);
        return ZRM_SUCCESS;
    });
}

long ZrmGetBitfieldResult(long lSession, long* plFirst, long* plSecond, long* plThird)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        cDevice.GetBitfieldResult(plFirst, plSecond, plThird);
        return ZRM_SUCCESS;
    });
}

long ZrmGetStringResultLength(long lSession, long* plLength)
{
    return lengthQuery(lSession, plLength, [](ZrmDevice& cDevice) { return cDevice.GetStringResultSize(); });
}

// Has two kinds of return value. Without a buffer or room it is the size of the result, as
// ZrmGetStringResultLength reports it, and nothing is copied; otherwise it is a status. A caller
// that passes an lSize of 0 must not take the answer for an error code.
long ZrmGetStringResult(long lSession, char* pBuffer, long lSize)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (!pBuffer || lSize <= 0)
            return cDevice.GetStringResultSize();
        return copiedStatus(cDevice.GetStringResult(pBuffer, lSize), lSize);
    });
}

long ZrmGetBinaryResultLength(long lSession, long* plLength)
{
    return lengthQuery(lSession, plLength, [](ZrmDevice& cDevice) { return cDevice.GetBinaryResultSize(); });
}

// Differs from the string variant in two ways: a null plLength also selects the size answer, and
// an lSize of 0 counts as a real read. If the getter then returns 5, *plLength becomes 5 and the
// status is ZRM_ERR_INCOMPLETE_READ.
long ZrmGetBinaryResult(long lSession, unsigned char* pBuffer, long lSize, long* plLength)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (!pBuffer || !plLength || lSize < 0)
            return cDevice.GetBinaryResultSize();
        *plLength = cDevice.GetBinaryResult(pBuffer, lSize);
        return copiedStatus(*plLength, lSize);
    });
}

long ZrmGetFloatArrayLength(long lSession, long* plCount)
{
    return lengthQuery(lSession, plCount, [](ZrmDevice& cDevice) { return cDevice.GetFloatArrayResultSize(); });
}

// As with strings, a missing buffer or room turns the return value into the number of elements.
// plCount plays no part in that choice and is passed on as it is.
long ZrmGetFloatArray(long lSession, float* pdBuffer, long lSize, long* plCount)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (!pdBuffer || lSize <= 0)
            return cDevice.GetFloatArrayResultSize();
        return copiedStatus(cDevice.GetFloatArrayResult(pdBuffer, lSize, plCount), lSize);
    });
}

long ZrmGetAuxFloatArrayLength(long lSession, long* plCount)
{
    return lengthQuery(lSession, plCount, [](ZrmDevice& cDevice) { return cDevice.GetAuxFloatArrayResultSize(); });
}

// Only lSize selects the size answer here; a null array pointer does not, and goes on to the
// device's method. The one lSize stands for the room in all three arrays, so the smallest of them
// sets the limit.
long ZrmGetAuxFloatArray(long lSession, float* pdAverage, float* pdRandom, float* pdPeak, long lSize, long* plCount)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (lSize <= 0)
            return cDevice.GetAuxFloatArrayResultSize();
        // The status is worked out from the getter's return value, not from *plCount.
        return copiedStatus(cDevice.GetAuxFloatArrayResult(pdAverage, pdRandom, pdPeak, lSize, plCount), lSize);
    });
}

long ZrmEmptyAllBuffers(long lSession)
{
    return withSession(lSession, [](ZrmDevice& cDevice) {
        cDevice.ClearAllQueues();
        return ZRM_SUCCESS;
    });
}

// A null plState is accepted and the call still succeeds, unlike the null plCode of ZrmGetError.
long ZrmGetTriggerState(long lSession, long* plState)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (plState)
            *plState = cDevice.GetTriggerState();
        return ZRM_SUCCESS;
    });
}

// The pointer is checked inside the session call, so an invalid handle is reported before a null
// pointer. With a null plCode the device's GetError() is not called, and no code is taken without
// being delivered.
long ZrmGetError(long lSession, long* plCode)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        if (!plCode)
            return ZRM_ERR_PARAMETER2;
        *plCode = cDevice.GetError();
        return ZRM_SUCCESS;
    });
}

long ZrmEmptyErrorQueue(long lSession)
{
    return withSession(lSession, [](ZrmDevice& cDevice) {
        cDevice.ClearErrorQueue();
        return ZRM_SUCCESS;
    });
}

} // extern "C"

// As in ZrmGetError, the handle is checked before the pointer. The null check has to stay in front
// of the device call, because UsbDevice::GetDescriptor writes through its pointer without a test.
long ZrmGetDescriptor(long lSession, zrmz_sensor_info* pInfo)
{
    return withSession(lSession, [&](ZrmDevice& cDevice) {
        return pInfo ? cDevice.GetDescriptor(pInfo) : ZRM_ERR_PARAMETER2;
    });
}
