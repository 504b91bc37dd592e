#pragma once

namespace zrmlib {

class UsbDescriptor;

// The two tests a newly found sensor interface passes before it is listed, both
// vendor requests on its default pipe.

// Whether the sensor runs its firmware. Sensors above the plain product ids always
// do. A boot loader answers the firmware request with "Boot ..."; it is then sent
// its answer back and is not listed.
bool isFirmwareLoaded(const UsbDescriptor& cDescriptor);
// Whether the sensor can be used now; sensors of the plain product ids always can.
bool isDeviceReady(const UsbDescriptor& cDescriptor);

} // namespace zrmlib
