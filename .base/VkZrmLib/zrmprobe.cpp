/*
 * Two yes-or-no tests built on one vendor control request helper. The product id threshold splits
 * them: ids up to 225 are asked for their firmware and pass the readiness test unasked, while
 * higher ids do the reverse, so one sensor costs traffic in only one test.
 */
#include "zrmprobe.h"

#include "usbdescriptor.h"
#include "zrmprotocol.h"

#include <cstring>

namespace zrmlib {

namespace {

// iDone is reset first, so a failed transfer does not leave a count from an earlier request.
UsbStatus request(const UsbDescriptor& cDescriptor, uint8_t iDirection, uint8_t iRequest, uint16_t iValue,
                  uint16_t iIndex, void* pData, uint16_t iLength, uint32_t& iDone)
{
    usb_control_req cRequest{uint8_t(iDirection | USB_TYPE_VENDOR), iRequest, iValue, iIndex, pData, iLength};
    iDone = 0;
    return cDescriptor.interface()->controlRequest(cRequest, ZRM_PROBE_TIMEOUT_MS, &iDone);
}

} // namespace

bool isFirmwareLoaded(const UsbDescriptor& cDescriptor)
{
    if (cDescriptor.productId() > ZRM_LAST_PLAIN_PRODUCT_ID)
        return true;
    char aInfo[ZRM_FIRMWARE_INFO_SIZE] = {};
    uint32_t iDone = 0;
    if (request(cDescriptor, USB_DIR_IN, ZRM_REQ_INFO, 0, ZRM_INFO_FIRMWARE, aInfo, sizeof(aInfo), iDone) !=
        UsbStatus::Success)
        return false;
    const size_t iMarkLength = sizeof(ZRM_BOOT_LOADER_MARK) - 1;
    // An answer shorter than the five-character mark counts as running firmware; a failed request
    // does not.
    if (iDone < iMarkLength || memcmp(aInfo, ZRM_BOOT_LOADER_MARK, iMarkLength) != 0)
        return true;
    // The boot loader gets its answer back; the outcome does not matter.
    request(cDescriptor, USB_DIR_OUT, ZRM_REQ_BOOT_LOADER_REPLY, 1, 0, aInfo, sizeof(aInfo), iDone);
    return false;
}

bool isDeviceReady(const UsbDescriptor& cDescriptor)
{
    if (cDescriptor.productId() <= ZRM_LAST_PLAIN_PRODUCT_ID)
        return true;
    uint8_t iReady = 0;
    uint32_t iDone = 0;
    return request(cDescriptor, USB_DIR_IN, ZRM_REQ_INFO, 0, ZRM_INFO_READY, &iReady, 1, iDone) ==
               UsbStatus::Success &&
           iDone == 1 && iReady == 1;
}

} // namespace zrmlib
