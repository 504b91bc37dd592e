/*
 * Decides whether a firmware file fits a given sensor by comparing the file's header with the
 * sensor's data. PerformCheck drives this: it takes the header bytes from the file at the path, or
 * from the buffer given to the constructor, decodes them, tests the magic and hands the result to
 * findMismatch. That method walks tables whose rows pair a flag bit with a header field, a device
 * field and a message, so a comparison counts only when the header sets its flag. The first
 * mismatch found goes to the object's error text.
 */
#include "zrmfileheader.h"

#include "fwfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads the header's fields one after the other, little-endian.
class HeaderReader
{
public:
    // The reader knows no end of the image, so the caller must make sure that all bytes it will
    // ask for are there.
    explicit HeaderReader(const uint8_t* pImage) : m_pNext(pImage) {}

    uint8_t u8() { return *m_pNext++; }
    uint16_t u16()
    {
        // The low byte comes first: the bytes 34 12 give 0x1234.
        const uint16_t iValue = uint16_t(m_pNext[0] | m_pNext[1] << 8);
        m_pNext += 2;
        return iValue;
    }
    uint32_t u32()
    {
        // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        const uint32_t iValue = uint32_t(m_pNext[0]) | uint32_t(m_pNext[1]) << 8 | uint32_t(m_pNext[2]) << 16
                                | uint32_t(m_pNext[3]) << 24;
        m_pNext += 4;
        return iValue;
    }
    template <size_t N>
    void text(char (&szField)[N])
    {
        memcpy(szField, m_pNext, N);
        m_pNext += N;
    }

private:
    const uint8_t* m_pNext;
};

// A text field as a terminated string, cut at its field's length.
template <size_t N>
std::string fieldText(const char (&szField)[N])
{
    // A text that fills its field has no terminator, so strnlen stops at N: in a field of four,
    // "AB" with two NULs gives two characters and "ABCD" gives all four.
    return std::string(szField, strnlen(szField, N));
}

// Checks that compare one text of the header with the sensor's; a difference fails.
struct TextCheck
{
    uint16_t iFlag;
    char (FLASH_FILE_HEADER::*pFile)[ZRM_HEADER_TEXT_LENGTH];
    char (CHECK_DEVICE_INFO::*pDevice)[ZRM_HEADER_TEXT_LENGTH];
    const char* pszFormat; // device, file
};

const TextCheck s_cTextChecks[] = {
    { ZRM_CHECK_MANUFACTURER, &FLASH_FILE_HEADER::manufacturer, &CHECK_DEVICE_INFO::manufacturer,
      "USB manufacturer strings do not match !\nDevice: %s\nFile: %s" },
    { ZRM_CHECK_PRODUCT, &FLASH_FILE_HEADER::product, &CHECK_DEVICE_INFO::product,
      "USB product strings do not match !\nDevice: %s\nFile: %s" },
};

// Checks of the 16-bit ids of the header against the sensor's 32-bit ids.
struct IdCheck
{
    uint16_t iFlag;
    uint16_t FLASH_FILE_HEADER::*pFile;
    uint32_t CHECK_DEVICE_INFO::*pDevice;
    const char* pszFormat; // device cut to 16 bits, file
};

const IdCheck s_cIdChecks[] = {
    { ZRM_CHECK_VENDOR_ID, &FLASH_FILE_HEADER::vendorId, &CHECK_DEVICE_INFO::vendorId,
      "USB vendor IDs do not match !\nDevice: 0x%04X\nFile:   0x%04X" },
    { ZRM_CHECK_PRODUCT_ID, &FLASH_FILE_HEADER::productId, &CHECK_DEVICE_INFO::productId,
      "USB product IDs do not match !\nDevice: 0x%04X\nFile:   0x%04X" },
};

// Checks of a lowest or highest permitted value, compared as text in byte order.
struct LimitCheck
{
    uint16_t iFlag;
    bool bLowest;
    char (FLASH_FILE_HEADER::*pFile)[ZRM_HEADER_LIMIT_LENGTH];
    char (CHECK_DEVICE_INFO::*pDevice)[ZRM_HEADER_LIMIT_LENGTH];
    const char* pszFormat; // file, device
};

