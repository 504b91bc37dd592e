#pragma once

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>

// Points TMPDIR, which QDir::tempPath(), QTemporaryDir, QTemporaryFile and the
// harnesses' own folders follow, at a file system in memory: the one that it names
// already, else /dev/shm, else the user's runtime folder. A harness that writes
// files calls it before its first one, so that writing and syncing a file (as
// QSettings does for every INI file it writes) costs no disk time, however the
// fuzzer was started. On a machine without one TMPDIR stays as it is.
inline void useMemoryTempFolder()
{
    auto inMemory = [](const char* pszPath) {
        struct statfs cFs;
        return pszPath && *pszPath && statfs(pszPath, &cFs) == 0
            && (cFs.f_type == TMPFS_MAGIC || cFs.f_type == RAMFS_MAGIC) && access(pszPath, W_OK | X_OK) == 0;
    };
    if (inMemory(getenv("TMPDIR")))
        return;
    const char* const apszFolders[] = {"/dev/shm", getenv("XDG_RUNTIME_DIR")};
    for (const char* pszFolder : apszFolders) {
        if (inMemory(pszFolder)) {
            setenv("TMPDIR", pszFolder, 1);
            return;
        }
    }
}
