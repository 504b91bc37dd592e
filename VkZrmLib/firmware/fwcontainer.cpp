#include "fwcontainer.h"

#include "fwworkfolder.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

std::string ReduceEntryName(const std::string& sName)
{
    size_t iStart = 0;
    if (sName.size() >= 2 && std::isalpha(static_cast<unsigned char>(sName[0])) && sName[1] == ':')
        iStart = 2;
    // The part after the last ".." component.
    size_t iComponent = iStart;
    while (iComponent <= sName.size()) {
        size_t iEnd = sName.find_first_of("/\\", iComponent);
        if (iEnd == std::string::npos)
            iEnd = sName.size();
        if (sName.compare(iComponent, iEnd - iComponent, "..") == 0)
            iStart = iEnd;
        iComponent = iEnd + 1;
    }
    while (iStart < sName.size() && (sName[iStart] == '/' || sName[iStart] == '\\'))
        ++iStart;
    return sName.substr(iStart);
}

namespace {

// What one extraction has made so far, removed again when it fails.
struct CExtracted
{
    std::vector<std::string> cFolders; // in the order they were made
    std::vector<std::string> cFiles;

    void remove() const
    {
        for (const std::string& sFile : cFiles)
            unlink(sFile.c_str());
        for (auto it = cFolders.rbegin(); it != cFolders.rend(); ++it)
            rmdir(it->c_str());
    }
};

// One entry of the archive as the checks before the extraction found it.
struct CEntry
{
    size_t iNumber = 0;    // from 1, in archive order
    std::string sName;     // as the archive holds it
    std::string sRelative; // below the folder, parts joined by '/'; empty for nowhere
    bool bFolder = false;
    uint64_t iSize = 0;
    uint32_t iCrc = 0;
    tm_unz cDate = {};
};

std::string entryText(const CEntry& cEntry)
{
    return "entry \"" + cEntry.sName + "\" ";
}

// Creates every folder of sRelative below sFolder up to the last separator, mode 0755.
bool makeFolders(const std::string& sFolder, const std::string& sRelative, CExtracted& cMade)
{
    for (size_t iEnd = sRelative.find('/'); iEnd != std::string::npos; iEnd = sRelative.find('/', iEnd + 1)) {
        const std::string sPath = sFolder + "/" + sRelative.substr(0, iEnd);
        struct stat cStat;
        if (mkdir(sPath.c_str(), 0755) == 0)
            cMade.cFolders.push_back(sPath);
        else if (errno != EEXIST || lstat(sPath.c_str(), &cStat) != 0 || !S_ISDIR(cStat.st_mode))
            return false;
    }
    return true;
}

time_t entryTime(const tm_unz& cDate)
{
    struct tm cTime = {};
    cTime.tm_sec = int(cDate.tm_sec);
    cTime.tm_min = int(cDate.tm_min);
    cTime.tm_hour = int(cDate.tm_hour);
    cTime.tm_mday = int(cDate.tm_mday);
    cTime.tm_mon = int(cDate.tm_mon);
    cTime.tm_year = int(cDate.tm_year) - 1900;
    cTime.tm_isdst = -1;
    return mktime(&cTime);
}

std::string systemError(const char* pszWhat)
{
    return std::string(pszWhat) + " (" + std::strerror(errno ? errno : EIO) + ")";
}

// Writes the current entry to sPath, a new file that is neither a link nor one
// written before, noted in cMade, and checks that it inflated whole, to its recorded
// size and CRC-32. Empty when it did, else why not.
std::string writeEntry(unzFile pZip, const std::string& sPath, const CEntry& cEntry, CExtracted& cMade)
{
    if (unzOpenCurrentFile(pZip) != UNZ_OK)
        return "cannot be opened for reading";
    const int iFd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iFd < 0) {
        const std::string sReason = systemError("cannot be created");
        unzCloseCurrentFile(pZip);
        return sReason;
    }
    cMade.cFiles.push_back(sPath);
    std::string sReason;
    char aBuffer[8192];
    uint64_t iTotal = 0;
    uLong iCrc = crc32(0L, Z_NULL, 0);
    int iRead;
    while ((iRead = unzReadCurrentFile(pZip, aBuffer, sizeof(aBuffer))) > 0) {
        iTotal += uint64_t(iRead);
        // The size recorded is all that is taken, whatever the reader would go on with.
        if (iTotal > cEntry.iSize) {
            sReason = "holds more than its " + std::to_string(cEntry.iSize) + " bytes";
            break;
        }
        iCrc = crc32(iCrc, reinterpret_cast<const Bytef*>(aBuffer), uInt(iRead));
        errno = 0;
        if (!WriteWhole(iFd, aBuffer, size_t(iRead))) {
            sReason = systemError("cannot be written whole");
            break;
        }
    }
    if (sReason.empty() && iRead < 0)
        sReason = "does not inflate (error " + std::to_string(iRead) + ")";
    if (sReason.empty() && iTotal != cEntry.iSize)
        sReason = "ends after " + std::to_string(iTotal) + " of its " + std::to_string(cEntry.iSize) + " bytes";
    const timespec aTimes[2] = {{entryTime(cEntry.cDate), 0}, {entryTime(cEntry.cDate), 0}};
    futimens(iFd, aTimes);
    errno = 0;
    if (close(iFd) != 0 && sReason.empty())
        sReason = systemError("cannot be written whole");
    // minizip compares the CRC-32 only where it knows the size; the own sum always.
    const int iClosed = unzCloseCurrentFile(pZip);
    if (sReason.empty() && (iClosed == UNZ_CRCERROR || uint32_t(iCrc) != cEntry.iCrc))
        sReason = "fails its CRC-32 check";
    else if (sReason.empty() && iClosed != UNZ_OK)
        sReason = "cannot be read to its end (error " + std::to_string(iClosed) + ")";
    return sReason;
}

