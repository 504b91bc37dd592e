#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The header at the start of a legacy sensor's firmware file: 236 bytes,
// little-endian, naming the sensors that the file is meant for.
enum : size_t {
    ZRM_FILE_HEADER_SIZE = 236,
    ZRM_HEADER_TEXT_LENGTH = 60,  // manufacturer and product strings
    ZRM_HEADER_LIMIT_LENGTH = 10, // serial numbers and hardware versions, variants, subvariants
};

// Mode byte of the header.
enum : uint8_t {
    ZRM_MODE_RAM_ONLY = 2,   // test in RAM only
    ZRM_MODE_CONTAINER = 13, // the payload is a ZIP container of several firmware files
};

// Check flags of the header; each set bit enables one check.
enum : uint16_t {
    ZRM_CHECK_VENDOR_ID = 0x0001,
    ZRM_CHECK_PRODUCT_ID = 0x0002,
    ZRM_CHECK_MANUFACTURER = 0x0004,
    ZRM_CHECK_PRODUCT = 0x0008,
    ZRM_CHECK_SERIAL_LOW = 0x0010,
    ZRM_CHECK_SERIAL_HIGH = 0x0020,
    ZRM_CHECK_HW_VERSION_LOW = 0x0040,
    ZRM_CHECK_HW_VERSION_HIGH = 0x0080,
    ZRM_CHECK_HW_VARIANT_LOW = 0x0100,
    ZRM_CHECK_HW_VARIANT_HIGH = 0x0200,
    ZRM_CHECK_HW_SUBVARIANT_LOW = 0x0400,
    ZRM_CHECK_HW_SUBVARIANT_HIGH = 0x0800,
    ZRM_CHECK_PERMISSION_MASK = 0x1000,
    ZRM_CHECK_REFUSE_MASK = 0x2000,
};

// The decoded header, fields in file order. Texts are not terminated when they
// fill their field.
struct FLASH_FILE_HEADER
{
    char magic[8];                // "fuhdr_01"
    uint16_t payloadOffset;       // where the data to download starts in the file
    uint16_t checkFlags;
    uint16_t downloadParameter[4]; // sent to the sensor as parameters 0x30 to 0x33
    uint16_t vendorId;
    uint16_t productId;
    char manufacturer[ZRM_HEADER_TEXT_LENGTH];
    char product[ZRM_HEADER_TEXT_LENGTH];
    char serialLow[ZRM_HEADER_LIMIT_LENGTH];
    char serialHigh[ZRM_HEADER_LIMIT_LENGTH];
    char hwVersionLow[ZRM_HEADER_LIMIT_LENGTH];
    char hwVersionHigh[ZRM_HEADER_LIMIT_LENGTH];
    char hwVariantLow[ZRM_HEADER_LIMIT_LENGTH];
    char hwVariantHigh[ZRM_HEADER_LIMIT_LENGTH];
    char hwSubvariantLow[ZRM_HEADER_LIMIT_LENGTH];
    char hwSubvariantHigh[ZRM_HEADER_LIMIT_LENGTH];
    uint32_t permissionMask;
    uint32_t refuseMask;
    uint8_t mode;
};

// Decodes the ZRM_FILE_HEADER_SIZE bytes at pImage.
FLASH_FILE_HEADER DecodeFlashFileHeader(const uint8_t* pImage);

// What a sensor reports about itself, to be compared with a header. Texts are not
// terminated when they fill their field.
struct CHECK_DEVICE_INFO
{
    uint32_t permissionMask; // first bit mask
    uint32_t refuseMask;     // second bit mask
    uint32_t vendorId;
    uint32_t productId;
    char manufacturer[ZRM_HEADER_TEXT_LENGTH];
    char product[ZRM_HEADER_TEXT_LENGTH];
    char serialNumber[ZRM_HEADER_LIMIT_LENGTH];
    char hwVersion[ZRM_HEADER_LIMIT_LENGTH];
    char hwVariant[ZRM_HEADER_LIMIT_LENGTH];
    char hwSubvariant[ZRM_HEADER_LIMIT_LENGTH];
};

// Reads a firmware file's header and tells whether the file fits a sensor. Every
// failing check adds one line to the collected error text, which grows until the
// object is destroyed.
class CZrmFileHeader
{
public:
    // The header is read from the file at pszPath (no file when null or empty).
    CZrmFileHeader(const char* pszPath, const CHECK_DEVICE_INFO* pInfo);
    // The header is the image of iLength bytes at pHeader; an image shorter than
    // a header fails the check.
    CZrmFileHeader(const CHECK_DEVICE_INFO* pInfo, const void* pHeader, size_t iLength);
    virtual ~CZrmFileHeader() = default;

    // Keeps a copy of pInfo, or an all-zero one when null.
    void StoreDeviceInfo(const CHECK_DEVICE_INFO* pInfo);
    // False without a file or when it cannot be opened (no text is added), and
    // when it is shorter than a header.
    bool ReadHeader();
    // True when the file fits the sensor: the magic is right and every check that
    // the header enables passes. Only the first failing check is reported.
    bool PerformCheck();

    const std::string& GetErrorText() const { return m_sErrorText; }
    // Set by PerformCheck: the header asks for a test in RAM only.
    bool TestInRamOnly() const { return m_bRamOnly; }
    // Appends pszText and a line feed to the collected text; the new length.
    size_t Error(const char* pszText);

    // 0 when iLength is 0; otherwise the value of the hexadecimal digits at the
    // start of the terminated text pszText, read up to the first other character
    // whatever iLength says.
    static uint32_t Hex(const char* pszText, size_t iLength);

private:
    // Formats the message of the first enabled check that fails into szMessage.
    bool findMismatch(const FLASH_FILE_HEADER& cHeader, char (&szMessage)[1024]) const;

    uint8_t m_aImage[ZRM_FILE_HEADER_SIZE] = {};
    size_t m_iImageLength = ZRM_FILE_HEADER_SIZE;
    std::string m_sErrorText;
    std::string m_sPath;
    bool m_bRamOnly = false;
    CHECK_DEVICE_INFO m_cInfo = {};
};