// The lower and the upper bound have flags of their own, so a header can limit a value on one side
// only. A bound equal to the device's value passes on both sides.
const LimitCheck s_cLimitChecks[] = {
    { ZRM_CHECK_SERIAL_LOW, true, &FLASH_FILE_HEADER::serialLow, &CHECK_DEVICE_INFO::serialNumber,
      "Serialnumber is not in the permitted range !\nLowest  SN: %s\nCurrent SN: %s" },
    { ZRM_CHECK_SERIAL_HIGH, false, &FLASH_FILE_HEADER::serialHigh, &CHECK_DEVICE_INFO::serialNumber,
      "Serialnumber is not in the permitted range !\nHighest SN: %s\nCurrent SN: %s" },
    { ZRM_CHECK_HW_VERSION_LOW, true, &FLASH_FILE_HEADER::hwVersionLow, &CHECK_DEVICE_INFO::hwVersion,
      "HW version is not in the permitted range !\nLowest  HV: %s\nCurrent HV: %s" },
    { ZRM_CHECK_HW_VERSION_HIGH, false, &FLASH_FILE_HEADER::hwVersionHigh, &CHECK_DEVICE_INFO::hwVersion,
      "HW version is not in the permitted range !\nHighest HV: %s\nCurrent HV: %s" },
    { ZRM_CHECK_HW_VARIANT_LOW, true, &FLASH_FILE_HEADER::hwVariantLow, &CHECK_DEVICE_INFO::hwVariant,
      "HW variant is not in the permitted range !\nLowest  HV: %s\nCurrent HV: %s" },
    { ZRM_CHECK_HW_VARIANT_HIGH, false, &FLASH_FILE_HEADER::hwVariantHigh, &CHECK_DEVICE_INFO::hwVariant,
      "HW variant is not in the permitted range !\nHighest HV: %s\nCurrent HV: %s" },
    { ZRM_CHECK_HW_SUBVARIANT_LOW, true, &FLASH_FILE_HEADER::hwSubvariantLow, &CHECK_DEVICE_INFO::hwSubvariant,
      "HW subvariant is not in the permitted range !\nLowest  HV: %s\nCurrent HV: %s" },
    { ZRM_CHECK_HW_SUBVARIANT_HIGH, false, &FLASH_FILE_HEADER::hwSubvariantHigh, &CHECK_DEVICE_INFO::hwSubvariant,
      "HW subvariant is not in the permitted range !\nHighest HV: %s\nCurrent HV: %s" },
};

// The value of one hex digit in either case, or -1 for any other character. The terminating NUL
// gives -1 too, which is what ends the loop in Hex.
int hexDigit(char cChar)
{
    if (cChar >= '0' && cChar <= '9')
        return cChar - '0';
    if (cChar >= 'A' && cChar <= 'F')
        return cChar - 'A' + 10;
    if (cChar >= 'a' && cChar <= 'f')
        return cChar - 'a' + 10;
    return -1;
}

} // namespace

// The order of the reads is the layout of the header, so moving, adding or dropping one shifts
// every field after it. Reading byte by byte keeps the result independent of struct padding and of
// the host's byte order. PerformCheck calls this only once the image is completely filled.
FLASH_FILE_HEADER DecodeFlashFileHeader(const uint8_t* pImage)
{
    FLASH_FILE_HEADER cHeader {};
    HeaderReader cReader(pImage);
    cReader.text(cHeader.magic);
    cHeader.payloadOffset = cReader.u16();
    cHeader.checkFlags = cReader.u16();
    for (uint16_t& iParameter : cHeader.downloadParameter)
        iParameter = cReader.u16();
    cHeader.vendorId = cReader.u16();
    cHeader.productId = cReader.u16();
    cReader.text(cHeader.manufacturer);
    cReader.text(cHeader.product);
    cReader.text(cHeader.serialLow);
    cReader.text(cHeader.serialHigh);
    cReader.text(cHeader.hwVersionLow);
    cReader.text(cHeader.hwVersionHigh);
    cReader.text(cHeader.hwVariantLow);
    cReader.text(cHeader.hwVariantHigh);
    cReader.text(cHeader.hwSubvariantLow);
    cReader.text(cHeader.hwSubvariantHigh);
    cHeader.permissionMask = cReader.u32();
    cHeader.refuseMask = cReader.u32();
    cHeader.mode = cReader.u8();
    return cHeader;
}

