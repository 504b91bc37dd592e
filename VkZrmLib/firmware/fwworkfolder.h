#pragma once

#include <cstddef>
#include <string>

// The private folder of one firmware update: created with mode 0700 below the
// folder that TEMP, TMP or "/tmp" names, and removed with everything in it when the
// update ends or the object goes. It holds the temporary image "temp.bin" and the
// folder "files" that a container is extracted to, so that no entry reaches the image.
class CFwWorkFolder
{
public:
    CFwWorkFolder() = default;
    ~CFwWorkFolder();
    CFwWorkFolder(const CFwWorkFolder&) = delete;
    CFwWorkFolder& operator=(const CFwWorkFolder&) = delete;

    // Replaces an earlier folder by a new one; false when none can be made.
    bool Create();
    void Remove();
    bool IsValid() const { return !m_sPath.empty(); }
    const std::string& Path() const { return m_sPath; }
    // The temporary image "temp.bin" inside the folder.
    std::string BinFilePath() const { return m_sPath + "/temp.bin"; }
    // The folder of the extracted files, made with the folder.
    std::string FilesPath() const { return m_sPath + "/files"; }

    // TEMP, else TMP, else "/tmp", every backslash turned into a slash.
    static std::string BaseFolder();

private:
    std::string m_sPath;
};

// Writes all iSize bytes at pData to the open file iFd, going on after a partial
// write; false, with errno telling why, when the file takes no more.
bool WriteWhole(int iFd, const void* pData, size_t iSize);
