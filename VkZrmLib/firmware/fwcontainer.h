#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The ZIP container of several firmware files (the payload of a file whose header
// has the container mode), unpacked with minizip.
enum : size_t { FW_MAX_INSTALL_FILES = 50, FW_MAX_ENTRY_NAME = 1023 };
// Far above any real firmware: an entry, and all entries together, unpacked.
enum : unsigned long long { FW_MAX_ENTRY_BYTES = 64ULL << 20, FW_MAX_CONTAINER_BYTES = 256ULL << 20 };

// The entry name as a path relative to the folder it is extracted to: a leading
// drive letter, leading slashes and everything up to the last ".." component are
// dropped. Empty when nothing remains.
std::string ReduceEntryName(const std::string& sName);

// Extracts every entry of the archive at sArchive, in archive order, below the
// existing folder sFolder and appends the path of each extracted file to cFiles.
// Folders on the way get mode 0755, a folder entry creates only the folder, a file
// gets the entry's modification time and a link entry is written as a plain file;
// nothing is written outside sFolder and no file is written twice or over one that
// was there. Every entry is checked before anything is written: a name of more than
// FW_MAX_ENTRY_NAME bytes, with a NUL byte or that leaves no file name, and two
// entries that go to the same place (or a file where another needs a folder) refuse
// the archive. The extraction succeeds as a whole or not at all: when the archive or
// its list cannot be read, holds more than FW_MAX_INSTALL_FILES entries or more
// bytes than the bounds allow, an entry is refused, or does not inflate, fails its
// CRC-32, ends short or cannot be written whole, the answer is false, what was
// extracted is removed again, cFiles is left as it was and sError names the entry
// and the reason. Zip64 entries are read within the same bounds.
bool ExtractContainer(const std::string& sArchive, const std::string& sFolder, std::vector<std::string>& cFiles,
                      std::string& sError);
// The same for an archive of iSize bytes in memory at pData.
bool ExtractContainer(const unsigned char* pData, size_t iSize, const std::string& sFolder,
                      std::vector<std::string>& cFiles, std::string& sError);