// Without a path the image is an all-zero header, which fails on its magic.
CZrmFileHeader::CZrmFileHeader(const char* pszPath, const CHECK_DEVICE_INFO* pInfo)
{
    if (pszPath)
        m_sPath = pszPath;
    StoreDeviceInfo(pInfo);
}

// Bytes beyond the header size are ignored. A null pHeader counts as length zero and a short
// buffer keeps its real length, and PerformCheck turns both down.
CZrmFileHeader::CZrmFileHeader(const CHECK_DEVICE_INFO* pInfo, const void* pHeader, size_t iLength)
    : m_iImageLength(pHeader ? std::min<size_t>(iLength, ZRM_FILE_HEADER_SIZE) : 0)
{
    if (m_iImageLength)
        memcpy(m_aImage, pHeader, m_iImageLength);
    StoreDeviceInfo(pInfo);
}

void CZrmFileHeader::StoreDeviceInfo(const CHECK_DEVICE_INFO* pInfo)
{
    // The data is copied, so pInfo need not outlive the call. Without it the device has empty
    // texts and zero ids and masks, and the flagged checks run against those.
    m_cInfo = pInfo ? *pInfo : CHECK_DEVICE_INFO {};
}

bool CZrmFileHeader::ReadHeader()
{
    if (m_sPath.empty())
        return false;
    std::string sReason;
    const int iFd = OpenRegularFile(m_sPath, FW_MAX_FILE_BYTES, sReason);
    if (iFd < 0)
        return false;
    size_t iRead = 0;
    // read may deliver less than was asked for, so the loop goes on until the image is full. End
    // of file and a read error both leave it early, and the short count then reports either one.
    while (iRead < sizeof m_aImage) {
        const ssize_t iChunk = read(iFd, m_aImage + iRead, sizeof m_aImage - iRead);
        if (iChunk < 0 && errno == EINTR)
            continue;
        if (iChunk <= 0)
            break;
        iRead += size_t(iChunk);
    }
    close(iFd);
    m_iImageLength = iRead;
    if (iRead < sizeof m_aImage) {
        Error("Unable to read file header !");
        return false;
    }
    return true;
}

bool CZrmFileHeader::PerformCheck()
{
    // A path takes precedence, and the file is read again at each call; only without a path does
    // the image from the constructor count.
    if (!m_sPath.empty()) {
        if (!ReadHeader())
            return false;
    } else if (m_iImageLength < sizeof m_aImage) {
        Error("Unable to read file header !");
        return false;
    }
    const FLASH_FILE_HEADER cHeader = DecodeFlashFileHeader(m_aImage);
    // The magic is compared over the size of its field, as it need not be terminated there.
    if (memcmp(cHeader.magic, "fuhdr_01", sizeof cHeader.magic) != 0) {
        Error("Not a valid ZRM file !");
        return false;
    }
    // Set before the comparisons, so the mode is known even when the sensor does not match.
    m_bRamOnly = cHeader.mode == ZRM_MODE_RAM_ONLY;
    char szMessage[1024];
    if (!findMismatch(cHeader, szMessage))
        return true;
    Error(szMessage);
    return false;
}