// An archive in memory as minizip's file: read and seek only.
struct CMemoryArchive
{
    const unsigned char* pData;
    size_t iSize;
    size_t iPos;
};

voidpf ZCALLBACK openMemory(voidpf pOpaque, const void*, int)
{
    static_cast<CMemoryArchive*>(pOpaque)->iPos = 0;
    return pOpaque;
}

uLong ZCALLBACK readMemory(voidpf, voidpf pStream, void* pBuffer, uLong iWanted)
{
    CMemoryArchive& cArchive = *static_cast<CMemoryArchive*>(pStream);
    const size_t iCount = std::min<size_t>(iWanted, cArchive.iSize - cArchive.iPos);
    if (iCount)
        std::memcpy(pBuffer, cArchive.pData + cArchive.iPos, iCount);
    cArchive.iPos += iCount;
    return uLong(iCount);
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf pStream)
{
    return static_cast<CMemoryArchive*>(pStream)->iPos;
}

long ZCALLBACK seekMemory(voidpf, voidpf pStream, ZPOS64_T lOffset, int iOrigin)
{
    CMemoryArchive& cArchive = *static_cast<CMemoryArchive*>(pStream);
    if (iOrigin == ZLIB_FILEFUNC_SEEK_SET) {
        if (lOffset > cArchive.iSize)
            return -1;
        cArchive.iPos = size_t(lOffset);
        return 0;
    }
    ZPOS64_T lBase = 0;
    if (iOrigin == ZLIB_FILEFUNC_SEEK_CUR)
        lBase = cArchive.iPos;
    else if (iOrigin == ZLIB_FILEFUNC_SEEK_END)
        lBase = cArchive.iSize;
    else
        return -1;
    // A step back comes as its two's complement, as fseeko takes it (minizip steps
    // back over the extra field of an entry whose extra field it was asked for).
    const int64_t lStep = static_cast<int64_t>(lOffset);
    if (lStep < -static_cast<int64_t>(lBase) || lStep > static_cast<int64_t>(cArchive.iSize - lBase))
        return -1;
    cArchive.iPos = size_t(static_cast<int64_t>(lBase) + lStep);
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK errorOfMemory(voidpf, voidpf)
{
    return 0;
}

constexpr uint32_t ZIP64_MARK = 0xFFFFFFFFu;

uint64_t littleEndian(const unsigned char* pBytes, int iCount)
{
    uint64_t iValue = 0;
    for (int i = iCount - 1; i >= 0; --i)
        iValue = iValue << 8 | pBytes[i];
    return iValue;
}

// Replaces the sizes that a Zip64 entry records as 0xFFFFFFFF by those of its Zip64
// extra field (minizip 1.1 does not on 64-bit systems). False when the field lacks one.
bool applyZip64Sizes(const std::vector<unsigned char>& cExtra, unz_file_info64& cInfo)
{
    const bool bSize = cInfo.uncompressed_size == ZIP64_MARK;
    const bool bCompressed = cInfo.compressed_size == ZIP64_MARK;
    if (!bSize && !bCompressed)
        return true;
    for (size_t iPos = 0; iPos + 4 <= cExtra.size();) {
        const uint64_t iId = littleEndian(&cExtra[iPos], 2);
        const size_t iLength = size_t(littleEndian(&cExtra[iPos + 2], 2));
        const size_t iData = iPos + 4;
        if (iData + iLength > cExtra.size())
            return false;
        if (iId == 0x0001) {
            // The sizes that are marked, in this order, eight bytes each.
            const size_t iNeeded = (bSize ? 8 : 0) + (bCompressed ? 8 : 0);
            if (iLength < iNeeded)
                return false;
            if (bSize)
                cInfo.uncompressed_size = littleEndian(&cExtra[iData], 8);
            if (bCompressed)
                cInfo.compressed_size = littleEndian(&cExtra[iData + (bSize ? 8 : 0)], 8);
            return true;
        }
        iPos = iData + iLength;
    }
    return false;
}

// The entry name as parts below the folder joined by '/': reduced, with backslashes
// as separators and without empty or "." parts. Empty when nothing remains, or when
// a part is longer than a file name may be (sReason then says so).
std::string relativePath(const std::string& sName, bool& bFolder, std::string& sReason)
{
    std::string sReduced = ReduceEntryName(sName);
    std::replace(sReduced.begin(), sReduced.end(), '\\', '/');
    bFolder = !sReduced.empty() && sReduced.back() == '/';
    std::string sRelative;
    size_t iStart = 0;
    while (iStart <= sReduced.size()) {
        size_t iEnd = sReduced.find('/', iStart);
        if (iEnd == std::string::npos)
            iEnd = sReduced.size();
        const std::string sPart = sReduced.substr(iStart, iEnd - iStart);
        if (sPart.size() > NAME_MAX) {
            sReason = "has a part of " + std::to_string(sPart.size()) + " bytes in its name, more than "
                      + std::to_string(NAME_MAX);
            return std::string();
        }
        if (!sPart.empty() && sPart != ".")
            sRelative += (sRelative.empty() ? "" : "/") + sPart;
        iStart = iEnd + 1;
    }
    return sRelative;
}

// Reads the record of the current entry into cEntry. Empty when it can be
// extracted, else why not.
std::string readEntry(unzFile pZip, CEntry& cEntry)
{
    const std::string sEntry = "entry #" + std::to_string(cEntry.iNumber) + " ";
    unz_file_info64 cInfo;
    // The name's length first, so that no name is cut or read past its end.
    if (unzGetCurrentFileInfo64(pZip, &cInfo, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return sEntry + "has a record that cannot be read";
    if (cInfo.size_filename > FW_MAX_ENTRY_NAME)
        return sEntry + "has a name of " + std::to_string(cInfo.size_filename) + " bytes, more than "
               + std::to_string(FW_MAX_ENTRY_NAME);
    std::vector<char> cName(cInfo.size_filename + 1, '\0');
    std::vector<unsigned char> cExtra(cInfo.size_file_extra);
    if (unzGetCurrentFileInfo64(pZip, &cInfo, cName.data(), uLong(cName.size()), cExtra.data(), uLong(cExtra.size()),
                                nullptr, 0)
        != UNZ_OK)
        return sEntry + "has a record that cannot be read";
    if (strnlen(cName.data(), cName.size()) != cInfo.size_filename)
        return sEntry + "has a NUL byte in its name";
    cEntry.sName.assign(cName.data(), cInfo.size_filename);
    if (!applyZip64Sizes(cExtra, cInfo))
        return entryText(cEntry) + "has no Zip64 sizes for the sizes it marks";
    cEntry.iSize = cInfo.uncompressed_size;
    cEntry.iCrc = uint32_t(cInfo.crc);
    cEntry.cDate = cInfo.tmu_date;
    std::string sReason;
    cEntry.sRelative = relativePath(cEntry.sName, cEntry.bFolder, sReason);
    if (!sReason.empty())
        return entryText(cEntry) + sReason;
    // A folder's bytes would never be flashed.
    if (cEntry.bFolder && cEntry.iSize > 0)
        return entryText(cEntry) + "names a folder but holds " + std::to_string(cEntry.iSize) + " bytes";
    // A folder entry that leads nowhere is left out; a file must have a place to go.
    if (cEntry.sRelative.empty() && !cEntry.bFolder)
        return entryText(cEntry) + "has no name left inside the folder";
    return std::string();
}

// Where the entries go: every path once, and no file where another entry needs a
// folder. Empty when cEntry fits in with those before it, else why not.
class CEntryPlaces
{
public:
    std::string add(const CEntry& cEntry)
    {
        if (cEntry.sRelative.empty())
            return std::string();
        const auto itSame = m_cPlaces.find(cEntry.sRelative);
        if (itSame != m_cPlaces.end() && (itSame->second.bExplicit || !cEntry.bFolder))
            return entryText(cEntry) + "goes to \"" + cEntry.sRelative + "\" like "
                   + (itSame->second.bExplicit ? "" : "a folder of ") + "entry \"" + itSame->second.sName + "\"";
        for (size_t iEnd = cEntry.sRelative.find('/'); iEnd != std::string::npos;
             iEnd = cEntry.sRelative.find('/', iEnd + 1)) {
            const std::string sFolder = cEntry.sRelative.substr(0, iEnd);
            const auto it = m_cPlaces.find(sFolder);
            if (it != m_cPlaces.end() && !it->second.bFolder)
                return entryText(cEntry) + "goes below \"" + sFolder + "\", the file of entry \"" + it->second.sName
                       + "\"";
            if (it == m_cPlaces.end())
                m_cPlaces.emplace(sFolder, CPlace{cEntry.sName, true, false});
        }
        m_cPlaces[cEntry.sRelative] = CPlace{cEntry.sName, cEntry.bFolder, true};
        return std::string();
    }

private:
    struct CPlace
    {
        std::string sName; // of the entry that first needed the place
        bool bFolder;
        bool bExplicit; // an entry of its own, not only a folder on the way
    };
    std::map<std::string, CPlace> m_cPlaces;
};

// True when another record of the list follows the current entry, the last of the
// iCount entries that the end record counts (minizip stops at that count).
bool recordFollows(unzFile pZip, size_t iCount)
{
    unz_file_info64 cInfo;
    if (unzGetCurrentFileInfo64(pZip, &cInfo, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    constexpr ZPOS64_T lRecordBytes = 46; // of a record before its name, extra field and comment
    unz64_file_pos cNext;
    cNext.pos_in_zip_directory =
        unzGetOffset64(pZip) + lRecordBytes + cInfo.size_filename + cInfo.size_file_extra + cInfo.size_file_comment;
    cNext.num_of_file = iCount;
    return unzGoToFilePos64(pZip, &cNext) == UNZ_OK;
}

// Reads and checks every entry before anything is written: their number, names,
// places and recorded sizes against the bounds. Empty when they hold, else why not.
std::string readEntries(unzFile pZip, std::vector<CEntry>& cEntries)
{
    unz_global_info64 cGlobal;
    if (unzGetGlobalInfo64(pZip, &cGlobal) != UNZ_OK)
        return "its list of entries cannot be read";
    if (cGlobal.number_entry > FW_MAX_INSTALL_FILES)
        return "it holds " + std::to_string(cGlobal.number_entry) + " entries, more than "
               + std::to_string(FW_MAX_INSTALL_FILES);
    CEntryPlaces cPlaces;
    uint64_t iTotal = 0;
    int iResult = unzGoToFirstFile(pZip);
    for (; iResult == UNZ_OK; iResult = unzGoToNextFile(pZip)) {
        CEntry cEntry;
        cEntry.iNumber = cEntries.size() + 1;
        std::string sReason = readEntry(pZip, cEntry);
        if (sReason.empty())
            sReason = cPlaces.add(cEntry);
        if (!sReason.empty())
            return sReason;
        if (cEntry.iSize > FW_MAX_ENTRY_BYTES)
            return entryText(cEntry) + "holds " + std::to_string(cEntry.iSize) + " bytes, more than "
                   + std::to_string(FW_MAX_ENTRY_BYTES);
        iTotal += cEntry.iSize;
        if (iTotal > FW_MAX_CONTAINER_BYTES)
            return entryText(cEntry) + "brings the entries to " + std::to_string(iTotal) + " bytes, more than "
                   + std::to_string(FW_MAX_CONTAINER_BYTES);
        cEntries.push_back(std::move(cEntry));
    }
    if (iResult != UNZ_END_OF_LIST_OF_FILE)
        return "its list of entries cannot be read after " + std::to_string(cEntries.size()) + " entries";
    if (!cEntries.empty() && recordFollows(pZip, cEntries.size()))
        return "its list holds more entries than the " + std::to_string(cEntries.size()) + " its end record counts";
    return std::string();
}

// Extracts the entries of the open archive; empty when all were extracted, else
// why not.
std::string extractEntries(unzFile pZip, const std::string& sFolder, CExtracted& cMade)
{
    std::vector<CEntry> cEntries;
    const std::string sChecked = readEntries(pZip, cEntries);
    if (!sChecked.empty())
        return sChecked;
    int iResult = unzGoToFirstFile(pZip);
    for (const CEntry& cEntry : cEntries) {
        if (iResult != UNZ_OK)
            return entryText(cEntry) + "cannot be found again (error " + std::to_string(iResult) + ")";
        if (!cEntry.sRelative.empty()) {
            if (!makeFolders(sFolder, cEntry.bFolder ? cEntry.sRelative + "/" : cEntry.sRelative, cMade))
                return entryText(cEntry) + systemError("has no folder to go to");
            if (!cEntry.bFolder) {
                const std::string sReason = writeEntry(pZip, sFolder + "/" + cEntry.sRelative, cEntry, cMade);
                if (!sReason.empty())
                    return entryText(cEntry) + sReason;
            }
        }
        iResult = unzGoToNextFile(pZip);
    }
    return std::string();
}

// Extracts the entries of the open archive and closes it.
bool extractOpened(unzFile pZip, const std::string& sFolder, std::vector<std::string>& cFiles, std::string& sError)
{
    sError.clear();
    if (!pZip) {
        sError = "it is no ZIP archive, or one cut short";
        return false;
    }
    CExtracted cMade;
    try {
        sError = extractEntries(pZip, sFolder, cMade);
    } catch (const std::bad_alloc&) {
        sError = "it cannot be held in memory";
    }
    unzClose(pZip);
    if (!sError.empty()) {
        cMade.remove();
        return false;
    }
    cFiles.insert(cFiles.end(), cMade.cFiles.begin(), cMade.cFiles.end());
    return true;
}

} // namespace

bool ExtractContainer(const std::string& sArchive, const std::string& sFolder, std::vector<std::string>& cFiles,
                      std::string& sError)
{
    return extractOpened(unzOpen64(sArchive.c_str()), sFolder, cFiles, sError);
}

bool ExtractContainer(const unsigned char* pData, size_t iSize, const std::string& sFolder,
                      std::vector<std::string>& cFiles, std::string& sError)
{
    CMemoryArchive cArchive{ pData, iSize, 0 };
    zlib_filefunc64_def cFunctions = {};
    cFunctions.zopen64_file = openMemory;
    cFunctions.zread_file = readMemory;
    cFunctions.zwrite_file = writeMemory;
    cFunctions.ztell64_file = tellMemory;
    cFunctions.zseek64_file = seekMemory;
    cFunctions.zclose_file = closeMemory;
    cFunctions.zerror_file = errorOfMemory;
    cFunctions.opaque = &cArchive;
    return extractOpened(unzOpen2_64("memory", &cFunctions), sFolder, cFiles, sError);
}
