#pragma once

#include <string>

// The private folder of one firmware update: created with mode 0700 below the
// folder that TEMP, TMP or "/tmp" names, and removed with everything in it when the
// update ends or the object goes.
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

    // TEMP, else TMP, else "/tmp", every backslash turned into a slash.
    static std::string BaseFolder();

private:
    std::string m_sPath;
};
