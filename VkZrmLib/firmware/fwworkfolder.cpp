/*
 * Makes and removes a temporary folder for its owner, and writes a buffer out completely. The
 * stored path marks ownership: Create sets it, Remove clears it and does nothing when it is empty.
 * Create and the destructor both run Remove, so an object holds at most one folder at a time.
 */
#include "fwworkfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

CFwWorkFolder::~CFwWorkFolder()
{
    Remove();
}

std::string CFwWorkFolder::BaseFolder()
{
    const char* pszBase = std::getenv("TEMP");
    if (!pszBase || !*pszBase)
        pszBase = std::getenv("TMP");
    std::string sBase = pszBase && *pszBase ? pszBase : "/tmp";
    std::replace(sBase.begin(), sBase.end(), '\\', '/');
    return sBase;
}

bool CFwWorkFolder::Create()
{
    Remove();
    std::string sTemplate = BaseFolder() + "/lumetra-fw-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> cName(sTemplate.begin(), sTemplate.end());
    cName.push_back('\0');
    if (!mkdtemp(cName.data())) // mode 0700
        return false;
    m_sPath = cName.data();
    if (mkdir(FilesPath().c_str(), 0700) != 0) {
        // Remove makes system calls that can change errno, so the reason mkdir failed is kept
        // across it.
        const int iError = errno;
        Remove();
        errno = iError;
        return false;
    }
    return true;
}

namespace {

int removeEntry(const char* pszPath, const struct stat*, int, struct FTW*)
{
    remove(pszPath);
    // Zero keeps nftw walking, so one entry that cannot be deleted does not stop the rest.
    return 0;
}

} // namespace

void CFwWorkFolder::Remove()
{
    if (m_sPath.empty())
        return;
    // Depth first and without following links, so only the folder's own entries go.
    nftw(m_sPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    m_sPath.clear();
}

bool WriteWhole(int iFd, const void* pData, size_t iSize)
{
    const char* pNext = static_cast<const char*>(pData);
    while (iSize > 0) {
        const ssize_t iWritten = write(iFd, pNext, iSize);
        if (iWritten < 0 && errno == EINTR)
            continue;
        if (iWritten < 0)
            return false;
        if (iWritten == 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller.
            errno = ENOSPC;
            return false;
        }
        pNext += iWritten;
        iSize -= size_t(iWritten);
    }
    return true;
}
