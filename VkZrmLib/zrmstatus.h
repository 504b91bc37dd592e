#pragma once

#include <cstdint>

namespace zrmlib {

// Status codes of the library: 0 success, 0xC00000xx library errors and
// 0xD0000000 plus the sensor's own 8-bit code; all held in a long without sign.
constexpr long ZRM_SUCCESS = 0;
constexpr long ZRM_ERR_NOT_INITIALIZED = 0xC0000001L;
constexpr long ZRM_ERR_INVALID_RESOURCE = 0xC0000002L;
constexpr long ZRM_ERR_TIMEOUT = 0xC0000004L;
constexpr long ZRM_ERR_DISCONNECTED = 0xC0000005L;
constexpr long ZRM_ERR_INVALID_SESSION = 0xC0000006L;
constexpr long ZRM_ERR_INVALID_INDEX = 0xC0000008L;
constexpr long ZRM_ERR_DATA_QUEUE_EMPTY = 0xC000000AL;
constexpr long ZRM_ERR_STRING_QUEUE_EMPTY = 0xC000000BL;
constexpr long ZRM_ERR_FLOAT_QUEUE_EMPTY = 0xC000000CL;
constexpr long ZRM_ERR_LONG_QUEUE_EMPTY = 0xC000000DL;
constexpr long ZRM_ERR_BITFIELD_QUEUE_EMPTY = 0xC000000EL;
constexpr long ZRM_ERR_BINARY_QUEUE_EMPTY = 0xC000000FL;
constexpr long ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY = 0xC0000010L;
constexpr long ZRM_ERR_PARAMETER1 = 0xC0000011L;
constexpr long ZRM_ERR_PARAMETER2 = 0xC0000012L;
constexpr long ZRM_ERR_PARAMETER3 = 0xC0000013L;
constexpr long ZRM_ERR_PARAMETER4 = 0xC0000014L;
constexpr long ZRM_ERR_INCOMPLETE_READ = 0xC0000017L;
constexpr long ZRM_ERR_UNKNOWN_TRIGGER_STATE = 0xC0000018L;
constexpr long ZRM_ERR_INVALID_SENSOR_TYPE = 0xC000001AL;
constexpr long ZRM_ERR_DATA_ORDER = 0xC000001BL;
constexpr long ZRM_ERR_UNKNOWN_ATTRIBUTE = 0xC000001CL;
constexpr long ZRM_ERR_ONE_SENSOR = 0xC000001DL; // one firmware update at a time
constexpr long ZRM_ERR_INVALID_FILE = 0xC0000021L;
constexpr long ZRM_ERR_IN_USE = 0xC0000022L; // another application has the sensor open
constexpr long ZRM_ERR_RESULT_OVERRUN = 0xC0000023L; // the sensor sent more results than the library keeps
constexpr long ZRM_ERR_SENSOR = 0xD0000000L;
constexpr long ZRM_ERR_SHORT_TRANSFER = 0xD000000EL;
constexpr long ZRM_ERR_OUT_OF_MEMORY = 0xD0000085L;

// What a failed ZrmOpenDriver returns: the invalid-resource code widened with sign.
constexpr long ZRM_OPEN_DRIVER_FAILED = long(int32_t(0xC0000002u));

// Attributes that a session keeps or forwards to its sensor.
enum : unsigned long {
    ZRM_ATTR_SESSION_VALUE = 0x3FFF0007UL,
    ZRM_ATTR_SESSION_VALUE_ALIAS = 0x3FFF0008UL,
    ZRM_ATTR_SENSOR_SWITCH = 0x3FFF0020UL,
};

} // namespace zrmlib
