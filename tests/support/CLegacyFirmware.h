#pragma once

#include "VkZrmLib.h"

#include <QByteArray>

#include <cstring>

// Firmware files for legacy sensors on the simulated bus and what the
// library's updater says at the end of an update that went well.
namespace LegacyFirmware {

inline const char* const s_pszUnplugText =
    "Firmware-Update done.  You should unplug the Sensor from the USB and\n"
    "connect it temporary to a DIFFERENT USB-port (due to a possible Kernel\n"
    "USB-driver flaw!).  If no other port is available, please reboot...\n";

// A file whose header asks for no checks, with a payload of a pattern.
inline QByteArray file(int iPayload)
{
    QByteArray cFile(236, '\0');
    memcpy(cFile.data(), "fuhdr_01", 8);
    cFile[8] = char(236); // payload offset, little-endian
    for (int i = 0; i < iPayload; ++i)
        cFile.append(char(i * 5));
    return cFile;
}

// Whether the library still holds an update open: the start of a file that does
// not exist is then refused as one update too many (0xC000001D), not for the file.
inline bool updateOpen()
{
    ZrmUpdateHandle pHandle = nullptr;
    const long lAnswer = ZrmUpdateOpen("*", "/nonexistent/none.zrm", &pHandle);
    if (pHandle)
        ZrmUpdateClose(&pHandle);
    return lAnswer == 0xC000001DL;
}

} // namespace LegacyFirmware
