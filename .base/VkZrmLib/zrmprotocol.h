#pragma once

#include <cstdint>

namespace zrmlib {

// Vendor control requests of the legacy sensors.
enum : uint8_t {
    ZRM_REQ_BOOT_LOADER_REPLY = 1, // out, with the 128 bytes a boot loader reported
    ZRM_REQ_INFO = 6,              // in, with an index below
    ZRM_REQ_CLEAR = 8,
    ZRM_REQ_SESSION_OPEN = 9,
    ZRM_REQ_SESSION_CLOSE = 10,
    ZRM_REQ_SENSOR_SWITCH = 11,
};

// Indices of the information request.
enum : uint16_t {
    ZRM_INFO_FIRMWARE = 5, // 128 bytes; "Boot " while the boot loader runs
    ZRM_INFO_READY = 6,    // one byte, 1 when ready
};

// Size of the firmware information; a boot loader's begins with this text.
constexpr uint16_t ZRM_FIRMWARE_INFO_SIZE = 128;
constexpr char ZRM_BOOT_LOADER_MARK[] = "Boot ";
// Time-out of the control requests that test a new sensor.
constexpr uint32_t ZRM_PROBE_TIMEOUT_MS = 5000;

// Sensors above this product id need the readiness test and the session requests.
constexpr uint16_t ZRM_LAST_PLAIN_PRODUCT_ID = 225;

} // namespace zrmlib
