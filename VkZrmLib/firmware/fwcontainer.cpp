#include "fwcontainer.h"

#include "fwworkfolder.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

// Writes the current entry to sPath, never through a link, and checks that it
// inflated whole, to its recorded size and CRC-32. Empty when it did, else why not.
std::string writeEntry(unzFile pZip, const std::string& sPath, const unz_file_info64& cInfo)
{
    if (unzOpenCurrentFile(pZip) != UNZ_OK)
        return "cannot be opened for reading";
    const int iFd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iFd < 0) {
        const std::string sReason = systemError("cannot be created");
        unzCloseCurrentFile(pZip);
        return sReason;
    }
    std::string sReason;
    char aBuffer[8192];
    uint64_t iTotal = 0;
    int iRead;
    while ((iRead = unzReadCurrentFile(pZip, aBuffer, sizeof(aBuffer))) > 0) {
        iTotal += uint64_t(iRead);
        errno = 0;
        if (!WriteWhole(iFd, aBuffer, size_t(iRead))) {
            sReason = systemError("cannot be written whole");
            break;
        }
    }
    if (sReason.empty() && iRead < 0)
        sReason = "does not inflate (error " + std::to_string(iRead) + ")";
    if (sReason.empty() && iTotal != cInfo.uncompressed_size)
        sReason = "ends after " + std::to_string(iTotal) + " of its " + std::to_string(cInfo.uncompressed_size)
                  + " bytes";
    const timespec aTimes[2] = {{entryTime(cInfo.tmu_date), 0}, {entryTime(cInfo.tmu_date), 0}};
    futimens(iFd, aTimes);
    errno = 0;
    if (close(iFd) != 0 && sReason.empty())
        sReason = systemError("cannot be written whole");
    // The CRC-32 is compared once the whole entry has been read.
    const int iClosed = unzCloseCurrentFile(pZip);
    if (sReason.empty() && iClosed == UNZ_CRCERROR)
        sReason = "fails its CRC-32 check";
    else if (sReason.empty() && iClosed != UNZ_OK)
        sReason = "cannot be read to its end (error " + std::to_string(iClosed) + ")";
    return sReason;
}

std::string entryText(const char* pszName)
{
    return std::string("entry \"") + pszName + "\" ";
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
    ZPOS64_T lBase = 0;
    if (iOrigin == ZLIB_FILEFUNC_SEEK_CUR)
        lBase = cArchive.iPos;
    else if (iOrigin == ZLIB_FILEFUNC_SEEK_END)
        lBase = cArchive.iSize;
    else if (iOrigin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (lOffset > cArchive.iSize - lBase)
        return -1;
    cArchive.iPos = size_t(lBase + lOffset);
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

// Checks the number of entries and their recorded sizes against the bounds before
// anything is written. Empty when they hold, else why not.
std::string checkBounds(unzFile pZip)
{
    unz_global_info64 cGlobal;
    if (unzGetGlobalInfo64(pZip, &cGlobal) != UNZ_OK)
        return "its list of entries cannot be read";
    if (cGlobal.number_entry > FW_MAX_INSTALL_FILES)
        return "it holds " + std::to_string(cGlobal.number_entry) + " entries, more than "
               + std::to_string(FW_MAX_INSTALL_FILES);
    uint64_t iTotal = 0;
    int iResult = unzGoToFirstFile(pZip);
    for (; iResult == UNZ_OK; iResult = unzGoToNextFile(pZip)) {
        char szName[1024];
        unz_file_info64 cInfo;
        if (unzGetCurrentFileInfo64(pZip, &cInfo, szName, sizeof(szName), nullptr, 0, nullptr, 0) != UNZ_OK)
            return "an entry's record cannot be read";
        if (cInfo.uncompressed_size > FW_MAX_ENTRY_BYTES)
            return entryText(szName) + "holds " + std::to_string(cInfo.uncompressed_size) + " bytes, more than "
                   + std::to_string(FW_MAX_ENTRY_BYTES);
        iTotal += cInfo.uncompressed_size;
        if (iTotal > FW_MAX_CONTAINER_BYTES)
            return entryText(szName) + "brings the entries to " + std::to_string(iTotal) + " bytes, more than "
                   + std::to_string(FW_MAX_CONTAINER_BYTES);
    }
    return iResult == UNZ_END_OF_LIST_OF_FILE ? std::string() : "its list of entries cannot be read";
}

// Extracts the entries of the open archive; empty when all were extracted, else
// why not.
std::string extractEntries(unzFile pZip, const std::string& sFolder, CExtracted& cMade)
{
    const std::string sBounds = checkBounds(pZip);
    if (!sBounds.empty())
        return sBounds;
    for (int iResult = unzGoToFirstFile(pZip); iResult == UNZ_OK; iResult = unzGoToNextFile(pZip)) {
        char szName[1024];
        unz_file_info64 cInfo;
        if (unzGetCurrentFileInfo64(pZip, &cInfo, szName, sizeof(szName), nullptr, 0, nullptr, 0) != UNZ_OK)
            return "an entry's record cannot be read";
        std::string sRelative = ReduceEntryName(szName);
        for (char& c : sRelative) {
            if (c == '\\')
                c = '/';
        }
        const bool bFolder = !sRelative.empty() && sRelative.back() == '/';
        if (bFolder)
            sRelative.pop_back();
        // A name that reduces to nothing has no place to go.
        if (sRelative.empty())
            continue;
        if (!makeFolders(sFolder, bFolder ? sRelative + "/" : sRelative, cMade))
            return entryText(szName) + systemError("has no folder to go to");
        if (bFolder)
            continue;
        const std::string sPath = sFolder + "/" + sRelative;
        cMade.cFiles.push_back(sPath);
        const std::string sReason = writeEntry(pZip, sPath, cInfo);
        if (!sReason.empty())
            return entryText(szName) + sReason;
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
    sError = extractEntries(pZip, sFolder, cMade);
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
