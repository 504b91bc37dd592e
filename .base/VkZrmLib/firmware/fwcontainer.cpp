/*
 * Unpacks a ZIP archive, from a file or from memory, into a folder and collects the paths of its
 * files. Both ExtractContainer overloads open a minizip handle and pass it to extractOpened, which
 * owns it from then on. For each entry the name is reduced to a relative path, its folders are
 * made and its content is written. An entry that cannot be read or placed is skipped without
 * failing the whole call, and cFiles is appended to, not cleared.
 */
#include "fwcontainer.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Drops a drive prefix, everything through the last ".." component and the separators that follow:
// "C:\a\..\b\c.bin" becomes "b\c.bin". A name ending in ".." becomes empty, which the caller
// skips. Backslashes inside the rest are kept for the caller to convert.
std::string ReduceEntryName(const std::string& sName)
{
    size_t iStart = 0;
    if (sName.size() >= 2 && std::isalpha(static_cast<unsigned char>(sName[0])) && sName[1] == ':')
        iStart = 2;
    // The part after the last ".." component.
    size_t iComponent = iStart;
    // The end position itself is allowed, so a name ending in a separator is finished with an
    // empty component.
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

// Creates every folder of sPath below sFolder up to the last separator, mode 0755.
bool makeFolders(const std::string& sFolder, const std::string& sRelative)
{
    for (size_t iEnd = sRelative.find('/'); iEnd != std::string::npos; iEnd = sRelative.find('/', iEnd + 1)) {
        const std::string sPath = sFolder + "/" + sRelative.substr(0, iEnd);
        struct stat cStat;
        // An existing folder is fine, but lstat does not follow links, so a link to a folder
        // counts as a failure here.
        if (mkdir(sPath.c_str(), 0755) != 0
            && (errno != EEXIST || lstat(sPath.c_str(), &cStat) != 0 || !S_ISDIR(cStat.st_mode)))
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
    // minizip gives the full year while struct tm counts from 1900: 2021 becomes 121. The month is
    // zero-based in both.
    cTime.tm_year = int(cDate.tm_year) - 1900;
    // Lets mktime work out daylight saving, which the entry's date does not tell.
    cTime.tm_isdst = -1;
    return mktime(&cTime);
}

// Writes the current entry to sPath, never through a link.
void writeEntry(unzFile pZip, const std::string& sPath, const tm_unz& cDate)
{
    if (unzOpenCurrentFile(pZip) != UNZ_OK)
        return;
    // O_NOFOLLOW covers just the last path component; makeFolders has checked the ones before it.
    // A second entry of the same name replaces the first one's content.
    const int iFd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iFd >= 0) {
        char aBuffer[8192];
        int iRead;
        while ((iRead = unzReadCurrentFile(pZip, aBuffer, sizeof(aBuffer))) > 0) {
            if (write(iFd, aBuffer, size_t(iRead)) != iRead)
                break;
        }
        // Set after the last write, which would otherwise move the modification time to now.
        const timespec aTimes[2] = {{entryTime(cDate), 0}, {entryTime(cDate), 0}};
        futimens(iFd, aTimes);
        close(iFd);
    }
    unzCloseCurrentFile(pZip);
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
    // Cut to what is left: at position 90 of 100, a request for 64 gives 10 bytes, and the next
    // one gives 0.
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
    // Compared by subtraction, so a huge offset cannot wrap the sum. From position 90 of 100, an
    // offset of 10 is accepted and 11 refused. Offsets are unsigned, so seeking from the current
    // position only goes forward.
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

// Extracts the entries of the open archive and closes it.
bool extractOpened(unzFile pZip, const std::string& sFolder, std::vector<std::string>& cFiles)
{
    if (!pZip)
        return false;
    unz_global_info64 cGlobal;
    // The entry count is checked before anything is written, so a refused archive leaves the
    // folder untouched.
    if (unzGetGlobalInfo64(pZip, &cGlobal) != UNZ_OK || cGlobal.number_entry > FW_MAX_INSTALL_FILES) {
        unzClose(pZip);
        return false;
    }
    for (int iResult = unzGoToFirstFile(pZip); iResult == UNZ_OK; iResult = unzGoToNextFile(pZip)) {
        char szName[1024];
        unz_file_info64 cInfo;
        if (unzGetCurrentFileInfo64(pZip, &cInfo, szName, sizeof(szName), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        std::string sRelative = ReduceEntryName(szName);
        for (char& c : sRelative) {
            if (c == '\\')
                c = '/';
        }
        const bool bFolder = !sRelative.empty() && sRelative.back() == '/';
        if (bFolder)
            sRelative.pop_back();
        // makeFolders creates only what stands before a slash. A folder entry therefore gets its
        // slash back: "img/sub/" creates img and img/sub, while "img/a.bin" creates only img.
        if (sRelative.empty() || !makeFolders(sFolder, bFolder ? sRelative + "/" : sRelative))
            continue;
        if (bFolder)
            continue;
        const std::string sPath = sFolder + "/" + sRelative;
        writeEntry(pZip, sPath, cInfo.tmu_date);
        cFiles.push_back(sPath);
    }
    unzClose(pZip);
    return true;
}

} // namespace

bool ExtractContainer(const std::string& sArchive, const std::string& sFolder, std::vector<std::string>& cFiles)
{
    return extractOpened(unzOpen64(sArchive.c_str()), sFolder, cFiles);
}

bool ExtractContainer(const unsigned char* pData, size_t iSize, const std::string& sFolder,
                      std::vector<std::string>& cFiles)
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
    // minizip hands this pointer to openMemory, which returns it as the stream; the name "memory"
    // is ignored. The archive lives on this stack frame, so closeMemory has nothing to free.
    cFunctions.opaque = &cArchive;
    return extractOpened(unzOpen2_64("memory", &cFunctions), sFolder, cFiles);
}
