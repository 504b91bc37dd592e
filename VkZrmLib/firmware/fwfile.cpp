#include "fwfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason of a file that is not there, which ReadRegularFile tells apart.
const char* const s_pszMissing = "does not exist";

std::string systemReason(const char* pszWhat, int iError)
{
    return std::string(pszWhat) + " (" + std::strerror(iError) + ")";
}

// Empty when the file is a regular one within the bound, else why not.
std::string checkFile(const struct stat& cStat, size_t iMaxBytes)
{
    if (!S_ISREG(cStat.st_mode))
        return "is not a regular file";
    if (uint64_t(cStat.st_size) > iMaxBytes)
        return "holds " + std::to_string(uint64_t(cStat.st_size)) + " bytes, more than " + std::to_string(iMaxBytes);
    return std::string();
}

} // namespace

int OpenRegularFile(const std::string& sPath, size_t iMaxBytes, std::string& sReason)
{
    sReason.clear();
    // Looked at before it is opened, so that no device is even opened.
    struct stat cStat;
    if (stat(sPath.c_str(), &cStat) != 0) {
        sReason = errno == ENOENT || errno == ENOTDIR ? s_pszMissing : systemReason("cannot be opened", errno);
        return -1;
    }
    sReason = checkFile(cStat, iMaxBytes);
    if (!sReason.empty())
        return -1;
    const int iFd = open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (iFd < 0) {
        sReason = errno == ENOENT ? s_pszMissing : systemReason("cannot be opened", errno);
        return -1;
    }
    // What was opened may no longer be what was looked at.
    if (fstat(iFd, &cStat) != 0)
        sReason = systemReason("cannot be opened", errno);
    else
        sReason = checkFile(cStat, iMaxBytes);
    if (!sReason.empty()) {
        close(iFd);
        return -1;
    }
    return iFd;
}

EFileRead ReadRegularFile(const std::string& sPath, size_t iMaxBytes, std::vector<uint8_t>& cData,
                          std::string& sReason)
{
    cData.clear();
    const int iFd = OpenRegularFile(sPath, iMaxBytes, sReason);
    if (iFd < 0)
        return sReason == s_pszMissing ? EFileRead::Missing : EFileRead::Refused;
    try {
        struct stat cStat;
        if (fstat(iFd, &cStat) == 0)
            cData.reserve(size_t(cStat.st_size));
        // A file that grows while it is read still ends at the bound.
        constexpr size_t iChunk = 65536;
        for (;;) {
            const size_t iHave = cData.size();
            cData.resize(iHave + iChunk);
            const ssize_t iRead = read(iFd, cData.data() + iHave, iChunk);
            if (iRead < 0 && errno == EINTR) {
                cData.resize(iHave);
                continue;
            }
            cData.resize(iHave + size_t(iRead > 0 ? iRead : 0));
            if (iRead < 0) {
                sReason = systemReason("cannot be read", errno);
                break;
            }
            if (iRead == 0)
                break;
            if (cData.size() > iMaxBytes) {
                sReason = "holds more than " + std::to_string(iMaxBytes) + " bytes";
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        sReason = "cannot be held in memory";
    }
    close(iFd);
    if (sReason.empty())
        return EFileRead::Read;
    cData.clear();
    cData.shrink_to_fit();
    return EFileRead::Refused;
}