// Returns true at the first flagged check that fails, with its message in szMessage, so the order
// of the tables decides which of several mismatches is reported. On false szMessage is left unset.
// snprintf cuts a message that is too long for the buffer.
bool CZrmFileHeader::findMismatch(const FLASH_FILE_HEADER& cHeader, char (&szMessage)[1024]) const
{
    const uint16_t iFlags = cHeader.checkFlags;
    for (const TextCheck& cCheck : s_cTextChecks) {
        const std::string sFile = fieldText(cHeader.*cCheck.pFile);
        const std::string sDevice = fieldText(m_cInfo.*cCheck.pDevice);
        if ((iFlags & cCheck.iFlag) && sFile != sDevice) {
            snprintf(szMessage, sizeof szMessage, cCheck.pszFormat, sDevice.c_str(), sFile.c_str());
            return true;
        }
    }
    for (const IdCheck& cCheck : s_cIdChecks) {
        const uint32_t iDevice = m_cInfo.*cCheck.pDevice;
        const uint16_t iFile = cHeader.*cCheck.pFile;
        // The comparison uses all 32 bits of the device's id, so an id above 0xFFFF matches no
        // header, although the message shows only its low 16 bits.
        if ((iFlags & cCheck.iFlag) && iDevice != iFile) {
            snprintf(szMessage, sizeof szMessage, cCheck.pszFormat, unsigned(iDevice & 0xFFFFu), unsigned(iFile));
            return true;
        }
    }
    for (const LimitCheck& cCheck : s_cLimitChecks) {
        const std::string sFile = fieldText(cHeader.*cCheck.pFile);
        const std::string sDevice = fieldText(m_cInfo.*cCheck.pDevice);
        // Positive when the file's bound sorts after the device's value. With a lowest bound of
        // "0100" and a device at "0099" the order is positive and the check fails; as a highest
        // bound the same texts pass. An empty device text sorts before every bound that is not
        // empty.
        const int iOrder = sFile.compare(sDevice);
        if ((iFlags & cCheck.iFlag) && (cCheck.bLowest ? iOrder > 0 : iOrder < 0)) {
            snprintf(szMessage, sizeof szMessage, cCheck.pszFormat, sFile.c_str(), sDevice.c_str());
            return true;
        }
    }
    // Every permission bit of the file must also be set in the device: file 0x5 and device 0x4
    // leave 0x1, which refuses.
    if ((iFlags & ZRM_CHECK_PERMISSION_MASK) && (cHeader.permissionMask & ~m_cInfo.permissionMask)) {
        snprintf(szMessage, sizeof szMessage,
                 "Bitmaskpermission rejected (permission bitmask) !\nFile   BM: %08X\nDevice BM: %08X",
                 unsigned(cHeader.permissionMask), unsigned(m_cInfo.permissionMask));
        return true;
    }
    // Here the roles are swapped, as every refuse bit of the device must also be set in the file:
    // device 0x6 and file 0x2 leave 0x4, which refuses.
    if ((iFlags & ZRM_CHECK_REFUSE_MASK) && (m_cInfo.refuseMask & ~cHeader.refuseMask)) {
        snprintf(szMessage, sizeof szMessage,
                 "Bitmaskpermission rejected (refuse bitmask) !\nFile   BM: %08X\nDevice BM: %08X",
                 unsigned(cHeader.refuseMask), unsigned(m_cInfo.refuseMask));
        return true;
    }
    return false;
}

// Messages are appended, one after the other, so repeated checks add to the same text. The result
// is the length of the whole text so far.
size_t CZrmFileHeader::Error(const char* pszText)
{
    m_sErrorText += pszText;
    m_sErrorText += '\n';
    return m_sErrorText.size();
}

uint32_t CZrmFileHeader::Hex(const char* pszText, size_t iLength)
{
    uint32_t iValue = 0;
    if (iLength == 0 || !pszText)
        return iValue;
    // Each digit moves the value up by four bits: "1Fz" gives 1, then 0x1F, and ends at the z.
    for (int iDigit = hexDigit(*pszText); iDigit >= 0; iDigit = hexDigit(*++pszText))
        iValue = iValue << 4 | uint32_t(iDigit);
    return iValue;
}
