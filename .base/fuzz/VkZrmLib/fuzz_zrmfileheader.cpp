// Checks arbitrary firmware file headers against a sensor, as the updater does
// before it downloads a file.
//
// Input: a header image (cut short when the input is shorter), then optionally the
// sensor's data in the layout of CHECK_DEVICE_INFO; without it the header is checked
// against a fixed sensor that the valid seeds fit.

#include "checksum.h"
#include "zrmfileheader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

CHECK_DEVICE_INFO fixedSensor()
{
    CHECK_DEVICE_INFO cInfo = {};
    cInfo.permissionMask = 0x0000000E;
    cInfo.refuseMask = 0x00000001;
    cInfo.vendorId = 0x1D7E;
    cInfo.productId = 0x0010;
    strcpy(cInfo.manufacturer, "Valdmark");
    strcpy(cInfo.product, "ZRM-Z51");
    strcpy(cInfo.serialNumber, "100200");
    strcpy(cInfo.hwVersion, "03");
    strcpy(cInfo.hwVariant, "B");
    strcpy(cInfo.hwSubvariant, "1");
    return cInfo;
}

void require(bool bHolds)
{
    if (!bHolds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    CHECK_DEVICE_INFO cInfo = fixedSensor();
    if (iSize >= ZRM_FILE_HEADER_SIZE + sizeof cInfo)
        memcpy(&cInfo, pData + ZRM_FILE_HEADER_SIZE, sizeof cInfo);

    // A buffer of exactly the image's length, so that reading past it is caught.
    const std::vector<uint8_t> cImage(pData, pData + std::min<size_t>(iSize, ZRM_FILE_HEADER_SIZE));
    CZrmFileHeader cHeader(&cInfo, cImage.data(), cImage.size());

    // A fitting file adds no text; a failure adds one or more lines.
    const bool bFits = cHeader.PerformCheck();
    const std::string sFirst = cHeader.GetErrorText();
    require(bFits == sFirst.empty());
    require(sFirst.empty() || sFirst.back() == '\n');

    // The check depends on nothing but the header and the sensor.
    require(cHeader.PerformCheck() == bFits);
    require(cHeader.GetErrorText() == sFirst + sFirst);

    if (cImage.size() == ZRM_FILE_HEADER_SIZE) {
        const FLASH_FILE_HEADER cDecoded = DecodeFlashFileHeader(cImage.data());
        if (bFits) {
            require(memcmp(cDecoded.magic, "fuhdr_01", sizeof cDecoded.magic) == 0);
            require(cHeader.TestInRamOnly() == (cDecoded.mode == ZRM_MODE_RAM_ONLY));
        }
        // The payload's checksum as the updater takes it, from the header's payload offset.
        CChecksum cChecksum;
        const uint32_t iCrc = cChecksum.MemChecksum(pData, iSize, cDecoded.payloadOffset);
        require(cDecoded.payloadOffset < iSize || iCrc == 0xFFFFFFFFu);
    }

    // The sensor reports its masks as hexadecimal text.
    const std::string sText(reinterpret_cast<const char*>(pData), iSize);
    CZrmFileHeader::Hex(sText.c_str(), sText.size());
    return 0;
}
