#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file an update reads: a firmware file, a container and its archive.
enum : size_t { FW_MAX_FILE_BYTES = size_t(256) << 20 };

// Opens sPath for reading without waiting: a FIFO, a device or a folder is refused
// before anything is read, as is a file of more than iMaxBytes. The descriptor, or
// -1 with the reason in sReason ("does not exist" when there is no such file).
int OpenRegularFile(const std::string& sPath, size_t iMaxBytes, std::string& sReason);

enum class EFileRead { Read, Missing, Refused };
// Reads the whole regular file at sPath, at most iMaxBytes, into cData. Missing when
// there is no such file; Refused, with the reason in sReason, when it is no regular
// file, is larger than the bound, cannot be read or not be held in memory.
EFileRead ReadRegularFile(const std::string& sPath, size_t iMaxBytes, std::vector<uint8_t>& cData,
                          std::string& sReason);
