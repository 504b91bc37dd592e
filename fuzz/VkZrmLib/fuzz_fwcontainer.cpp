// Unpacks arbitrary ZIP archives the way the updater unpacks a container, and checks
// that everything lands inside the update's folder of extracted files, as plain
// files and folders only, each file once, and that a refused archive leaves nothing
// there. Built with AddressSanitizer, it also finds a name read past its buffer.
//
// Input: the archive, as "temp.bin" holds it behind a container's header, read
// from memory. The same bytes are also taken as one entry name.

#include "FuzzMemoryTemp.h"
#include "fwcontainer.h"
#include "fwworkfolder.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The folder below which the private folders are made; nothing else may appear in it.
std::string s_sParent;

void require(bool bHolds)
{
    if (!bHolds)
        __builtin_trap();
}

bool hasDotDotComponent(const std::string& sPath)
{
    size_t iStart = 0;
    for (;;) {
        const size_t iEnd = sPath.find_first_of("/\\", iStart);
        if (sPath.compare(iStart, iEnd == std::string::npos ? std::string::npos : iEnd - iStart, "..") == 0)
            return true;
        if (iEnd == std::string::npos)
            return false;
        iStart = iEnd + 1;
    }
}

int entriesBelow(const std::string& sFolder)
{
    DIR* pDir = opendir(sFolder.c_str());
    require(pDir != nullptr);
    int iCount = 0;
    while (const dirent* pEntry = readdir(pDir)) {
        if (strcmp(pEntry->d_name, ".") != 0 && strcmp(pEntry->d_name, "..") != 0)
            ++iCount;
    }
    closedir(pDir);
    return iCount;
}

int requireNoLink(const char*, const struct stat* pStat, int iType, struct FTW*)
{
    require(iType != FTW_SL && iType != FTW_SLN && !S_ISLNK(pStat->st_mode));
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    useMemoryTempFolder();
    const char* pszTemp = getenv("TMPDIR");
    std::string sTemplate = std::string(pszTemp && *pszTemp ? pszTemp : "/tmp") + "/fuzz-fwcontainer-XXXXXX";
    require(mkdtemp(&sTemplate[0]) != nullptr);
    s_sParent = sTemplate;
    setenv("TEMP", s_sParent.c_str(), 1);
    // The parent goes when the fuzzer ends without a crash.
    atexit([] { rmdir(s_sParent.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    const std::string sName = ReduceEntryName(std::string(reinterpret_cast<const char*>(pData), iSize));
    require(sName.empty() || (sName[0] != '/' && sName[0] != '\\'));
    require(!hasDotDotComponent(sName));

    CFwWorkFolder cFolder;
    require(cFolder.Create());

    std::vector<std::string> cFiles;
    std::string sError;
    const bool bRead = ExtractContainer(pData, iSize, cFolder.FilesPath(), cFiles, sError);
    // A refusal says why and takes back everything it extracted.
    require(bRead == sError.empty());
    require(bRead || (cFiles.empty() && entriesBelow(cFolder.FilesPath()) == 0));
    require(cFiles.size() <= FW_MAX_INSTALL_FILES);
    const std::string sPrefix = cFolder.FilesPath() + "/";
    std::set<std::string> cSeen;
    for (const std::string& sPath : cFiles) {
        require(sPath.compare(0, sPrefix.size(), sPrefix) == 0);
        require(!hasDotDotComponent(sPath.substr(sPrefix.size())));
        // Each file once, and there as a plain file.
        require(cSeen.insert(sPath).second);
        struct stat cStat;
        require(lstat(sPath.c_str(), &cStat) == 0 && S_ISREG(cStat.st_mode));
    }
    // Nothing beside the private folder, nothing in it beside the extracted files, and
    // no links inside it.
    require(entriesBelow(s_sParent) == 1);
    require(entriesBelow(cFolder.Path()) == 1);
    require(nftw(cFolder.Path().c_str(), requireNoLink, 16, FTW_PHYS) == 0);
    cFolder.Remove();
    require(entriesBelow(s_sParent) == 0);
    return 0;
}
