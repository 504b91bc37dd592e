#pragma once

#include <QString>

// Version record of a module file (the loaded VISA library). Where the platform
// cannot read a file's version information the record stays invalid and its
// texts empty; the About box shows the product name and the product version.
struct CFileInfo
{
    bool m_bValid = false;
    QString m_sCompanyName;
    QString m_sProductName;
    QString m_sFileDescription;
    QString m_sFileVersion;
    QString m_sProductVersion;
    QString m_sLegalCopyright;
};
